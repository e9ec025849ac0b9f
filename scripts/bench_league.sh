#!/usr/bin/env bash
# Benchmark of the league: KTLEAGUE receive and send of 20 packets, each
# against writing the same packets' bytes once, side by side.
#   scripts/bench_league.sh [rounds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || scripts/configure.sh
cmake --build build --target league_bench >/dev/null
exec build/tests/league_bench "${1:-9}"

#!/usr/bin/env bash
# Benchmark of the daily maintenance run: a whole KTMAINT run on a mid-game
# universe against the floor of reading ktdata.dat once and replacing it once.
#   scripts/bench_maint.sh [rounds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target maint_bench >/dev/null
exec build/tests/maint_bench "${1:-15}"

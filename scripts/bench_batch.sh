#!/usr/bin/env bash
# Benchmark of the batch programs, each against its floor (a program that
# reads, writes, flushes and renames the same files once): KT-INIT, KTMAINT
# on a mid-game universe and on one with 3,200 players, and the web pages
# with the map. Paired runs, medians; about a minute with the default pairs.
#   scripts/bench_batch.sh [pairs [init|maint|maint3200|web]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/configure.sh
cmake --build build --target batch_bench -j2 >/dev/null
exec build/tests/batch_bench "$@"

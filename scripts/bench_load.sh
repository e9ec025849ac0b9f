#!/usr/bin/env bash
# Benchmark of simultaneous play: scripted callers (real kt programs on
# pseudo-terminals and sockets) play a fresh universe at 1, 4 and 8 nodes.
# Prints the action-lock hold time (the time of one action at one node: every
# stretch between two waits for a key runs under the lock), the latency
# of an answer at each width, median and 99th percentile, kt's CPU per
# answer, then what an idle node costs (one caller at the main prompt while
# nothing changes: its CPU and its reads of ktdata.dat), and ends with the
# targets met or missed in this run: at 8 nodes kt's CPU per action within
# 1.3x one node's and a plain move's p99 within 5x; an idle node reads
# nothing and stays under 0.2 % of a core. The machine's other work moves
# the numbers (a busy disk most of all): run it twice.
#   scripts/bench_load.sh [seconds per width, default 20]
# A longer load run with hang-ups and kills: build/tests/load_bench --seconds 600
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target load_bench >/dev/null
exec build/tests/load_bench --bench --seconds "${1:-20}"

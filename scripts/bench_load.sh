#!/usr/bin/env bash
# Benchmark of simultaneous play, in one run on one universe: scripted
# callers (real kt programs, one per pseudo-terminal or socket) who never
# pause play at 1, 8, 1, 8 and 4 nodes, one phase after another, so that the
# machine's other work hits every width; then callers who think (0.5 to 2 s
# before each answer) at 1, 8 and 16 nodes, and one idle caller. It prints
# each phase, then 8 busy nodes against 1: total moves per second, a move's
# p99 (an answer sent to the question it brings back) and kt's CPU per move,
# each a ratio with the figures behind it; the thinking callers' p99; the
# idle node's reads of ktdata.dat and share of a core; and the goals (8:1
# throughput >= 2x, p99 <= 5x, CPU <= 1.3x; an idle node reads nothing and
# takes <= 0.02 % of a core) met or missed. The machine's other work moves
# the figures (a busy disk most of all): run it twice, or longer.
#   scripts/bench_load.sh            about two minutes
#   scripts/bench_load.sh 30         30 s per busy phase (60 s per thinking one)
# A longer load run with hang-ups and kills: build/tests/load_bench --seconds 600
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || scripts/configure.sh
cmake --build build --target load_bench >/dev/null
exec build/tests/load_bench --bench --seconds "${1:-6}"

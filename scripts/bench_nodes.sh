#!/bin/sh
# The action lock's hold time and the per-action latency (median, 99th
# percentile) with 1, 4 and 8 busy nodes in one universe, measured with the
# load driver on the real kt (no kills, so every action is timed).
#   scripts/bench_nodes.sh [SECONDS]   (default 30 per run)
set -e
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake --build build --target kt_load >/dev/null
for nodes in 1 4 8; do
  folder=$(mktemp -d /tmp/kt-bench-XXXXXX)
  ./build/tests/kt-load --nodes "$nodes" --seconds "$seconds" --no-kills --bench --folder "$folder" | grep -v "game folder kept"
  rm -rf "$folder"
done

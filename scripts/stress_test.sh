#!/usr/bin/env bash
# Runs the whole test suite several times in parallel while every core is kept
# busy by another process, as on a loaded CI machine. Usage: stress_test.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
cmake --build build
hogs=()
stop_hogs() { for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_hogs EXIT
for _ in $(seq "$(nproc)"); do
  yes >/dev/null &
  hogs+=("$!")
done
for run in $(seq "$runs"); do
  echo "run $run of $runs"
  ctest --test-dir build --output-on-failure -j "$(nproc)"
done

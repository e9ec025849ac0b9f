#!/usr/bin/env bash
# Builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Warnings are errors here (KT_WERROR=OFF scripts/test.sh to only show them).
cmake -S . -B build -G Ninja -DKT_WERROR="${KT_WERROR:-ON}" >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

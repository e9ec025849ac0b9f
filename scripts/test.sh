#!/usr/bin/env bash
# Builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Warnings are errors here (KT_WERROR=OFF scripts/test.sh to only show them);
# the same build folder and flags as scripts/play.sh, so only what it did not
# build is built now.
scripts/configure.sh
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Builds everything and runs all tests, telling each step with its time (as
# scripts/play.sh does) and, while the tests run, how many are done of all.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
step() { echo "== $1 ($((SECONDS - start)) s)"; }
step "Checking the packages the build and the tests need"
scripts/deps.sh
# Warnings are errors here (KT_WERROR=OFF scripts/test.sh to only show them);
# the same build folder and flags as scripts/play.sh, so only what it did not
# build is built now.
scripts/configure.sh
step "Building everything into build/ ([done/all] on each line; the first time takes several minutes)"
cmake --build build
tests=$(ctest --test-dir build -N | sed -n 's/^Total Tests: //p')
jobs=$(nproc)
step "Running the ${tests:-?} tests, $jobs at a time (each line: done/all, the test, its time)"
status=0
ctest --test-dir build --output-on-failure -j "$jobs" || status=$?
if [ "$status" -eq 0 ]; then
  step "All ${tests:-?} tests passed"
else
  step "Some tests failed (listed above)"
fi
exit "$status"

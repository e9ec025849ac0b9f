#!/usr/bin/env bash
# Configures build/ the one way scripts/play.sh and scripts/test.sh both
# build it (warnings as errors unless KT_WERROR=OFF; ccache when installed),
# so that either reuses what the other built. Quiet when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."
flags=(-G Ninja -DKT_WERROR="${KT_WERROR:-ON}")
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
fi
[ -f build/build.ninja ] || echo "Configuring the build in build/ ..."
cmake -S . -B build "${flags[@]}" >/dev/null

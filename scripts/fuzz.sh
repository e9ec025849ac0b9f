#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang in build-fuzz/ and runs
# each for a bounded time, starting from its seed corpus fuzz/corpus/NAME.
# New inputs found go to build-fuzz/corpus/NAME (never into the seeds); a
# failing input is saved as build-fuzz/crashes/NAME-* and stops the run.
#   scripts/fuzz.sh [seconds per harness (default 60; 0: only replay the seeds)] [NAME ...]
# NAME is a harness without "_fuzzer" (mbf, record, drop_file, ...); default: all.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
scripts/deps.sh fuzz
build="$root/build-fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_CXX_COMPILER=clang++-16 -DKT_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzzers
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for f in fuzz/*_fuzzer.cc; do harnesses+=("$(basename "$f" _fuzzer.cc)"); done
fi
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/crashes"
for name in "${harnesses[@]}"; do
  seeds="$root/fuzz/corpus/$name"
  [ -d "$seeds" ] || { echo "no seed corpus $seeds" >&2; exit 1; }
  log="$build/fuzz-$name.log"
  if [ "$seconds" -eq 0 ]; then
    echo "== $name: replaying the seeds"
    args=(-runs=0 "$seeds")
  else
    echo "== $name: fuzzing for $seconds seconds"
    mkdir -p "$build/corpus/$name"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          "$build/corpus/$name" "$seeds")
  fi
  if ! "$build/fuzz/${name}_fuzzer" -artifact_prefix="$build/crashes/$name-" "${args[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$name: FAILED (log $log, input in $build/crashes/)" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$log" || tail -n 1 "$log"
done

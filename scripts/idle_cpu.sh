#!/usr/bin/env bash
# Measures what an idle caller costs: kt on a new universe, left at its
# first question (the alias of a new caller) for 60 seconds, as a remote
# call on a pseudo-terminal and as a local call with the status-line clock
# redrawn every second. Prints the CPU seconds used and the share of one core.
#   scripts/idle_cpu.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-60}
command -v tmux >/dev/null || scripts/deps.sh
[ -d "$build" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target kt_game kt_init >/dev/null
prog=$(realpath "$build/game/kt")
init=$(realpath "$build/init/KT-INIT")
work=$(mktemp -d)
server="kt-idle-$$"
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ticks_per_second=$(getconf CLK_TCK)

cpu_ns() {  # CPU time of a process in nanoseconds (scheduler's count, else utime + stime)
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{ print $1 }' "/proc/$1/schedstat"
  else
    awk -v hz="$ticks_per_second" '{ sub(/^.*\) /, ""); printf "%.0f\n", ($12 + $13) * 1e9 / hz }' "/proc/$1/stat"
  fi
}

measure() {  # $1 = port text of the drop file, $2 = label
  local dir="$work/$2"
  mkdir -p "$dir"
  (cd "$dir" && printf 'Y\n\n' | "$init" >/dev/null)
  printf '%s\r\n' "Test BBS" Sy Op "$1" "38400 BAUD,N,8,1" 0 Idle Caller Town 0 10 120 >"$dir/DORINFO1.DEF"
  tmux -L "$server" new-session -d -s "$2" -x 80 -y 25 "cd '$dir' && exec '$prog' DORINFO1.DEF"
  local pid
  pid=$(tmux -L "$server" list-panes -t "$2" -F '#{pane_pid}')
  sleep 3  # start-up, and its one-second pause
  local before after
  before=$(cpu_ns "$pid")
  sleep "$seconds"
  after=$(cpu_ns "$pid")
  tmux -L "$server" kill-session -t "$2"
  awk -v label="$2" -v ns=$((after - before)) -v s="$seconds" \
    'BEGIN { printf "%-28s %.4f CPU seconds in %d idle seconds = %.4f %% of a core\n", label, ns / 1e9, s, 100 * ns / 1e9 / s }'
}

measure COM1 remote-call
measure COM0 local-call-status-clock

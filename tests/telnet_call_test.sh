#!/usr/bin/env bash
# A real telnet client calls kt through socat, with kt on a socket pair and
# on a pseudo-terminal, in tmux at 80x24: the ANSI opening box stands
# straight (every line starts at the left edge), and the arrow, function and
# editing keys typed at the main prompt do nothing visible.
#   telnet_call_test.sh KT KT-INIT GAMEFILES-DIR
set -euo pipefail
kt=$(realpath "$1")
init=$(realpath "$2")
gamefiles=$(realpath "$3")
for tool in tmux socat telnet; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
server="kt-telnet-$$"
socat_pid=""
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  [ -z "$socat_pid" ] || kill "$socat_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/tmux_support.sh"

# kt behind socat on a free port of the loopback; sets socat_pid and port.
serve() {  # label, socat's address of kt
  local tries
  for tries in $(seq 20); do
    port=$((20000 + RANDOM % 30000))
    (cd "$work/$1" && exec socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" "$2") &
    socat_pid=$!
    sleep 0.3
    kill -0 "$socat_pid" 2>/dev/null && return 0
  done
  echo "no free port for socat"
  exit 1
}

call() {  # label, socat's address of kt
  local label=$1
  new_game "$label"
  printf '%s\r\n' "Test BBS" Sy Op COM1 "38400 BAUD,N,8,1" 0 Tel Caller Town 1 10 60 >"$work/$label/DORINFO1.DEF"
  serve "$label" "$2"
  tmux -L "$server" -f /dev/null new-session -d -s call -x 80 -y 24 "telnet 127.0.0.1 $port; sleep 600"

  wait_for "$label" "Own enough ports and the Genesis prophecy"
  local box
  box=$(screen | grep -F '║' || true)
  [ "$(printf '%s\n' "$box" | wc -l)" -ge 10 ] || fail "$label" "the opening box is not on the screen"
  printf '%s\n' "$box" | grep -qv '^║.*║ *$' && fail "$label" "a line of the opening box does not start at the left edge"

  wait_for "$label" "-+>"
  keys "Tele Guy" Enter
  wait_for "$label" "Is this OK (Y/[N])?"
  keys Y Enter
  wait_for "$label" "Do you want instructions (Y/N) [N]?"
  keys N Enter
  wait_for "$label" "Main Command (?=Help)?"
  # The keys, then a letter that shows where the cursor is.
  keys Up Down Left Right F1 F5 Home End DC IC PPage NPage x
  local end=$((SECONDS + patience)) last=""
  until [ "$last" = "Main Command (?=Help)? x" ]; do
    [ $SECONDS -lt $end ] || fail "$label" "the keys showed up at the prompt: \"$last\""
    sleep 0.2
    last=$(screen | grep -v '^ *$' | tail -1)
  done
  screen | grep -qF "Invalid command." && fail "$label" "the keys were taken as a command"
  keys BSpace Q Enter
  keys Y Enter
  wait_for "$label" "Returning to Test BBS..."
  tmux -L "$server" kill-server
  wait "$socat_pid" 2>/dev/null || true
  socat_pid=""
  echo "ok: $label"
}

call socket "EXEC:$kt --utf8 DORINFO1.DEF"
call pty "EXEC:$kt --utf8 DORINFO1.DEF,pty,raw,echo=0"

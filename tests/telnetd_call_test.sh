#!/usr/bin/env bash
# Twenty calls in a row through the system's telnet server (inetutils
# telnetd, started per connection by socat, as the README sets it up), each
# from a real telnet client in tmux at 80x24 and quit with Q and Y: every
# caller sees his Y, the scoreboard and "Returning to ..." before the
# connection closes. (kt must not end before the server has read its last
# output from the pseudo-terminal.)
#   telnetd_call_test.sh KT KT-INIT GAMEFILES-DIR
set -euo pipefail
kt=$(realpath "$1")
init=$(realpath "$2")
gamefiles=$(realpath "$3")
telnetd=/usr/sbin/telnetd
for tool in tmux socat telnet "$telnetd"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
calls=${KT_TELNETD_CALLS:-20}
work=$(mktemp -d)
server="kt-telnetd-$$"
socat_pid=""
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  [ -z "$socat_pid" ] || kill "$socat_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/tmux_support.sh"

label=telnetd
new_game "$label"
printf '%s\r\n' "Test BBS" Sy Op COM1 "38400 BAUD,N,8,1" 0 Tel Caller Town 0 10 60 >"$work/$label/DORINFO1.DEF"
# The README's script for the telnet server: kt in the game folder, in its place.
cat >"$work/korvex-telnetd.sh" <<SCRIPT
#!/bin/sh
cd '$work/$label' && exec '$kt' --no-telnet DORINFO1.DEF
SCRIPT
chmod +x "$work/korvex-telnetd.sh"

for tries in $(seq 20); do
  port=$((20000 + RANDOM % 30000))
  socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" EXEC:"$telnetd -h -E $work/korvex-telnetd.sh" 2>/dev/null &
  socat_pid=$!
  sleep 0.3
  kill -0 "$socat_pid" 2>/dev/null && break
  socat_pid=""
done
[ -n "$socat_pid" ] || { echo "no free port for socat"; exit 1; }

start=$SECONDS
for call in $(seq "$calls"); do
  server="kt-telnetd-$$-$call"  # a tmux server of its own: the last one may still be going away
  tmux -L "$server" -f /dev/null new-session -d -s call -x 80 -y 24 "telnet 127.0.0.1 $port; sleep 600"
  if [ "$call" -eq 1 ]; then
    wait_for "call 1" "-+>"
    keys Enter
    wait_for "call 1" "Is this OK (Y/[N])?"
    keys Y Enter
    wait_for "call 1" "Do you want instructions (Y/N) [N]?"
    keys N Enter
  fi
  wait_for "call $call" "Main Command (?=Help)?"
  keys Q Enter
  wait_for "call $call" "Are you sure"
  keys Y Enter
  wait_for "call $call" "Connection closed by foreign host."
  shown=$(tmux -L "$server" capture-pane -p -S - -t call)  # with what scrolled away
  grep -qF "Are you sure (Y/N)? Y" <<<"$shown" || fail "call $call" "the caller's Y was not echoed"
  grep -qF "Rank  Rank%        Score" <<<"$shown" || fail "call $call" "no scoreboard"
  # The goodbye, then the end of the connection.
  grep -A1 -F "Returning to Test BBS..." <<<"$shown" | grep -qF "Connection closed by foreign host." ||
    fail "call $call" "no goodbye before the connection closed"
  tmux -L "$server" kill-server
done
echo "ok: $calls calls through telnetd, each with its goodbye ($((SECONDS - start)) s)"

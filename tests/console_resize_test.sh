#!/usr/bin/env bash
# A local call of kt in tmux at 80x24: a "more" page fills the rows above the
# status row (the instructions' first line is still on the screen at the
# first prompt), and after the window is made smaller and larger again the
# pages, the prompt and the status row keep to the new size.
#   console_resize_test.sh KT KT-INIT GAMEFILES-DIR
set -euo pipefail
kt=$(realpath "$1")
init=$(realpath "$2")
gamefiles=$(realpath "$3")
command -v tmux >/dev/null || { echo "tmux is missing (scripts/deps.sh installs it)"; exit 1; }
work=$(mktemp -d)
server="kt-resize-$$"
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/tmux_support.sh"

more="[ENTER] for more, [E] to end, or [NS] for Non-stop"
label=local
new_game "$label"
printf '%s\r\n' "Test BBS" Sy Op COM0 "0 BAUD,N,8,1" 0 Loc Al Town 1 10 60 >"$work/$label/DORINFO1.DEF"
tmux -L "$server" -f /dev/null new-session -d -s call -x 80 -y 24 "cd '$work/$label' && '$kt' DORINFO1.DEF; sleep 600"
wait_for "$label" "-+>"
keys "Loc Al" Enter
wait_for "$label" "Is this OK (Y/[N])?"
keys Y Enter
wait_for "$label" "Do you want instructions (Y/N) [N]?"
keys Y Enter

# rows: the window's height. The prompt on the row above the status row,
# the status row last, and a page of text above them with no row overwritten.
expect_page() {  # what, rows
  local rows=$2
  wait_for_row "$1" $((rows - 1)) "$more"
  row "$rows" | grep -q '^Loc Al  *Korvex Trader' || fail "$1" "row $rows is not the status line"
  [ "$(screen | grep -cF "$more")" -le 2 ] || fail "$1" "more-prompts piled up on one row"
  row $((rows - 1)) | grep -qxF "$more" || fail "$1" "the more-prompt row was written over"
}

expect_page "first page at 24 rows" 24
row 1 | grep -qF "K O R V E X   T R A D E R" || fail "first page" "the page's first line scrolled away"

tmux -L "$server" resize-window -t call -x 80 -y 20
sleep 1
keys Enter
expect_page "after 24 -> 20" 20
keys Enter
expect_page "next page at 20 rows" 20

tmux -L "$server" resize-window -t call -x 80 -y 24
sleep 1
keys Enter
expect_page "after 20 -> 24" 24

keys E Enter
wait_for "$label" "Main Command (?=Help)?"
keys Q Enter
keys Y Enter
wait_for "$label" "Returning to Test BBS..."
echo "ok: $label"

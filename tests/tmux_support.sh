# Shared by the tmux tests: a program in a tmux pane of its own server,
# its screen read with capture-pane. The sourcing script sets `server`.
patience=60  # seconds; a busy machine is slow, a failing test waits this long once

screen() { tmux -L "$server" capture-pane -p -t call; }
# Row n (1-based) of the screen.
row() { screen | sed -n "${1}p"; }
fail() {
  echo "FAIL ($1): $2"
  screen | cat -n
  exit 1
}
wait_for() {  # label, text
  local end=$((SECONDS + patience))
  until screen | grep -qF -- "$2"; do
    [ $SECONDS -lt $end ] || fail "$1" "\"$2\" never shown"
    sleep 0.2
  done
}
wait_for_row() {  # label, row, text the row starts with
  local end=$((SECONDS + patience))
  until row "$2" | grep -qF -- "$3"; do
    [ $SECONDS -lt $end ] || fail "$1" "row $2 never showed \"$3\""
    sleep 0.2
  done
}
keys() { tmux -L "$server" send-keys -t call "$@"; }
# A game folder with a new universe and the display files: work/label.
new_game() {  # label
  mkdir -p "$work/$1"
  (cd "$work/$1" && printf 'Y\n\n' | "$init" >/dev/null && cp "$gamefiles"/* .)
}

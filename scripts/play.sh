#!/usr/bin/env bash
# Builds the programs a local game uses (kt, KT-INIT, KTMAINT and KTREINIT,
# which kt starts at Genesis), makes a ready default
# game in game-folder/ the first time, and starts a local call of the game
# in this terminal. (scripts/test.sh builds everything and runs the tests.)
# It builds into build/ with the flags scripts/test.sh uses, so that either
# reuses what the other built, and shows each step with its time.
#   KT_FIRST / KT_LAST: the caller's names (default: your login name, "Local").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
start=$SECONDS
step() { echo "== $1 ($((SECONDS - start)) s)"; }
step "Checking the packages the build needs"
scripts/deps.sh play
scripts/configure.sh
step "Building kt, KT-INIT, KTMAINT and KTREINIT (the first time takes a few minutes)"
cmake --build build --target kt_game kt_init ktmaint kt_reinit
step "Built"

folder="$root/game-folder"
mkdir -p "$folder"
cd "$folder"
if [ ! -s ktdata.dat ]; then
  # A new universe with the default settings and scoreboard file.
  step "Creating a new universe in game-folder/"
  printf 'Y\n\n' | "$root/build/init/KT-INIT" >/dev/null
fi
for f in KTOPEN.ANS KTOPEN.ASC ktinstr.doc XannorHQ.TXT; do
  [ -e "$f" ] || cp "$root/gamefiles/$f" .
done

# The local game moves on day by day: the daily maintenance run, when the
# last one was before today.
"$root/build/maint/KTMAINT" --when-due >/dev/null
step "Starting the game"

first="${KT_FIRST:-${USER:-Player}}"
last="${KT_LAST:-Local}"
# The drop file of a local logon: port COM0, ANSI graphics, an hour to play.
printf '%s\r\n' "Korvex Local" "Local" "Sysop" "COM0" "0 BAUD,N,8,1" "0" \
  "$first" "$last" "Here" "1" "100" "60" > DORINFO1.DEF
exec "$root/build/game/kt" DORINFO1.DEF

#!/usr/bin/env bash
# Builds the two programs it runs (kt and KT-INIT), makes a ready default
# game in game-folder/ the first time, and starts a local call of the game
# in this terminal. (scripts/test.sh builds everything and runs the tests.)
#   KT_FIRST / KT_LAST: the caller's names (default: your login name, "Local").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target kt_game kt_init >/dev/null

folder="$root/game-folder"
mkdir -p "$folder"
cd "$folder"
if [ ! -s ktdata.dat ]; then
  # A new universe with the default settings and scoreboard file.
  printf 'Y\n\n' | "$root/build/init/KT-INIT" >/dev/null
fi
for f in KTOPEN.ANS KTOPEN.ASC ktinstr.doc XannorHQ.TXT; do
  [ -e "$f" ] || cp "$root/gamefiles/$f" .
done

first="${KT_FIRST:-${USER:-Player}}"
last="${KT_LAST:-Local}"
# The drop file of a local logon: port COM0, ANSI graphics, an hour to play.
printf '%s\r\n' "Korvex Local" "Local" "Sysop" "COM0" "0 BAUD,N,8,1" "0" \
  "$first" "$last" "Here" "1" "100" "60" > DORINFO1.DEF
exec "$root/build/game/kt" DORINFO1.DEF

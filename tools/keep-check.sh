#!/usr/bin/env bash
# Plays one fixed game (menu, new game, walk, turn, fire, jump, a minute of the
# fight, its end on the menu) and keeps everything it shows: screenshots, dumps
# and the printed output. Two runs of it, before and after a change that must
# not change behaviour, are compared with `diff -r`.
#
#   tools/keep-check.sh OUTDIR [PROGRAM]     # PROGRAM: build/src/kelvox
set -euo pipefail
out=${1:?usage: tools/keep-check.sh OUTDIR [PROGRAM]}
program=${2:-build/src/kelvox}
mkdir -p "$out"
out=$(cd "$out" && pwd)
script="$out/game.script"

{
  echo "5 screenshot $out/menu.png"
  echo "5 dump $out/menu.json"
  echo "30 key down return"
  echo "31 key up return"
  echo "60 screenshot $out/level.png"
  echo "60 dump $out/level.json"
  echo "70 key down up"
  echo "130 key up up"
  echo "140 key down left"
  echo "170 key up left"
  echo "180 key down s"
  echo "181 key up s"
  echo "190 screenshot $out/shot.png"
  echo "200 key down d"
  echo "201 key up d"
  echo "215 screenshot $out/jump.png"
  echo "215 dump $out/jump.json"
  # A minute of the fight: turn a little and fire every second.
  for ((second = 0; second < 60; ++second)); do
    frame=$((240 + second * 62))
    echo "$frame key down s"
    echo "$((frame + 1)) key up s"
    if ((second % 4 == 0)); then
      echo "$((frame + 10)) key down right"
      echo "$((frame + 25)) key up right"
    fi
    if ((second % 10 == 9)); then
      echo "$((frame + 30)) screenshot $out/fight-$second.png"
      echo "$((frame + 30)) dump $out/fight-$second.json"
    fi
  done
  # Three hits end the game before this: the menu again, with GAME OVER.
  echo "4000 screenshot $out/end.png"
  echo "4000 dump $out/end.json"
  echo "4001 quit"
} >"$script"

# The player's saved settings (keys, volumes) must not make two runs differ.
mkdir -p "$out/config"
XDG_CONFIG_HOME=$out/config ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$program" --video=offscreen --mode=1280x720 \
  --fixed-step=16 --script="$script" >"$out/output.txt" 2>&1 || echo "exit status $?" >>"$out/output.txt"
# The paths the script names are the run's own; keep the output comparable.
sed -i "s|$out|OUT|g" "$out/output.txt"
echo "kept in $out"

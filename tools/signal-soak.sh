#!/usr/bin/env bash
# Recorded fights ended by signals at random points, under AddressSanitizer
# and UndefinedBehaviorSanitizer: round after round, a new game (started
# with Return, then random keys held for random times) is recorded on the
# off-screen or the null driver and sent SIGTERM, SIGINT, SIGHUP or SIGABRT
# after a random time; then its record is replayed on the null driver. A
# round fails on a sanitizer finding, a status other than the signal's (0
# for the three that end a game as closing its window does, death by SIGABRT
# with the crash line for the last), a record that does not replay, or a
# cleanly ended game whose replay ends in another state than the recorded
# one.
#
#   tools/signal-soak.sh [SECONDS] [SEED]   # default: 600 seconds, a random seed
#
# Environment: SOAK_BUILD (default build-asan, see tools/soak.sh; any build
# configured with -DKELVOX_SANITIZE=ON). Prints one line a round and a total.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_TOTAL=${1:-600}
SEED=${2:-$RANDOM}
BUILD=${SOAK_BUILD:-build-asan}
PROGRAM=$BUILD/src/kelvox
SIGNALS=(TERM INT HUP ABRT)
DRIVERS=(offscreen null)
FRAMES=100000  # more than a round lives, mostly (the null driver runs fast)
[[ -x $PROGRAM ]] || { echo "no $PROGRAM: build it first (tools/soak.sh does)" >&2; exit 2; }

out=$BUILD/signal-soak-$SEED
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export ALSOFT_DRIVERS=null
RANDOM=$SEED

# A fight: Return in the menu, then keys held down and let go at random.
fight_script() {
  awk -v seed="$1" -v frames="$FRAMES" '
  BEGIN {
    srand(seed)
    split("up down left right s d a space", keys, " ")
    print "20 key down return"; print "22 key up return"
    for (f = 40; f < frames; ) {
      f += 2 + int(rand() * 30); k = 1 + int(rand() * 8); len = 1 + int(rand() * 90)
      print f " key down " keys[k]; print f + len " key up " keys[k]
    }
    print frames " quit"
  }'
}

# Fails the round with a reason; the round's files stay for a look.
failed=0
fail() {
  echo "FAIL round $round (SIG$signal after ${delay}s on $driver): $1 (see $dir)"
  failed=$((failed + 1))
}

start=$(date +%s)
round=0
while (($(date +%s) - start < SECONDS_TOTAL)); do
  round=$((round + 1))
  dir=$out/round-$round
  mkdir -p "$dir"
  fight_script "$SEED$round" >"$dir/fight.txt"
  signal=${SIGNALS[RANDOM % ${#SIGNALS[@]}]}
  driver=${DRIVERS[RANDOM % ${#DRIVERS[@]}]}
  # A replay keeps the recorded pace (16 ms a frame), and the null driver
  # runs thousands of frames a second: its games are cut short.
  if [[ $driver == null ]]; then
    delay=0.$((3 + RANDOM % 7))
  else
    delay=$((1 + RANDOM % 12)).$((RANDOM % 10))
  fi
  "$PROGRAM" --data-dir=data --video="$driver" --mode=640x360 --fixed-step=16 \
    --script="$dir/fight.txt" --record="$dir/game.rec" --dump-at-end="$dir/recorded.json" \
    >"$dir/game.log" 2>&1 &
  pid=$!
  sleep "$delay"
  # A game that ran its whole script first ended as its script says.
  kill -s "$signal" "$pid" 2>/dev/null || signal=NONE
  status=0
  wait "$pid" 2>/dev/null || status=$?  # no job notice: the round says what happened
  if grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:' "$dir/game.log"; then
    fail "sanitizer finding in the game"
    continue
  fi
  if [[ $signal == ABRT ]]; then
    [[ $status -eq 134 ]] || { fail "status $status, not death by SIGABRT"; continue; }
    grep -q crashed "$dir/game.log" || { fail "no crash line"; continue; }
  else
    [[ $status -eq 0 ]] || { fail "status $status"; continue; }
  fi
  replay_status=0
  "$PROGRAM" --data-dir=data --video=null --replay="$dir/game.rec" \
    --dump-at-end="$dir/replayed.json" >"$dir/replay.log" 2>&1 || replay_status=$?
  if grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:' "$dir/replay.log"; then
    fail "sanitizer finding in the replay"
    continue
  fi
  [[ $replay_status -eq 0 ]] || { fail "the record does not replay (status $replay_status)"; continue; }
  if [[ $signal != ABRT ]] && ! cmp -s "$dir/recorded.json" "$dir/replayed.json"; then
    fail "the replay ends in another state"
    continue
  fi
  frames=$(tail -1 "$dir/game.rec" | cut -d' ' -f1)
  echo "round $round: SIG$signal after ${delay}s on $driver, frame $frames, replayed"
  rm -rf "$dir"
done
echo "seed $SEED: $round rounds in $(($(date +%s) - start)) s, $failed failed"
[[ $failed -eq 0 ]]

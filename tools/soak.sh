#!/usr/bin/env bash
# A long random game under AddressSanitizer and UndefinedBehaviorSanitizer
# with the off-screen driver: cycle after cycle of menu, level, fight and
# back to the menu, with random keys and clicks, from a script made from a
# seed (so a failing run can be repeated). Prints the resident memory at the
# end of every cycle, the sanitizer findings and the exit status, and fails
# on any finding, a non-zero status, a run that ends early, or memory that
# keeps growing after the first cycles (the mean of the last third of the
# cycles against the mean of the first third, after a warm-up).
#
#   tools/soak.sh [CYCLES] [SEED]     # default: 20 cycles, a random seed
#
# Environment: SOAK_BUILD (default build-asan, configured with
# -DKELVOX_SANITIZE=ON when missing), SOAK_MODE (default 640x480).
set -euo pipefail
cd "$(dirname "$0")/.."

CYCLES=${1:-20}
SEED=${2:-$RANDOM}
BUILD=${SOAK_BUILD:-build-asan}
MODE=${SOAK_MODE:-640x480}
WARM_CYCLES=3      # memory settles (caches, driver pools) during these
# The mean of the last third of the later cycles may pass the mean of the
# first third by this much (see tools/soak_memory.awk); a flat run under ASan
# spreads over some 50 MB from cycle to cycle.
GROWTH_LIMIT_MB=32
SAMPLE_S=0.5

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOX_SANITIZE=ON \
    -DKELVOX_TESTS=OFF -DKELVOX_BENCHMARKS=OFF -DKELVOX_TOOLS=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$BUILD" -j2 --target kelvox

out=$BUILD/soak-$SEED
rm -rf "$out"
mkdir -p "$out"
script=$out/script.txt
width=${MODE%x*}
height=${MODE#*x}

# The script: each cycle starts the game (Return or a click on NEW GAME),
# plays with random keys held for random times and random clicks, leaves by
# clicking the level's MENU button (Escape in the menu would quit; the MENU
# button's place is empty in the menu, so a player who died already is not
# thrown out), and dumps the world once back in the menu.
awk -v seed="$SEED" -v cycles="$CYCLES" -v w="$width" -v h="$height" -v out="$out" '
function rnd(lo, hi) { return lo + int(rand() * (hi - lo + 1)) }
function emit(f, text) { lines[n++] = sprintf("%d %s", f, text) }
BEGIN {
  srand(seed)
  split("up down left right s d a space", keys, " ")
  nkeys = 8
  f = 1
  for (c = 1; c <= cycles; ++c) {
    f += rnd(40, 150)                                  # the menu
    if (rand() < 0.5) { emit(f, "key down return"); emit(f + 2, "key up return") }
    else emit(f, sprintf("click %d %d", w / 2, h / 2))  # NEW GAME
    f += 30
    end = f + rnd(600, 1500)                           # the level
    for (k = 1; k <= nkeys; ++k) held[k] = 0
    while (f < end) {
      f += rnd(2, 30)
      k = rnd(1, nkeys)
      if (held[k] && held[k] <= f) {
        emit(f, "key up " keys[k]); held[k] = 0
      } else if (!held[k]) {
        emit(f, "key down " keys[k]); held[k] = f + rnd(1, 90)
      }
      if (rand() < 0.05) {
        # Anywhere but the MENU button at the top right.
        do { x = rnd(0, w - 1); y = rnd(0, h - 1) } while (x > w - 170 && y < 90)
        emit(f, sprintf("click %d %d", x, y))
      }
    }
    for (k = 1; k <= nkeys; ++k) if (held[k]) emit(f, "key up " keys[k])
    f += 2
    emit(f, sprintf("click %d %d", w - 80, 42))       # MENU
    f += 30
    emit(f, sprintf("dump %s/cycle-%d.json", out, c))
  }
  emit(f + 10, "quit")
  for (i = 0; i < n; ++i) print lines[i]
}' > "$script"
frames=$(tail -1 "$script" | cut -d' ' -f1)

log=$out/game.log
# Its own settings: the developer's would change what the soak plays.
mkdir -p "$out/config"
start=$(date +%s)
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
XDG_CONFIG_HOME=$out/config ALSOFT_DRIVERS=null "$BUILD/src/kelvox" --data-dir=data --video=offscreen --mode="$MODE" \
  --fixed-step=16 --script="$script" >"$log" 2>&1 &
pid=$!

# Resident memory when each cycle's dump appears.
declare -a rss seconds
next=1
while kill -0 "$pid" 2>/dev/null; do
  while [[ $next -le $CYCLES && -f $out/cycle-$next.json ]]; do
    rss[next]=$(awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null || echo 0)
    seconds[next]=$(($(date +%s) - start))
    next=$((next + 1))
  done
  sleep "$SAMPLE_S"
done
status=0
wait "$pid" || status=$?
elapsed=$(($(date +%s) - start))
done_cycles=$(find "$out" -name 'cycle-*.json' | wc -l)

printf 'seed %s, %d cycles planned (%d frames of 16 ms), %d done in %d s\n' \
  "$SEED" "$CYCLES" "$frames" "$done_cycles" "$elapsed"
printf '%6s %8s %8s %8s\n' cycle seconds rss_mb change
prev=
for ((c = 1; c <= CYCLES; ++c)); do
  [[ -n ${rss[c]:-} ]] || continue
  change=${prev:+$((rss[c] - prev))}
  printf '%6d %8d %8d %8s\n' "$c" "${seconds[c]}" "${rss[c]}" "${change:--}"
  prev=${rss[c]}
done

findings=$(grep -c 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:' "$log" || true)
printf 'sanitizer findings: %d   exit status: %d   log: %s\n' "$findings" "$status" "$log"

failed=0
[[ $findings -eq 0 ]] || { echo "FAIL: sanitizer findings (see the log)"; failed=1; }
[[ $status -eq 0 ]] || { echo "FAIL: the game exited with status $status"; failed=1; }
[[ $done_cycles -eq $CYCLES ]] || { echo "FAIL: only $done_cycles of $CYCLES cycles ran"; failed=1; }
for ((c = 1; c <= CYCLES; ++c)); do
  [[ -z ${rss[c]:-} ]] || echo "$c ${rss[c]}"
done >"$out/rss.txt"
awk -v warm=$WARM_CYCLES -v limit=$GROWTH_LIMIT_MB -f tools/soak_memory.awk "$out/rss.txt" ||
  failed=1
if [[ $failed -eq 0 ]]; then echo "soak clean"; fi
exit $failed

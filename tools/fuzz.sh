#!/usr/bin/env bash
# Builds every fuzz target with clang (in build-fuzz/) and runs each for a
# given time, starting from its seeds in fuzz/corpus/<target>/; prints one
# line per target: runs, new inputs kept, and the result. Exits non-zero when
# any target found a crash, a leak, a timeout or ran out of memory.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]   # default: 60 seconds, every target
#   tools/fuzz.sh seed                    # remake the seeds from data/
#
# What a run finds goes to build-fuzz/artifacts/; the inputs it grows go to
# build-fuzz/corpus/<target>/, never into the repository's seeds.
set -euo pipefail
cd "$(dirname "$0")/.."

SEEDS=fuzz/corpus
BUILD=build-fuzz
RSS_LIMIT_MB=4096
# One input that takes longer than this is a finding (a hang).
INPUT_TIMEOUT_S=30

# Writes the arguments after the first to the file named by the first, one a
# line, with no newline after the last (it would be one more, empty argument).
args_seed() {
  local file=$1
  shift
  (IFS=$'\n'; printf '%s' "$*") >"$file"
}

# The seeds are the data set's own files, each where its target reads it.
seed() {
  rm -rf "$SEEDS"
  local d
  for t in image_fuzz map_entities_fuzz blxml_fuzz map_loader_fuzz cal3d_cfg_fuzz \
           cal3d_model_fuzz ogg_loader_fuzz options_fuzz particle_fuzz script_fuzz record_fuzz \
           program_binary_fuzz score_fuzz settings_fuzz; do
    mkdir -p "$SEEDS/$t"
  done
  d=$SEEDS/image_fuzz
  cp data/model/particles/{droplet,glow,smoke}.png "$d/"
  cp data/level/textures/menu_height.png "$d/"  # 16-bit grey, as height maps are
  for t in map_entities_fuzz blxml_fuzz map_loader_fuzz; do
    cp data/level/startmenu data/level/world "$SEEDS/$t/"
  done
  # The map loader's fuzzer reads what follows the marker line as the
  # model meshes/fuzz.gltf (see fuzz/map_loader_fuzz.cpp).
  { printf '<world>\n  <sector name="S">\n'
    printf '    <mesh name="m" file="meshes/fuzz.gltf" pos="0 0 0"/>\n  </sector>\n</world>'
    printf '\n@@gltf@@\n'
    cat data/level/meshes/sea.glb; } > "$SEEDS/map_loader_fuzz/sea_map"
  # A tree: a model with enough shared corners to get a far level.
  { printf '<world>\n  <sector name="S">\n'
    printf '    <mesh name="m" file="meshes/fuzz.gltf" pos="0 0 0"/>\n  </sector>\n</world>'
    printf '\n@@gltf@@\n'
    cat data/level/meshes/fir.glb; } > "$SEEDS/map_loader_fuzz/fir_map"
  cp data/model/ant.cfg data/model/kelvox.cfg "$SEEDS/cal3d_cfg_fuzz/"
  # A selector byte, then the file: 0 skeleton, 2 material, 3 walk.
  d=$SEEDS/cal3d_model_fuzz
  { printf '\x00'; cat data/model/kelvox.csf; } > "$d/kelvox_skeleton"
  { printf '\x00'; cat data/model/ant/ant.csf; } > "$d/ant_skeleton"
  { printf '\x02'; cat data/model/kelvox.crf; } > "$d/kelvox_material"
  { printf '\x03'; cat data/model/shoot.caf; } > "$d/kelvox_shoot"
  # A mesh with levels of detail, as small as the model's own (the data set's
  # are too long for the fuzzer): two quads, the second merging away, its last
  # two vertices into its first.
  perl -e '
    my $o = pack("C", 1) . "CMF\0" . pack("V2", 1100, 1) . pack("V6", 0, 8, 4, 2, 0, 1);
    my @quads = ([[-0.2, 0], [0.2, 0], [0.2, 1], [-0.2, 1]], [[0, 0.9], [1, 0.9], [1, 1], [0, 1]]);
    for my $q (0 .. 1) {
      for my $c (0 .. 3) {
        my ($x, $y) = @{$quads[$q][$c]};
        my $merges = $q == 1 && $c >= 2;
        $o .= pack("f<6 l<2 f<2 V l< f<", $x, $y, 0, 0, 0, 1, $merges ? 4 : -1, $merges ? 1 : 0,
                   ($c == 1 || $c == 2) ? 1 : 0, $c >= 2 ? 0 : 1, 1, $q, 1.0);
      }
    }
    print $o . pack("V*", 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7);' > "$d/mesh_with_levels"
  # The track's first pages: its headers and the start of the sound.
  head -c 16384 data/music/*.ogg > "$SEEDS/ogg_loader_fuzz/track_start.ogg"
  cp data/model/{fire,explosion,bigexplosion,acid} "$SEEDS/particle_fuzz/"
  # The data set holds no script; the README's example is the seed.
  printf '0 screenshot loading.png\n60 screenshot menu.png\n61 quit\n' \
    > "$SEEDS/script_fuzz/readme_example"
  printf '10 key down return\n12 key up return\n40 click 512 400\n50 dump s.json\n90 quit\n' \
    > "$SEEDS/script_fuzz/play"
  # Nor any record: these two are games recorded with --record, cut short
  # (a fixed-step game on pad and keys, and one in real time).
  printf '%s\n' 'kelvox-record 1' 'seed 1' 'mode 1280 720' '1 step 16' '20 device pad' \
    '20 key down s' '22 key up s' '40 key down return' '42 key up return' '200 key down up' \
    '300 key up up' '350 key down escape' '352 key up escape' '430 device keyboard' \
    '430 move 640 360' '431 press 640 360' '431 release 640 360' '450 quit' '450 end' \
    > "$SEEDS/record_fuzz/fixed_step"
  printf '%s\n' 'kelvox-record 1' 'seed 1' 'mode 1024 768' '1 step 0' '2 step 17' '3 step 15' \
    '4 step 16' '5 key down return' '5 step 18' '6 key up return' '7 step 100' '9 step 16' \
    '12 key down f3' '12 key up f3' '30 end' > "$SEEDS/record_fuzz/real_time"
  # Nor any shader program: the game writes these to its cache folder. A
  # file as it writes one, with a short stand-in for the driver's bytes.
  perl -e 'my $blob = join("", map { chr($_ * 7 % 256) } 0 .. 63);
    print "KXGLPROG" . pack("V", 1) . pack("Q<", 0x15e03636e4bcc777) . pack("V", 0x8741)
      . pack("V", length $blob) . $blob' > "$SEEDS/program_binary_fuzz/program"
  # Nor any scores file: the game writes these to the player's data folder.
  # Two games ended by Escape, as a fresh player's first run leaves it; and
  # thirteen games, the ten best kept and the last one after them.
  d=$SEEDS/score_fuzz
  printf '%s\n' '0 2026-12-18T09:38:23Z' '0 2026-12-18T09:38:23Z' > "$d/first_run"
  printf '%s\n' '120 2026-12-18T09:32:05Z' '110 2026-12-18T09:31:55Z' '100 2026-12-18T09:31:45Z' \
    '90 2026-12-18T09:31:35Z' '80 2026-12-18T09:31:25Z' '70 2026-12-18T09:31:15Z' \
    '60 2026-12-18T09:31:05Z' '50 2026-12-18T09:30:55Z' '40 2026-12-18T09:30:45Z' \
    '30 2026-12-18T09:30:35Z' '1 2026-12-18T09:38:25Z' > "$d/kept"
  # Nor any settings file: the game writes these to the player's folder. One
  # with the defaults and one after a player changed everything.
  cat >"$SEEDS/settings_fuzz/defaults" <<'SETTINGS'
# KELVOX settings, written by the game (its options screen changes them).
# One setting a line; a line the game cannot read is reported and ignored.
music_volume = 1
effects_volume = 1
full_screen = no
smooth_edges = auto
pause_on_focus_loss = no
window = 1024x768
key_forward = up
key_backward = down
key_turn_left = left
key_turn_right = right
key_fire = s
key_jump = d
key_camera = a
key_pause = p
SETTINGS
  cat >"$SEEDS/settings_fuzz/changed" <<'SETTINGS'
# KELVOX settings, written by the game (its options screen changes them).
# One setting a line; a line the game cannot read is reported and ignored.
music_volume = 0.4
effects_volume = 0.75
full_screen = yes
smooth_edges = off
pause_on_focus_loss = yes
window = 1280x720
key_forward = up
key_backward = down
key_turn_left = left
key_turn_right = right
key_fire = space
key_jump = w
key_camera = a
key_pause = p
SETTINGS
  # Nor any command line: these are the ones the README and the tests use,
  # one argument a line.
  d=$SEEDS/options_fuzz
  args_seed "$d/help" --help
  args_seed "$d/short_help" -h
  args_seed "$d/version" --version
  args_seed "$d/play_check" --video=offscreen --frames=60
  args_seed "$d/scripted" --video=offscreen --mode=1280x720 --fixed-step=16 --script=shots.txt
  args_seed "$d/tests" --video=null --fixed-step=16 --data-dir=/ --frames=30
  args_seed "$d/installed" --data-dir data --fullscreen --pause-on-focus-loss
  du -sh "$SEEDS"
}

if [[ "${1:-}" == seed ]]; then
  seed
  exit 0
fi

SECONDS_EACH=${1:-60}
shift || true
mapfile -t ALL < <(cd fuzz && ls ./*_fuzz.cpp | sed 's|^\./||; s|\.cpp$||')
TARGETS=("$@")
[[ ${#TARGETS[@]} -gt 0 ]] || TARGETS=("${ALL[@]}")

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOX_FUZZ=ON \
    -DKELVOX_TESTS=OFF -DKELVOX_BENCHMARKS=OFF -DKELVOX_TOOLS=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$BUILD" -j2 --target "${TARGETS[@]}"

# Extra options of the targets that need them.
options() {
  case $1 in
    particle_fuzz) echo "-dict=fuzz/particle_fuzz.dict" ;;
    cal3d_model_fuzz) echo "-max_len=4096 -malloc_limit_mb=2048" ;;
  esac
}

mkdir -p "$BUILD/artifacts" "$BUILD/logs"
failed=0
rows=()
for t in "${TARGETS[@]}"; do
  work=$BUILD/corpus/$t
  mkdir -p "$work"
  log=$BUILD/logs/$t.log
  status=0
  # shellcheck disable=SC2046
  "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -rss_limit_mb=$RSS_LIMIT_MB \
    -timeout=$INPUT_TIMEOUT_S -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t-" \
    $(options "$t") "$work" "$SEEDS/$t" >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  [[ -n $runs ]] || runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
  kept=$(find "$work" -type f | wc -l)
  if [[ $status -eq 0 ]]; then
    result=clean
  else
    failed=1
    kind=$(grep -m1 -o 'ERROR: [A-Za-z]*: [a-z-]*\|ERROR: libFuzzer: [a-z-]*\|SUMMARY: [A-Za-z]*: [a-z-]*' \
      "$log" || echo "exit $status")
    result="FINDING ($kind; see $log)"
  fi
  rows+=("$(printf '%-20s %8ss %12s %8s  %s' "$t" "$SECONDS_EACH" "${runs:-?}" "$kept" "$result")")
done

printf '%-20s %9s %12s %8s  %s\n' target time runs corpus result
printf '%s\n' "${rows[@]}"
exit $failed

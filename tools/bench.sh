#!/usr/bin/env bash
# Runs the speed benchmarks and prints one table of the goals against what
# this run measured. Every figure is a ratio taken within this run (the
# machine may be shared and noisy), except the two absolute times the
# goals name.
#   tools/bench.sh [build-dir]
# With Godot 3 installed (Debian package godot3) the fight frame is also set
# against the peer scene in ../shared/peer-godot (GLES2, under Xvfb when no
# display is set); without it that row says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
peer=${KELVOX_PEER_DIR:-$root/../shared/peer-godot}
out=$(mktemp -d)
trap 'rm -rf "$out"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

cmake --build "$build" -j2 --target startup_bench world_change_bench fight_frame_bench \
  fight_bench >/dev/null

run() {  # run <name> <bench args...>
  local name=$1
  shift
  echo "running $name..." >&2
  # The game prints to standard output too, so the figures go to a file.
  "$build/bench/$name" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" \
    >/dev/null 2>&1 ||
    echo "$name failed" >&2
}

peer_frames=150
peer_run() {  # one peer run: its RESULT line
  echo "running the peer scene (Godot 3, GLES2)..." >&2
  "$peer/run.sh" full GLES2 "frames=$peer_frames" warmup=30 2>/dev/null | grep '^RESULT' \
    >>"$out/peer.txt" || true
}

have_peer=0
if command -v godot3 >/dev/null && [ -x "$peer/run.sh" ]; then
  have_peer=1
  if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:97
    Xvfb "$DISPLAY" -screen 0 1920x1080x24 >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
  fi
fi

run startup_bench
run world_change_bench
# The peer's frame is measured before and after ours, and averaged.
[ "$have_peer" = 1 ] && peer_run
run fight_frame_bench
[ "$have_peer" = 1 ] && peer_run
run fight_bench --benchmark_filter='BM_LevelWithoutEnemies|BM_Fight/'

python3 - "$out" "$have_peer" <<'PY'
import json, os, re, sys
out, have_peer = sys.argv[1], sys.argv[2] == "1"

def counters(name, bench=None):
    path = os.path.join(out, name + ".json")
    if not os.path.exists(path):
        return {}
    try:
        runs = json.load(open(path))["benchmarks"]
    except (ValueError, KeyError):
        return {}
    for r in runs:
        if bench is None or r["name"].startswith(bench):
            return r
    return {}

start = counters("startup_bench")
change = counters("world_change_bench")
fight = counters("fight_frame_bench", "BM_FightFrame/")
blasts = counters("fight_frame_bench", "BM_FightFrameContactBlasts")
look = counters("fight_frame_bench", "BM_FightFrameLookAgainstPlain")
smoothed = counters("fight_frame_bench", "BM_FightFrameSmoothedLookAgainstPlain")
paced = counters("fight_frame_bench", "BM_FightFramePaced")
code15 = counters("fight_bench", "BM_Fight/15/")
code1000 = counters("fight_bench", "BM_Fight/1000/")
peer = []
if have_peer and os.path.exists(os.path.join(out, "peer.txt")):
    for line in open(os.path.join(out, "peer.txt")):
        m = re.search(r"mean_ms=([\d.]+)", line)
        if m:
            peer.append(float(m.group(1)))
peer_ms = sum(peer) / len(peer) if peer else None

def fmt(v, f="%.2f"):
    return "-" if v is None else f % v

rows = []
def row(goal, measured, limit, detail):
    ok = "-" if measured is None else ("yes" if measured <= limit else "NO")
    rows.append((goal, fmt(measured), fmt(limit), ok, detail))

frame = fight.get("frame_ms")
row("fight frame / peer GLES2 frame", frame / peer_ms if frame and peer_ms else None, 0.25,
    "ours %s ms, peer %s ms%s" % (fmt(frame, "%.1f"), fmt(peer_ms, "%.1f"),
                                  "" if have_peer else " (godot3 not installed)"))
row("fight frame ms (1280x720)", frame, 16.7,
    "median %s, p95 %s, %s x an empty frame" % (fmt(fight.get("median_ms"), "%.1f"),
                                                fmt(fight.get("p95_ms"), "%.1f"),
                                                fmt(fight.get("x_empty"), "%.0f")))
rows.append(("  as the game paces it (no goal)", fmt(paced.get("frame_ms")), "-", "-",
             "median %s, %s fps: the next frame built while the last is drawn" %
             (fmt(paced.get("median_ms"), "%.1f"), fmt(paced.get("fps"), "%.0f"))))
blast = blasts.get("frame_ms")
rows.append(("  with contact blasts (no goal)", fmt(blast), "-", "-",
             "median %s, p95 %s: the big blast in front of the camera" %
             (fmt(blasts.get("median_ms"), "%.1f"), fmt(blasts.get("p95_ms"), "%.1f"))))
row("the look's fight frame / plain look", look.get("look_x_plain"), 1.25,
    "shadows, ground detail against neither, frames taking turns")
rows.append(("  with edges smoothed (no goal)", fmt(smoothed.get("look_x_plain")), "-", "-",
             "the same with the edge-smoothing pass"))
row("start-up to menu frame / bare", start.get("x_bare"), 2.0,
    "game %s ms, bare %s ms (whole processes, medians)" % (fmt(start.get("game_ms"), "%.0f"),
                                                           fmt(start.get("bare_ms"), "%.0f")))
row("change of world ms (first)", change.get("change_ms"), 120.0,
    "%s x an empty frame" % fmt(change.get("x_empty"), "%.0f"))
share15 = code15.get("share_of_16.7ms")
row("game code, 15 ants, % of 60 Hz", share15 * 100 if share15 else None, 1.0,
    "null driver, %s ms a frame" % fmt(code15.get("frame_ms"), "%.2f"))
per15, per1000 = code15.get("added_us_per_enemy"), code1000.get("added_us_per_enemy")
row("game code per ant, 1000 / 15", per1000 / per15 if per15 and per1000 else None, 1.5,
    "%s us an ant at 15, %s at 1000 (1 = linear)" % (fmt(per15, "%.1f"), fmt(per1000, "%.1f")))
row("peak memory, fight / bare", fight.get("peak_x_bare"), 2.0,
    "fight %s MiB" % fmt(fight.get("peak_MiB"), "%.0f"))

w = [max(len(r[i]) for r in rows + [("goal", "measured", "limit", "met", "")]) for i in range(4)]
print("%-*s  %*s  %*s  %-*s  %s" % (w[0], "goal", w[1], "measured", w[2], "limit", w[3], "met", "detail"))
for r in rows:
    print("%-*s  %*s  %*s  %-*s  %s" % (w[0], r[0], w[1], r[1], w[2], r[2], w[3], r[3], r[4]))
PY

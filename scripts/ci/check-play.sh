#!/usr/bin/env bash
# Runs the README's play command as a newcomer would and checks that what it
# started is the game itself: without a display (it must say so and run
# headless) and, where xvfb-run is present, in a real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-play: $*" >&2; exit 1; }

# 1. No display: one line saying so, then the game headless. A scenario with a
# dump shows which scene ran: the game scene's managers must be in it.
printf 'wait 5\ndump\n' > "$work/probe.txt"
env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/play.sh --seconds 5 --speed 50 \
  --data-dir "$work/plain" > "$work/plain.out" 2>&1 || fail "play.sh --seconds 5 failed: $(tail -n3 "$work/plain.out")"
grep -q "^No display (.*): running headless\.$" "$work/plain.out" \
  || fail "without a display the play command did not say it runs headless: $(head -n3 "$work/plain.out")"
[ -f "$work/plain/progress.db" ] || fail "the play command wrote no progress.db: it was not the game"
env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/play.sh --script "$work/probe.txt" \
  --data-dir "$work/probe" > "$work/probe.out" 2>"$work/probe.err" || fail "play.sh --script failed: $(tail -n3 "$work/probe.err")"
python3 - "$work/probe.out" <<'PY' || fail "the play command's dump does not show the game scene"
import json, sys
dumps = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
assert len(dumps) == 1, "one dump expected"
state = dumps[0]["state"]
for manager in ("UIManager", "CarSpawnerManager", "RoadsManager", "StationManager"):
    assert manager in state, manager + " is missing"
assert "SchemaVersion" in dumps[0]["store"]
assert abs(dumps[0]["time"] - 5) < 0.1
PY

# Headless, a screenshot is drawn off-screen: a portrait PNG that is not blank.
env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/play.sh --seconds 2 --speed 50 --data-dir "$work/shot" \
  --screenshot "$work/headless.png" > "$work/shot.out" 2>&1 || fail "a headless --screenshot failed: $(tail -n3 "$work/shot.out")"
python3 - "$work/headless.png" <<'PY' || fail "the headless screenshot is not a portrait picture of the game"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
w, h = struct.unpack(">II", data[16:24])
assert h > w > 100, (w, h)
assert len(data) > 20000, "the frame is nearly blank"
PY

# 2. A window under Xvfb: the game draws its frame and saves it.
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a env SDL_AUDIODRIVER=dummy bash scripts/play.sh --seconds 3 --data-dir "$work/window" \
    --screenshot "$work/window.png" > "$work/window.out" 2>&1 || fail "play.sh under Xvfb failed: $(tail -n3 "$work/window.out")"
  grep -q "No display" "$work/window.out" && fail "under Xvfb the game did not open its window"
  python3 - "$work/window.png" <<'PY' || fail "the window's screenshot is not a portrait PNG"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
w, h = struct.unpack(">II", data[16:24])
assert h > w > 100, (w, h)
assert len(data) > 20000, "the frame is nearly blank"
PY
else
  echo "check-play: xvfb-run is not installed; the window check is skipped"
fi
echo "check-play: the play command runs the game (headless and in a window)"

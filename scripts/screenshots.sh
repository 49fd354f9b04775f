#!/usr/bin/env bash
# Re-draws the README's screenshots (docs/screenshots/*.png) from the tour
# scenario, in a real window under Xvfb, 540 x 960 (a phone's size, and small in the README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target loopway >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_AUDIODRIVER=dummy \
  build/release/app/loopway --script docs/screenshots/tour.txt --seed 1 --window 540x960 \
  --data-dir "$data" >/dev/null
ls -l docs/screenshots/*.png

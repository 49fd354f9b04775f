#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
# Any arguments are passed to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target loopway-demo $(cmake --build --preset release --target help 2>/dev/null | grep -qw "loopway$" && echo loopway) >/dev/null
if [ -x build/release/app/loopway ]; then
  exec build/release/app/loopway "$@"
fi
exec build/release/app/loopway-demo "$@"

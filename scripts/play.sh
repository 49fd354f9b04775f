#!/usr/bin/env bash
# Installs what is missing, builds the game (release preset) and starts it.
# Any arguments are passed to the game (try --help). Without a display the
# game says so on one line and runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
mkdir -p build
log=build/play-build.log
fail() {
  echo "play: $1 (full output in $log)" >&2
  exit 1
}
cmake --preset release >"$log" 2>&1 || fail "the release build could not be configured: $(grep -m1 -i 'error' "$log" || tail -n1 "$log")"
cmake --build --preset release -j"$jobs" --target loopway >>"$log" 2>&1 \
  || fail "the game did not build: $(grep -m1 -E 'error|Error' "$log" || tail -n1 "$log")"
[ -x build/release/app/loopway ] || fail "the build finished but build/release/app/loopway is not there"
exec build/release/app/loopway "$@"

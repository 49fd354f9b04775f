#!/usr/bin/env bash
# The store when the game is killed and when it runs for hours: the kill harness kills the
# released game at random moments (KILLS, 10 here; run it with --kills 100 on demand), then a
# short soak (SOAK_HOURS game hours, 2 here) fails if memory grows.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target loopway loopway-kill-harness >/dev/null
harness=build/release/tools/loopway-kill-harness
game=build/release/app/loopway
"$harness" --game "$game" --kills "${KILLS:-10}" --seed "${KILL_SEED:-$RANDOM}"
"$harness" --game "$game" --soak "${SOAK_HOURS:-2}"

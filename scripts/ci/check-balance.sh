#!/usr/bin/env bash
# The first level's balance: a short simulation (a few seeds of each player
# that docs/level-balance.md names, an hour of play each) that fails when the
# level breaks a target of that page's ```targets block.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
mkdir -p build
log=build/check-balance-build.log
cmake --preset release >"$log" 2>&1
cmake --build --preset release -j"$jobs" --target loopway-sim >>"$log" 2>&1 \
  || { echo "check-balance: loopway-sim did not build (see $log)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! build/release/app/loopway-sim --check docs/level-balance.md --seeds 4 --minutes 60 \
    --jobs "$jobs" --out "$out" --quiet > "$out/report.txt"; then
  cat "$out/report.txt" >&2
  echo "check-balance: the first level breaks its balance targets (docs/level-balance.md)" >&2
  exit 1
fi
grep -E '^(ok|partly|BROKEN)' "$out/report.txt"
echo "check-balance: $(grep -c '^ok' "$out/report.txt") targets hold"

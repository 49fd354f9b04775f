#!/usr/bin/env bash
# Installs what is missing, builds the debug preset (address and
# undefined-behaviour sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
cmake --preset debug
cmake --build --preset debug -j"$jobs"
ctest --preset debug -j"$jobs"
# The first level's balance: an hour of each simulated player of docs/level-balance.md, four seeds.
bash scripts/ci/check-balance.sh

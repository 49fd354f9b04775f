#!/usr/bin/env bash
# Re-records the golden runs (tests/golden/*.jsonl) from the scenarios in
# scripts/scenarios after an intended change, and shows what changed. Commit
# the new files with the change and say why the runs changed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$jobs" --target app_tests >/dev/null
LOOPWAY_BLESS_GOLDEN=1 build/debug/tests/app_tests --gtest_filter='Scenarios/GoldenRun.*' \
  --gtest_brief=1 >/dev/null
git status --short -- tests/golden
git --no-pager diff --stat -- tests/golden
git --no-pager diff --word-diff=plain --word-diff-regex='[^,{}]+' -- tests/golden | head -n 200
echo "bless-golden: tests/golden re-recorded; commit it with the change and say why"

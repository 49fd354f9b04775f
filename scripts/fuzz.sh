#!/usr/bin/env bash
# Builds the fuzzers (the clang preset, which builds the tests too) and runs each for SECONDS
# (default 20) on a corpus seeded from assets/, scripts/scenarios and fuzz/regressions (inputs
# that once failed). Fails on a crash, a sanitizer report, a hang or a broken store contract,
# naming the input that did it.
#   bash scripts/fuzz.sh 60
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || (( seconds < 1 )); then
    echo "usage: bash scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
cmake --preset clang > /dev/null
cmake --build --preset clang -j"$jobs" --target fuzz-level-loader fuzz-game-ids fuzz-scenario \
    fuzz-command-line fuzz-store-open loopway

build=build/clang
work=$build/fuzz/work
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{level-loader,game-ids,scenario,command-line,store-open}
cp assets/levels/*.json "$seeds/level-loader/"
cp assets/GameIdsFile.json "$seeds/game-ids/"
cp scripts/scenarios/*.txt "$seeds/scenario/"
# Inputs that once broke a target stay in its seeds.
for found in fuzz/regressions/*/; do
    cp "$found"* "$seeds/$(basename "$found")/"
done
printf -- '--headless\0--seconds\0005\0--speed\00010' > "$seeds/command-line/run"
printf -- '--script\0scripts/scenarios/three_cars.txt\0--seed\0007\0--data-dir\0/tmp/x' \
    > "$seeds/command-line/script"
printf -- '--ads\0fill=0.8,latency=1.5,fail=Timeout\0--platform\0IOS\0--offline' \
    > "$seeds/command-line/ads"
printf -- '--help' > "$seeds/command-line/help"
# Store files as the game leaves them: a new game, and one that bought a little.
printf 'wait 2\n' > "$work/new.txt"
printf 'wait 0.5\npress ConsentYes\nwait 1\nadd-money 1000\npress AddRoad\nwait 7\npress AddCar\nwait 1\npress AddStation\nwait 2\n' \
    > "$work/bought.txt"
for game in new bought; do
    data=$(mktemp -d)
    ASAN_OPTIONS=detect_leaks=0 "$build/app/loopway" --headless --data-dir "$data" \
        --script "$work/$game.txt" > /dev/null 2>&1 || true
    cp "$data/progress.db" "$seeds/store-open/$game.db"
    rm -rf "$data"
done
: > "$seeds/store-open/empty.db"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
summary=""
for target in level-loader game-ids scenario command-line store-open; do
    corpus=$work/corpus/$target
    artifacts=$work/crashes/$target/
    mkdir -p "$corpus" "$artifacts"
    log=$work/$target.log
    echo "fuzz-$target: ${seconds}s"
    if "$build/fuzz/fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$seeds/$target" \
        > "$log" 2>&1; then
        result="ok"
    else
        result="FAILED (see $log)"
        status=1
        grep -E "ERROR|runtime error|contract broken|Test unit written" "$log" | head -5 || true
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    summary+=$(printf '%-22s %12s executions  %s' "fuzz-$target" "${runs:-?}" "$result")$'\n'
done
printf '%s' "$summary"
exit $status

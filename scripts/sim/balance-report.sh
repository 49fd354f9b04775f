#!/usr/bin/env bash
# Regenerates docs/level-balance.md, with its table and charts in
# docs/level-balance/, from balance simulator runs of the committed first level:
# every player of the page's targets, SEEDS seeds each, MINUTES of play.
#   bash scripts/sim/balance-report.sh [SEEDS] [MINUTES]
# The prose and the targets live in scripts/sim/level-balance.template.md.
set -euo pipefail
cd "$(dirname "$0")/../.."
seeds=${1:-8}
minutes=${2:-240}
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
template=scripts/sim/level-balance.template.md
out=build/balance-report
mkdir -p build
cmake --preset release > build/balance-report-build.log 2>&1
cmake --build --preset release -j"$jobs" --target loopway-sim >> build/balance-report-build.log 2>&1 \
  || { echo "balance-report: loopway-sim did not build (build/balance-report-build.log)" >&2; exit 1; }
rm -rf "$out"
command=(build/release/app/loopway-sim --check "$template" --seeds "$seeds" --minutes "$minutes"
         --jobs "$jobs" --out "$out")
status=0
"${command[@]}" --quiet > "$out.txt" || status=$?
[ -f "$out/summary.md" ] || { cat "$out.txt" >&2; exit 1; }
mkdir -p docs/level-balance
bash scripts/sim/charts.sh "$out" docs/level-balance >/dev/null
cp "$out/summary.md" "$out/unlocks.csv" docs/level-balance/
speed=$(head -n1 "$out.txt")
awk -v summary="$out/summary.md" -v check="$out/check.txt" \
    -v command="loopway-sim --check $template --seeds $seeds --minutes $minutes" -v speed="$speed" '
  /<!-- sim:summary -->/ { while ((getline line < summary) > 0) print line; next }
  /<!-- sim:check -->/ { print "```"; while ((getline line < check) > 0) print line; print "```"; next }
  /<!-- sim:command -->/ { print "    " command; print ""; print "(" speed ")"; next }
  /<!-- template: / { next }
  { print }' "$template" > docs/level-balance.md
echo "balance-report: docs/level-balance.md and docs/level-balance/ written ($speed)"
[ "$status" -eq 0 ] || echo "balance-report: some targets are broken, see the page" >&2
exit "$status"

#!/usr/bin/env bash
# Draws the balance simulator's charts from a run folder (loopway-sim --out DIR):
# balance and income per minute over time (median over seeds, log scale) and
# the minutes to each unlock per policy (median, with the fastest and slowest run).
#   bash scripts/sim/charts.sh DIR [PNG_DIR]
set -euo pipefail
dir=${1:?usage: charts.sh SIM_OUT_DIR [PNG_DIR]}
png=${2:-$dir}
mkdir -p "$png"
if ! command -v gnuplot >/dev/null 2>&1; then
  echo "charts: gnuplot is missing (apt-get install gnuplot-nox)" >&2
  exit 1
fi
[ -f "$dir/unlocks.csv" ] || { echo "charts: no $dir/unlocks.csv (run loopway-sim first)" >&2; exit 1; }

# The policies, in the order the simulator ran them: every third header cell from the third.
mapfile -t policies < <(head -1 "$dir/unlocks.csv" | tr ',' '\n' | sed -n 's/_median$//p')

curves() {  # $1: column of median.csv
  local plot="" i=0
  for p in "${policies[@]}"; do
    [ -n "$plot" ] && plot+=", "
    plot+="'$dir/$p/median.csv' using 1:(\$$1 > 0 ? \$$1 : NaN) with lines lw 2 lc $((i + 1)) title '$p'"
    i=$((i + 1))
  done
  echo "$plot"
}

unlocks() {
  local plot="" i=0 n=${#policies[@]}
  for p in "${policies[@]}"; do
    [ -n "$plot" ] && plot+=", "
    local m=$((3 + 3 * i)) shift
    shift=$(awk -v i="$i" -v n="$n" 'BEGIN { printf "%.3f", (i - (n - 1) / 2) * 0.18 }')
    plot+="'$dir/unlocks.csv' using (\$1 + $shift):$m:$((m + 1)):$((m + 2))$( [ "$i" -eq 0 ] && echo ':xtic(2)') with yerrorlines lw 2 pt 7 ps 0.8 lc $((i + 1)) title '$p'"
    i=$((i + 1))
  done
  echo "$plot"
}

gnuplot <<GNUPLOT
set terminal pngcairo size 1000,560 font "DejaVu Sans,11"
set datafile separator ","
set grid
set key top left
set logscale y
set xlabel "minutes of play"

set output "$png/balance.png"
set title "Balance over time (median over seeds)"
set ylabel "balance (coins, log scale)"
plot $(curves 2)

set output "$png/income.png"
set title "Income per minute over time (median over seeds)"
set ylabel "coins per minute (log scale)"
plot $(curves 3)

set output "$png/unlocks.png"
set title "Minutes to each unlock (median; bars: fastest to slowest seed)"
set xlabel "unlock (stations C to H, roads R1 to R13), in the order the first player buys them"
set ylabel "minutes of play (log scale)"
set xtics rotate by -45
plot $(unlocks)
GNUPLOT
echo "charts: $png/balance.png $png/income.png $png/unlocks.png"

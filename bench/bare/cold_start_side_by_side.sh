#!/bin/bash
# Cold start of the game's play menu beside a bare SDL+GL window presenting one frame, run
# in turn in one session (the machine is shared: interleaving keeps the load the same for
# both), each from a fresh data folder. Prints every run and the medians.
#   bench/bare/cold_start_side_by_side.sh BUILD_DIR [ROUNDS] [CPUS]   (under a display or xvfb-run)
set -euo pipefail
build=${1:?build folder}
rounds=${2:-10}
cpus=${3:-0-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
for ((r = 1; r <= rounds; ++r)); do
  bare=$(taskset -c "$cpus" "$build/bare_gl_window_first_frame" | sed -n 's/^first frame presented: \([0-9]*\) ms/\1/p')
  game=$(REVLINE_DATA_DIR=$(mktemp -d "$scratch/data.XXXX") taskset -c "$cpus" "$build/revline" --frames 30 --profile 2>/dev/null)
  usable=$(sed -n 's/.*without the screen.s designed opening delay of [0-9]* ms: \([0-9]*\) ms/\1/p' <<<"$game")
  echo "round $r: bare $bare ms, game $usable ms"
  echo "$bare" >>"$scratch/bare"
  echo "$usable" >>"$scratch/game"
done
echo "median: bare $(median <"$scratch/bare") ms, game (first usable menu frame, slide-in left out) $(median <"$scratch/game") ms"

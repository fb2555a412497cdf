#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60),
# all at once, from the committed seeds.  A finding is left as crash-* in
# the working directory and fails the run.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/machine.sh
seconds=${1:-60}
cmake -S . -B build-fuzz -DNGLIST_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-fuzz --parallel "$JOBS" > /dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The differential target's buffer edges all lie within 4096 bytes, libFuzzer's
# own default: a listing's first spill past the body's 128 KiB buffer
# needs some 1000 bytes of space runs, a second chunk of progress text some
# 2500 line ends.  Longer bodies only repeat those edges, at up to 255
# listing bytes for every two, for each scan.
declare -A max_len=([reader]=8192 [path]=8192 [decode]=4096)
pids=()
for target in reader path decode; do
  mkdir -p "$work/$target"
  ./build-fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -max_len=${max_len[$target]} -print_final_stats=1 \
      "$work/$target" fuzz/corpus/$target > "$work/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do wait "${pids[$i]}" || status=1; done
for target in reader path decode; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || echo '?')
  echo "fuzz $target: $runs executions in ${seconds}s ($((${runs/\?/0} / seconds)) a second)"
  if grep -q -E 'ERROR|invariant broken' "$work/$target.log"; then
    grep -E -A 20 'ERROR|invariant broken' "$work/$target.log" | head -40
    status=1
  fi
done
exit $status

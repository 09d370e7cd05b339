#!/usr/bin/env bash
# Two builds side by side, for a before/after table: the unpaced test-run
# throughput, one accepted value set end to end, and the start-up to the first
# prompt against that of `stationsim --help` (a program of the same size
# without the graphics libraries, so the ratio says how much wx42 adds over a
# plain start on the same machine at the same moment). The runs of the two
# builds alternate, so a load that comes and goes weighs on both alike.
#
# Usage: bench/compare.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
#   (each with bin/wx42, bin/stationsim and bin/wx_bench; Release builds)
# Environment: MEASURE_RUNS [5] throughput runs of each build (the benchmark
# gets twice as many repetitions, the start-up four times as many runs),
# MEASURE_SECONDS [10] the throughput window of one run.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
before=$(realpath "$1")
after=$(realpath "$2")
runs=${MEASURE_RUNS:-5}
window=${MEASURE_SECONDS:-10}

# shellcheck source=bench/lib.sh
source "$top/bench/lib.sh"

ms() { awk -v a="$1" -v b="$2" 'BEGIN { print (b - a) * 1000 }'; }

declare -A rate startup sim bench
# Value sets a second of one unpaced headless test run, as bench/measure.sh
# takes them: the new lines of the RAM-drive file between two halts, times 480.
throughput() {
  local wx42=$1/bin/wx42 dir pid
  dir=$(station "run-$RANDOM$RANDOM")
  mkfifo "$dir/keys"
  exec 3<>"$dir/keys"
  (cd "$dir" && exec "$wx42" --display headless --ramdrive ./ram --seed 1 <keys >/dev/null 2>&1) &
  pid=$!
  pids+=("$pid")
  printf 'j\n\n\n\n\n\n\n\n\n\n' >&3
  sleep 2
  kill -STOP "$pid"
  local t0=$EPOCHREALTIME l0=0
  [ -f "$dir/ram" ] && l0=$(wc -l <"$dir/ram")
  kill -CONT "$pid"
  sleep "$window"
  kill -STOP "$pid"
  local t1=$EPOCHREALTIME l1
  l1=$(wc -l <"$dir/ram")
  kill -CONT "$pid"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exec 3>&-
  rm -rf "$dir"
  awk -v n="$(((l1 - l0) * 480))" -v a="$t0" -v b="$t1" 'BEGIN { print n / (b - a) }'
}

for _ in $(seq "$runs"); do
  for which in before after; do
    build=${!which}
    rate[$which]+="$(throughput "$build") "
  done
done

# One value set end to end: one repetition of the benchmark per turn.
for _ in $(seq $((2 * runs))); do
  for which in before after; do
    build=${!which}
    "$build/bin/wx_bench" --benchmark_filter='^acquisition/acceptedValueSet_x1000$' \
      --benchmark_out="$scratch/bench.json" --benchmark_out_format=json >/dev/null 2>&1
    bench[$which]+="$(python3 -c 'import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
print(b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b["time_unit"]] / 1000)' "$scratch/bench.json") "
  done
done

# Start-up: wx42 to its first prompt (it finds the end of its input there and
# ends), and stationsim --help, one after the other.
dir=$(station startup)
for _ in $(seq $((4 * runs))); do
  for which in before after; do
    build=${!which}
    t0=$EPOCHREALTIME
    (cd "$dir" && exec "$build/bin/wx42" --display headless --ramdrive ./ram </dev/null >/dev/null 2>&1) || true
    t1=$EPOCHREALTIME
    # Started the same way, so the subshell's cost falls on both sides alike.
    (cd "$dir" && exec "$build/bin/stationsim" --help >/dev/null 2>&1) || true
    t2=$EPOCHREALTIME
    startup[$which]+="$(ms "$t0" "$t1") "
    sim[$which]+="$(ms "$t1" "$t2") "
  done
done

med() { tr ' ' '\n' <<<"$1" | grep . | median; }
echo "| what | before | after |"
echo "|---|---|---|"
printf "| unpaced headless test run (value sets/s, median of %d) | %.0f | %.0f |\n" "$runs" \
  "$(med "${rate[before]}")" "$(med "${rate[after]}")"
printf "| one accepted value set end to end (\`acquisition/acceptedValueSet_x1000\` / 1000, real time, median of %d) | %.2f µs | %.2f µs |\n" \
  $((2 * runs)) "$(med "${bench[before]}")" "$(med "${bench[after]}")"
for which in before after; do
  s=$(med "${startup[$which]}") h=$(med "${sim[$which]}")
  startup[$which]=$(awk -v s="$s" -v h="$h" 'BEGIN { printf "%.1f ms / %.1f ms = %.2f", s, h, s / h }')
done
printf "| start-up to the first prompt / \`stationsim --help\` (median of %d each) | %s | %s |\n" $((4 * runs)) \
  "${startup[before]}" "${startup[after]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# CPU time of wx42 at the station's own pace, the mode a recorder runs in all
# year, against the floor: a reader that takes value sets off the line and
# nothing else, woken once per set (bench/set_reader.c, VMIN = 14). Each pair
# runs at the same time against two simulated stations of their own
# (`stationsim --rate 1`: two value sets a second, the bytes 4.2 ms apart as
# 2400 baud spaces them). wx42 is headless and answers the dialog with its
# defaults (4-minute periods, RAM drive); its standard input stays an open
# pipe, as a person at a keyboard leaves it. CPU time is the scheduler's
# (/proc/PID/schedstat, nanoseconds), from a few seconds after the start of
# acquisition for SECONDS.
#
#   bench/real_pace.sh [SECONDS] BUILD_DIR...
#
# Each BUILD_DIR's wx42 gets a pair of its own, all at the same time (so a
# build before a change and one after it are measured side by side);
# stationsim and wx_set_reader are taken from the first. MEASURE_RUNS [3]
# pairs of each, all at once; medians printed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=120
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [SECONDS] BUILD_DIR..." >&2; exit 2; }
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
tools=${builds[0]}/bin
runs=${MEASURE_RUNS:-3}
# shellcheck source=bench/lib.sh
source "$top/bench/lib.sh"

cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
start_station() {  # DIR NAME SEED
  "$tools/stationsim" --rate 1 --seed "$3" --link "$1/$2" >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 50); do [ -e "$1/$2" ] && return; sleep 0.1; done
  echo "stationsim did not start" >&2
  exit 1
}

declare -A pid_of
kinds=(reader)
for b in "${!builds[@]}"; do kinds+=("wx42-$b"); done
for r in $(seq "$runs"); do
  for kind in "${kinds[@]}"; do
    dir=$(station "$kind-$r")
    start_station "$dir" com1 "$r"
    if [ "$kind" = reader ]; then
      "$tools/wx_set_reader" "$dir/com1" >"$dir/sets" 2>"$dir/stderr" &
      pid_of[$kind-$r]=$!
      pids+=("$!")
      continue
    fi
    wx42=${builds[${kind#wx42-}]}/bin/wx42
    mkfifo "$dir/keys"
    exec {fd}<>"$dir/keys"
    (cd "$dir" && exec "$wx42" --display headless --com1 "$dir/com1" --ramdrive "$dir/ram" <keys >/dev/null 2>stderr) &
    pid_of[$kind-$r]=$!
    pids+=("$!")
    # Enter for every question: no test run, COM1, 1.cfg, ...
    printf '\n%.0s' $(seq 12) >&"$fd"
  done
done
# The reception test takes two value sets, the start-up set a third; then
# acquisition runs.
sleep 10
# CPU time so far of each, which must still be running.
sample() {
  local key
  for key in "${!pid_of[@]}"; do
    kill -0 "${pid_of[$key]}" 2>/dev/null || { echo "$key ended: $(cat "$scratch/$key/stderr")" >&2; exit 1; }
    now[$key]=$(cpu_ns "${pid_of[$key]}")
  done
}
declare -A now start used
sample
for key in "${!now[@]}"; do start[$key]=${now[$key]}; done
sleep "$seconds"
sample
for key in "${!now[@]}"; do used[$key]=$((now[$key] - start[$key])); done
load=$(cut -d' ' -f1-3 /proc/loadavg)

# Two value sets a second: CPU time per value set, share of a core, CPU
# seconds per station day (172 800 value sets), and the ratio to the reader
# of the same pair (same moment, same load).
sets=$((2 * seconds))
echo "| what | CPU per value set | share of a core | CPU per station day | / reader |"
echo "|---|---|---|---|---|"
for kind in "${kinds[@]}"; do
  per_set=() ratio=()
  for r in $(seq "$runs"); do
    per_set+=("$(awk -v n="${used[$kind-$r]}" -v s="$sets" 'BEGIN { print n / s / 1000 }')")
    ratio+=("$(awk -v a="${used[$kind-$r]}" -v b="${used[reader-$r]}" 'BEGIN { print (b > 0 ? a / b : 0) }')")
  done
  us=$(printf '%s\n' "${per_set[@]}" | median)
  what="wx_set_reader, VMIN = 14"
  [ "$kind" = reader ] || what="wx42 (${builds[${kind#wx42-}]})"
  printf "| %s | %.1f µs | %.4f %% | %.2f s | %.2f × |\n" "$what" "$us" \
    "$(awk -v u="$us" 'BEGIN { print u * 2 / 1e6 * 100 }')" "$(awk -v u="$us" 'BEGIN { print u * 172800 / 1e6 }')" \
    "$(printf '%s\n' "${ratio[@]}" | median)"
done
echo "median of $runs pairs at the same time, $seconds s each; load average: $load"

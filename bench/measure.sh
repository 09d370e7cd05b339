#!/usr/bin/env bash
# The figures of bench/README.md that are not Google Benchmarks: start-up to the
# first prompt, test-run throughput, peak resident memory, and the CPU share of
# wx42 and brismon while they wait for a station that sends nothing. Prints them
# as rows of the README's table, medians over several runs.
#
# Usage: bench/measure.sh [BUILD_DIR]      (default: build; a Release or
#                                          RelWithDebInfo build of wx42, brismon)
# Environment (defaults in brackets):
#   MEASURE_RUNS [5]           runs of each measurement (start-up: 4 times as many)
#   MEASURE_SECONDS [10]       length of the throughput window of one run
#   MEASURE_IDLE_SECONDS [60]  length of the idle window (all idle runs wait together)
# Needs python3 (for the silent pseudo-terminals) and the station directory.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
wx42=$build/bin/wx42
brismon=$build/bin/brismon
runs=${MEASURE_RUNS:-5}
window=${MEASURE_SECONDS:-10}
idle=${MEASURE_IDLE_SECONDS:-60}
ticks_per_second=$(getconf CLK_TCK)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wx42-measure.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
field() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# A fresh copy of the example station in a directory of its own.
station() {
  local dir=$scratch/$1
  mkdir -p "$dir"
  cp "$top"/station/*.cfg "$top"/station/*.tab "$dir"/
  echo "$dir"
}

# Start-up to the first prompt: wx42 with empty input shows the title and the
# first question, finds the input at its end and ends.
startup=()
dir=$(station startup)
for _ in $(seq $((4 * runs))); do
  t0=$EPOCHREALTIME
  (cd "$dir" && "$wx42" --display headless </dev/null >/dev/null 2>&1) || true
  t1=$EPOCHREALTIME
  startup+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) * 1000 }')")
done
startup_ms=$(printf '%s\n' "${startup[@]}" | median)

# Test-run throughput, headless, no snapshot, four-minute periods (the default):
# value sets between two halts of the program, by the lines of its RAM-drive file.
rate_wall=() rate_cpu=() hwm=()
for r in $(seq "$runs"); do
  dir=$(station "run$r")
  mkfifo "$dir/keys"
  exec 3<>"$dir/keys"
  (cd "$dir" && exec "$wx42" --display headless --ramdrive ./ram --seed "$r" <keys >/dev/null 2>&1) &
  pid=$!
  pids+=("$pid")
  printf 'j\n\n\n\n\n\n\n\n\n\n' >&3
  sleep 2
  sample() {
    kill -STOP "$pid"
    s_time=$EPOCHREALTIME s_cpu=$(cpu_ticks "$pid") s_lines=0
    [ -f "$dir/ram" ] && s_lines=$(wc -l <"$dir/ram")
    kill -CONT "$pid"
  }
  sample
  t0=$s_time c0=$s_cpu l0=$s_lines
  sleep "$window"
  sample
  sets=$(((s_lines - l0) * 480))
  rate_wall+=("$(awk -v n="$sets" -v a="$t0" -v b="$s_time" 'BEGIN { print n / (b - a) }')")
  rate_cpu+=("$(awk -v n="$sets" -v c="$((s_cpu - c0))" -v t="$ticks_per_second" 'BEGIN { print n / (c / t) }')")
  hwm+=("$(field "$pid" VmHWM)")
  # The stop key; one pressed at the poll after a value set is dropped there.
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    printf s >&3
    sleep 0.2
  done
  wait "$pid" || true
  exec 3>&-
done
wall=$(printf '%s\n' "${rate_wall[@]}" | median)
cpu=$(printf '%s\n' "${rate_cpu[@]}" | median)
hwm_kb=$(printf '%s\n' "${hwm[@]}" | median)

# Waiting for a silent station: each program on a pseudo-terminal that nobody
# writes to; wx42 answers the dialog with its defaults and waits in the
# reception test. All runs wait at the same time; CPU time over the window.
declare -A idle_pids
idle_programs=(wx42 brismon)
for prog in "${idle_programs[@]}"; do
  for r in $(seq "$runs"); do
    dir=$(station "idle-$prog-$r")
    python3 -c 'import pty, os, time
m, s = pty.openpty()
print(os.ttyname(s), flush=True)
time.sleep(1e9)' >"$dir/pty" &
    pids+=("$!")
    for _ in $(seq 50); do [ -s "$dir/pty" ] && break; sleep 0.1; done
    mkfifo "$dir/keys"
    exec {fd}<>"$dir/keys"
    if [ "$prog" = wx42 ]; then
      (cd "$dir" && exec "$wx42" --display headless --com1 "$(cat pty)" <keys >/dev/null 2>stderr) &
      # Enter for every question: no test run, COM1, 1.cfg, and the defaults.
      printf '\n\n\n\n\n\n\n\n\n\n\n\n' >&"$fd"
    else
      (cd "$dir" && exec "$brismon" --display headless --com1 "$(cat pty)" <keys >/dev/null 2>stderr) &
    fi
    pids+=("$!")
    idle_pids[$prog-$r]=$!
  done
done
sleep 3
declare -A idle_start
for key in "${!idle_pids[@]}"; do
  p=${idle_pids[$key]}
  kill -0 "$p" 2>/dev/null || { echo "$key ended: $(cat "$scratch/idle-$key/stderr")" >&2; exit 1; }
  idle_start[$key]=$(cpu_ticks "$p")
done
sleep "$idle"
declare -A idle_share
for prog in "${idle_programs[@]}"; do
  shares=()
  for r in $(seq "$runs"); do
    p=${idle_pids[$prog-$r]}
    kill -0 "$p" 2>/dev/null || { echo "$prog ended: $(cat "$scratch/idle-$prog-$r/stderr")" >&2; exit 1; }
    shares+=("$(awk -v c="$(($(cpu_ticks "$p") - idle_start[$prog-$r]))" -v t="$ticks_per_second" -v s="$idle" \
      'BEGIN { print 100 * c / t / s }')")
  done
  idle_share[$prog]=$(printf '%s\n' "${shares[@]}" | median)
done

# The budgets: the time one value set takes on the line (14 bytes of 10 bits at
# 2400 baud), the time between two value sets, and one core at two value sets a
# second.
awk -v startup="$startup_ms" -v wall="$wall" -v cpu="$cpu" -v hwm="$hwm_kb" \
  -v idle_wx="${idle_share[wx42]}" -v idle_bm="${idle_share[brismon]}" -v runs="$runs" -v idles="$idle" '
  function pct(x) { return sprintf(x < 0.01 ? "%.4f %%" : "%.2f %%", x) }
  BEGIN {
    line = 14 * 10 / 2400 * 1000
    printf "| start-up to the first prompt (median of %d) | %.1f ms | %s | %s | |\n", 4 * runs, startup, pct(100 * startup / line), pct(100 * startup / 500)
    printf "| test-run throughput, headless, 4-minute periods (median of %d) | %.0f value sets/s (%.0f per CPU second) | %s per set | %s per set | %s |\n", runs, wall, cpu, pct(100000 / cpu / line), pct(100000 / cpu / 500), pct(100 * 2 / cpu)
    printf "| wx42 waiting for a silent station, reception test (median of %d, %d s) | CPU %s of one core | | | %s |\n", runs, idles, pct(idle_wx), pct(idle_wx)
    printf "| brismon waiting for a silent station (median of %d, %d s) | CPU %s of one core | | | %s |\n", runs, idles, pct(idle_bm), pct(idle_bm)
    printf "| peak resident memory of a test run (VmHWM, median of %d) | %.1f MB | | | |\n", runs, hwm / 1024
  }'

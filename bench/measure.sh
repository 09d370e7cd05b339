#!/usr/bin/env bash
# The table of bench/README.md: the medians of the Google Benchmarks in wx_bench,
# and the figures that are not benchmarks: start-up to the first prompt,
# test-run throughput, peak resident memory, and the CPU share of wx42 and
# brismon while they wait for a station that sends nothing. Prints the rows of
# the table, each with its share of the budgets, medians over several runs.
#
# Usage: bench/measure.sh [BUILD_DIR]      (default: build; a Release or
#                                          RelWithDebInfo build of wx42, brismon,
#                                          stationsim)
# Environment (defaults in brackets):
#   MEASURE_RUNS [5]           runs of each measurement (start-up: 4 times as many)
#   MEASURE_SECONDS [10]       length of the throughput window of one run
#   MEASURE_IDLE_SECONDS [60]  length of the idle window (all idle runs wait together)
#   MEASURE_BENCH [1]          0 leaves out the Google Benchmarks
# Needs python3 (for the silent pseudo-terminals) and the station directory.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
wx42=$build/bin/wx42
brismon=$build/bin/brismon
runs=${MEASURE_RUNS:-5}
window=${MEASURE_SECONDS:-10}
idle=${MEASURE_IDLE_SECONDS:-60}

# shellcheck source=bench/lib.sh
source "$top/bench/lib.sh"

field() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# A fresh copy of the example station in a directory of its own.

# The budgets: the time one value set takes on the line (14 bytes of 10 bits at
# 2400 baud), the time between two value sets, and one core at two value sets a
# second.
line_ms=$(awk 'BEGIN { print 14 * 10 / 2400 * 1000 }')
pct() { awk -v x="$1" 'BEGIN { printf(x < 0.01 ? "%.4f %%" : "%.2f %%", x) }'; }

echo "| what | median | share of 58 ms | share of 500 ms | share of one core |"
echo "|---|---|---|---|---|"

# Google Benchmark: repetitions, medians of real and CPU time; the shares from
# the real time, which is what acquisition waits for.
if [ "${MEASURE_BENCH:-1}" != 0 ] && [ -x "$build/bin/wx_bench" ]; then
  "$build/bin/wx_bench" --benchmark_repetitions=$((2 * runs)) --benchmark_report_aggregates_only=true \
    --benchmark_out="$scratch/bench.json" --benchmark_out_format=json >/dev/null 2>"$scratch/bench.err" ||
    { cat "$scratch/bench.err" >&2; exit 1; }
  python3 - "$scratch/bench.json" "$line_ms" <<'PY'
import json, sys

what = {
    "acquisition/acceptedValueSet_x1000": "one accepted value set end to end (read, test, convert, sum, wind needle, live line, bar)",
    "processing/convertAndAccumulate": "conversion and summing of one value set (8 channels)",
    "display/plotPeriod": "`plotPeriod`, one period into a full chart",
    "display/redrawCharts_full": "full redraw: 544 periods, 8 channels, 30 hour marks",
    "BM_EndOfPeriodOutput": "`endOfPeriodOutput` with its line written to the data file",
    "display/snapshotPng_fullChart": "PNG snapshot of a full chart screen",
    "BM_GraphicsSnapshotPng": "PNG snapshot of a busy test pattern",
    "BM_TerminalFrameOneCellChanged": "terminal presenter, text screen: one changed cell sent",
    "BM_TerminalFrameFullRepaint": "terminal presenter, text screen: whole screen sent",
    "BM_GraphicsFrameBuild/0/0": "terminal presenter: Braille frame of the chart screen built, 60 rows",
    "BM_GraphicsFrameBuild/0/1": "terminal presenter: Braille frame of the chart screen built, folded to 30 rows",
    "BM_GraphicsFrameBuild/1/0": "terminal presenter: Braille frame of the busiest screen built, 60 rows",
    "BM_GraphicsFrameBuild/1/1": "terminal presenter: Braille frame of the busiest screen built, folded to 30 rows",
    "BM_GraphicsFrameFullRepaint/0": "terminal presenter: chart screen sent whole (after a resize)",
    "BM_GraphicsFrameFullRepaint/1": "terminal presenter: busiest screen sent whole",
    "BM_GraphicsFrameOneCellChanged/0": "terminal presenter: one chart point added and sent",
    "BM_GraphicsFrameOneCellChanged/1": "terminal presenter: one point added to the busiest screen and sent",
}
per_set = {"acquisition/acceptedValueSet_x1000": 1000, "processing/convertAndAccumulate": 1}
to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
data = json.load(open(sys.argv[1]))
line = float(sys.argv[2])

def pct(x):
    return ("%.4f %%" if x < 0.01 else "%.2f %%") % x

def show(v):
    return "%.2f us" % (v * 1000) if v < 0.01 else "%.3f ms" % v

for b in data["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"]
    real = b["real_time"] * to_ms[b["time_unit"]] / per_set.get(name, 1)
    cpu = b["cpu_time"] * to_ms[b["time_unit"]] / per_set.get(name, 1)
    core = pct(100 * 2 * real / 1000) + " at 2 sets/s" if name in per_set else ""
    label = what.get(name, name)
    print("| %s (`%s`, median of %d) | %s (CPU %s) | %s | %s | %s |"
          % (label, name, b["repetitions"], show(real), show(cpu), pct(100 * real / line), pct(100 * real / 500), core))
PY
fi

# Start-up to the first prompt: wx42 with empty input shows the title and the
# first question, finds the input at its end and ends. Beside it, each time,
# `stationsim --help`: a plain start on the same machine at the same moment,
# so the ratio of the two says what wx42 adds whatever the load.
startup=() plain=()
dir=$(station startup)
for _ in $(seq $((4 * runs))); do
  t0=$EPOCHREALTIME
  (cd "$dir" && "$wx42" --display headless --ramdrive ./ram </dev/null >/dev/null 2>&1) || true
  t1=$EPOCHREALTIME
  "$build/bin/stationsim" --help >/dev/null 2>&1 || true
  t2=$EPOCHREALTIME
  startup+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) * 1000 }')")
  plain+=("$(awk -v a="$t1" -v b="$t2" 'BEGIN { print (b - a) * 1000 }')")
done
startup_ms=$(printf '%s\n' "${startup[@]}" | median)
plain_ms=$(printf '%s\n' "${plain[@]}" | median)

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
# writes to; wx42 answers the dialog with its defaults (Enter for every
# question: no test run, COM1, 1.cfg, ...) and waits in the reception test.
# wx42 in each presenter: headless (keys from a pipe), terminal (in a tmux
# session of 80 x 60), window (under Xvfb, keys typed with xdotool); brismon
# headless. All runs wait at the same time; CPU time over the window.
enters=12
silent_pty() {
  python3 -c 'import pty, os, time
m, s = pty.openpty()
print(os.ttyname(s), flush=True)
time.sleep(1e9)' >"$1/pty" &
  pids+=("$!")
  for _ in $(seq 50); do [ -s "$1/pty" ] && break; sleep 0.1; done
}
tmux_socket=wx42-measure-$$
have_tmux=$(command -v tmux >/dev/null && echo 1 || echo "")
have_x=$(command -v Xvfb >/dev/null && command -v xdotool >/dev/null && echo 1 || echo "")
if [ -n "$have_x" ]; then
  Xvfb -displayfd 4 -screen 0 1600x1200x24 -nolisten tcp 4>"$scratch/display" 2>/dev/null &
  pids+=("$!")
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  [ -s "$scratch/display" ] || have_x=""
fi

declare -A idle_pids idle_device
idle_kinds=(wx42-headless brismon-headless)
[ -n "$have_tmux" ] && idle_kinds+=(wx42-terminal)
[ -n "$have_x" ] && idle_kinds+=(wx42-window)
for kind in "${idle_kinds[@]}"; do
  for r in $(seq "$runs"); do
    dir=$(station "idle-$kind-$r")
    silent_pty "$dir"
    device=$(cat "$dir/pty")
    idle_device[$kind-$r]=$device
    case $kind in
      wx42-headless | brismon-headless)
        prog=$build/bin/${kind%-headless}
        mkfifo "$dir/keys"
        exec {fd}<>"$dir/keys"
        extra=()
        [ "$kind" = wx42-headless ] && extra=(--ramdrive ./ram)
        (cd "$dir" && exec "$prog" --display headless --com1 "$device" "${extra[@]}" <keys >/dev/null 2>stderr) &
        idle_pids[$kind-$r]=$!
        pids+=("$!")
        [ "$kind" = wx42-headless ] && printf "%${enters}s" "" | tr ' ' '\n' >&"$fd"
        ;;
      wx42-terminal)
        tmux -L "$tmux_socket" new-session -d -s "$r" -x 80 -y 60 -c "$dir" \
          "exec '$wx42' --display terminal --com1 '$device' --ramdrive ./ram 2>stderr"
        idle_pids[$kind-$r]=$(tmux -L "$tmux_socket" list-panes -t "$r" -F '#{pane_pid}')
        sleep 0.5
        for _ in $(seq $enters); do tmux -L "$tmux_socket" send-keys -t "$r" Enter; sleep 0.05; done
        ;;
      wx42-window)
        (cd "$dir" && DISPLAY=":$(cat "$scratch/display")" exec "$wx42" --display window --com1 "$device" \
          --ramdrive ./ram >/dev/null 2>stderr) &
        idle_pids[$kind-$r]=$!
        pids+=("$!")
        export DISPLAY=":$(cat "$scratch/display")"
        window=$(timeout 20 xdotool search --sync --all --pid "$!" --name '^wx42$' | head -n 1)
        xdotool windowfocus --sync "$window"
        for _ in $(seq $enters); do
          xdotool key Return
          sleep 0.05
        done
        unset DISPLAY
        ;;
    esac
  done
done
sleep 5
declare -A idle_start
for key in "${!idle_pids[@]}"; do
  p=${idle_pids[$key]}
  kill -0 "$p" 2>/dev/null || { echo "$key ended: $(cat "$scratch/idle-$key/stderr")" >&2; exit 1; }
  # Waiting for the station means: the port is open.
  ls -l "/proc/$p/fd" | grep -q "${idle_device[$key]}\$" || { echo "$key has not opened its port" >&2; exit 1; }
  idle_start[$key]=$(cpu_ticks "$p")
done
sleep "$idle"
declare -A idle_share
for kind in "${idle_kinds[@]}"; do
  shares=()
  for r in $(seq "$runs"); do
    p=${idle_pids[$kind-$r]}
    kill -0 "$p" 2>/dev/null || { echo "$kind ended: $(cat "$scratch/idle-$kind-$r/stderr")" >&2; exit 1; }
    shares+=("$(awk -v c="$(($(cpu_ticks "$p") - idle_start[$kind-$r]))" -v t="$ticks_per_second" -v s="$idle" \
      'BEGIN { print 100 * c / t / s }')")
  done
  idle_share[$kind]=$(printf '%s\n' "${shares[@]}" | median)
done
[ -n "$have_tmux" ] && tmux -L "$tmux_socket" kill-server 2>/dev/null

printf "| start-up to the first prompt (median of %d; \`stationsim --help\` beside it %.1f ms, ratio %.2f) | %.1f ms | %s | %s | |\n" \
  $((4 * runs)) "$plain_ms" "$(awk -v a="$startup_ms" -v b="$plain_ms" 'BEGIN { print a / b }')" "$startup_ms" \
  "$(pct "$(awk -v x="$startup_ms" -v l="$line_ms" 'BEGIN { print 100 * x / l }')")" \
  "$(pct "$(awk -v x="$startup_ms" 'BEGIN { print 100 * x / 500 }')")"
printf "| test-run throughput, headless, no snapshot, 4-minute periods (median of %d) | %.0f value sets/s (%.0f per CPU second) | %s per set | %s per set | %s at 2 sets/s |\n" \
  "$runs" "$wall" "$cpu" \
  "$(pct "$(awk -v c="$cpu" -v l="$line_ms" 'BEGIN { print 100 * 1000 / c / l }')")" \
  "$(pct "$(awk -v c="$cpu" 'BEGIN { print 100 * 1000 / c / 500 }')")" \
  "$(pct "$(awk -v c="$cpu" 'BEGIN { print 100 * 2 / c }')")"
printf "| peak resident memory of a test run (VmHWM, median of %d) | %.1f MB | | | |\n" "$runs" \
  "$(awk -v k="$hwm_kb" 'BEGIN { print k / 1024 }')"
for kind in "${idle_kinds[@]}"; do
  what=brismon
  [ "${kind%%-*}" = wx42 ] && what="wx42 in the reception test"
  share=$(pct "${idle_share[$kind]}")
  # No tick of CPU time at all: below what the count of ticks can resolve.
  if [ "$(awk -v x="${idle_share[$kind]}" 'BEGIN { print (x == 0) }')" = 1 ]; then
    share="0 ticks, under $(awk -v t="$ticks_per_second" -v s="$idle" 'BEGIN { printf "%.3f %%", 100 / t / s }')"
  fi
  printf "| %s, %s presenter, silent station (median of %d, %d s each) | %s of one core | | | %s |\n" \
    "$what" "${kind#*-}" "$runs" "$idle" "$share" "$share"
done

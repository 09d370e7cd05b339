#!/usr/bin/env bash
# The long run: an unpaced test run of wx42 (headless) until at least a million
# value sets have been read, in short periods so that charts, scrolls, the value
# table, the data file and the RAM-drive copies all take part many times; then
# the stop key. Checks:
#   - the exit status is 0 and nothing was reported on standard error (a
#     sanitizer report, in the sanitizer build, lands there);
#   - at two lengths of run, with the program halted, the RAM-drive file has one
#     line per period shown on the screen (the period count of the value table);
#   - after the stop the data file equals the RAM-drive file, line for line, and
#     every line has the fixed width of the station's channels;
#   - the peak resident size (VmHWM) at the full length is no more than a small
#     tolerance above that at the first length, which lies well after the first
#     scroll: memory stays flat however long the program runs.
#
# Usage: long_run.sh WX42 STATION_DIR
# Environment (defaults in brackets):
#   LONG_RUN_SETS [1000000]        value sets to read before stopping
#   LONG_RUN_FIRST [300000]        value sets at the first memory reading
#   LONG_RUN_MINUTES [0.1]         the period answered in the dialog (12 value sets)
#   LONG_RUN_TOLERANCE_KB [256]    allowed growth of the peak resident size
#   LONG_RUN_TIME_LIMIT [1200]     seconds before the run counts as stuck
#   LONG_RUN_KEEP                  keep the scratch directory when set
set -euo pipefail

wx42=$(realpath "$1")
station=$(realpath "$2")
source "$(dirname "$0")/readers.sh"
total=${LONG_RUN_SETS:-1000000}
first=${LONG_RUN_FIRST:-300000}
minutes=${LONG_RUN_MINUTES:-0.1}
tolerance=${LONG_RUN_TOLERANCE_KB:-256}
limit=${LONG_RUN_TIME_LIMIT:-1200}

# Value sets per period as the dialog computes them (minutes x 120).
per_period=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 120 + 0.5 }')
# The first memory reading must come after the first scroll (period 544).
if ((first < 600 * per_period || first >= total)); then
  echo "LONG_RUN_FIRST must lie between 600 periods and LONG_RUN_SETS" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wx42-long.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -CONT "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ -n "${LONG_RUN_KEEP:-}" ]; then echo "kept: $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- standard error of wx42 (last lines):" >&2
  tail -n 40 "$scratch/stderr" >&2 || true
  exit 1
}

cp "$station"/*.cfg "$station"/*.tab "$scratch"/
cd "$scratch"
mkfifo keys
# Read and write, so neither side blocks on opening and wx42 never sees the end
# of its input while the run goes on.
exec 3<>keys

# The sanitizers report on standard error and end with a non-zero status; leaks
# are looked for at the exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"

# The clock runs 120 times as fast, so hours pass in half a minute and the run
# draws hour marks too.
start=$SECONDS
"$wx42" --display headless --ramdrive ./ram --log wx42.log --snapshot screen.txt --seed 42 --clock-rate 120 \
  <keys >stdout 2>stderr &
pid=$!

# Test run; the period; then Enter for the defaults of balance, wind speed,
# anemometer, wind direction, height, data file (named by the date and hour),
# RAM drive and radio link.
printf 'j\n%s\n\n\n\n\n\n\n\n\n' "$minutes" >&3

lines_of() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }

# The period count of the value table.
shown_periods() { screen_values screen.txt periodCount; }

# Halts the program, checks that the RAM-drive file holds a line for every period
# shown on the screen, and reads the peak resident size into ck_lines and
# ck_hwm. The snapshot is written after the line, on a thread of its own that
# never holds the run up, so the file may be some lines ahead of the screen,
# never behind it.
checkpoint() {
  kill -STOP "$pid"
  local shown
  shown=$(shown_periods)
  ck_lines=$(lines_of ram)
  ck_hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill -CONT "$pid"
  [[ "$shown" =~ ^[0-9]+$ ]] || fail "no period count on the screen: '$shown'"
  ((ck_lines >= shown)) || fail "the screen shows period $shown, the RAM-drive file holds $ck_lines lines"
  echo "at $((ck_lines * per_period)) value sets ($ck_lines periods, $((SECONDS - start)) s): VmHWM $ck_hwm kB"
}

hwm_first=""
read_sets=0
while :; do
  kill -0 "$pid" 2>/dev/null || fail "wx42 ended on its own after $read_sets value sets"
  ((SECONDS - start < limit)) || fail "not $total value sets within $limit s (only $read_sets)"
  sleep 1
  read_sets=$(($(lines_of ram) * per_period))
  if [ -z "$hwm_first" ] && ((read_sets >= first)); then
    checkpoint
    hwm_first=$ck_hwm
  fi
  ((read_sets >= total)) && break
done
checkpoint
lines_last=$ck_lines
hwm_last=$ck_hwm

# The stop key. A key that arrives at the poll after a value set is dropped
# there (only "f" counts at that poll), so it is pressed until the program ends.
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || break
  printf s >&3
  sleep 0.2
done
status=0
wait "$pid" || status=$?
pid=""
exec 3>&-
echo "stopped after $((SECONDS - start)) s, exit status $status"

((status == 0)) || fail "exit status $status"
[ ! -s stderr ] || fail "wx42 wrote to standard error"

# The data file: the only *.dat in the directory, named by the date and hour.
data=(*.dat)
((${#data[@]} == 1)) && [ -f "${data[0]}" ] || fail "expected one data file, found: ${data[*]}"
cmp -s ram "${data[0]}" || fail "the data file differs from the RAM-drive file"
lines=$(lines_of "${data[0]}")
((lines >= lines_last)) || fail "the data file has $lines lines, fewer than the $lines_last seen before the stop"

# Fixed width, every field in its place: no value overflows in a test run.
data_fields --fixed "${data[0]}" "$(cfg_channels t.cfg)" >/dev/null 2>fields.err ||
  fail "a line of the data file is malformed: $(cat -A fields.err)"

growth=$((hwm_last - hwm_first))
echo "peak resident size: $hwm_first kB at the first reading, $hwm_last kB at the last (growth $growth kB, allowed $tolerance kB)"
((growth <= tolerance)) || fail "the peak resident size grew by $growth kB"
echo "PASS: $lines periods, $((lines * per_period)) value sets, data file complete"

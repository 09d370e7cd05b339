#!/usr/bin/env bash
# The recorder's memory over a simulated year: wx42 in a test run as fast as
# the generated data comes (0.05-minute periods, no RAM drive), its clock
# RATE times as fast (default 30000, so that periods lie seconds apart), the
# web server on and a client asking /api/current.json, /api/periods.json and
# /api/history every second, the archive on. Its resident memory (VmRSS) is
# read after the first 1000 lines and then every 10 000 up to PERIODS lines
# (default 131 400: a year of 4-minute periods).
#
#   bench/archive_year.sh [BUILD_DIR] [PERIODS] [RATE]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
periods=${2:-131400}
rate=${3:-30000}
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wx42-year.XXXXXX")
pids=()
trap 'for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done; sleep 1; rm -rf "$scratch"' EXIT
mkdir "$scratch/station"
cp "$top"/station/*.cfg "$top"/station/*.tab "$scratch/station/"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkfifo "$scratch/in"
exec 3<>"$scratch/in"
# test run, 0.05 minutes, defaults, data file year.dat, no RAM drive
printf 'j\n0.05\n\n\n\n\n\nyear.dat\nn\n\n' >&3
(cd "$scratch/station" && exec "$build/bin/wx42" --display headless --log "$scratch/log" \
   --http "127.0.0.1:$port" --test-rate 0 --clock-rate "$rate" <"$scratch/in" >/dev/null 2>"$scratch/err") &
wx=$!
pids+=("$wx")
(while :; do
   for path in /api/current.json /api/periods.json /api/history; do
     curl -s -o /dev/null --max-time 5 "http://127.0.0.1:$port$path" || true
   done
   sleep 1
 done) &
pids+=("$!")

data=$scratch/station/year.dat
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$wx/status"; }
lines() { if [ -f "$data" ]; then wc -l <"$data"; else echo 0; fi; }
next=1000
start=$SECONDS
while [ "$next" -le "$periods" ]; do
  kill -0 "$wx" 2>/dev/null || { echo "wx42 ended: $(cat "$scratch/err")" >&2; exit 1; }
  if [ "$(lines)" -ge "$next" ]; then
    printf 'after %7d lines: VmRSS %6d KiB (%d s)\n' "$(lines)" "$(rss)" $((SECONDS - start))
    next=$((next == 1000 ? 10000 : next + 10000))
    [ "$next" -le "$periods" ] || break
  fi
  sleep 0.2
done
printf 'at the end, %d lines: VmRSS %d KiB, VmHWM %d KiB\n' "$(lines)" "$(rss)" "$(awk '/^VmHWM/ { print $2 }' "/proc/$wx/status")"
kill -TERM "$wx"
wait "$wx" || true
grep 'archive' "$scratch/log" || true
# At this pace two periods may end in the same second of the clock: the
# archive keeps one row per station and second.
printf 'data file: %d lines at %d different times\n' "$(lines)" "$(cut -c1-20 "$data" | sort -u | wc -l)"
printf 'archive: %d bytes for %d periods\n' "$(stat -c %s "$scratch/station/archive.sqlite")" \
  "$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('select count(*) from period').fetchone()[0])" "$scratch/station/archive.sqlite")"

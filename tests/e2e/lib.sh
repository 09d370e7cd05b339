# Shared by the brismon end-to-end scripts, wx42_reception.sh and
# wx42_recording.sh: a scratch directory, stationsim behind a link that stands
# for COM1, and the cleanup of everything they start. Screens and data lines are
# read through readers.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/readers.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/wx-e2e.XXXXXX")
pids=()

cleanup() {
  local p
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.txt "$work"/*.err; do
    [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; cat "$f" >&2; }
  done
  exit 1
}

# start_station [stationsim options...]: runs stationsim with its device at $work/com1.
start_station() {
  "$STATIONSIM" --link "$work/com1" "$@" >"$work/station.out" 2>"$work/station.err" &
  station_pid=$!
  pids+=("$station_pid")
  local i
  for i in $(seq 100); do
    [ -e "$work/com1" ] && return 0
    sleep 0.05
  done
  fail "stationsim did not put its link up"
}

# run_brismon SECONDS: runs brismon on the station, then ends it as Ctrl-C
# would; the screen is in $work/m.txt.
run_brismon() {
  "$BRISMON" --display headless --com1 "$work/com1" --snapshot "$work/m.txt" </dev/null 2>"$work/brismon.err" &
  local pid=$!
  pids+=("$pid")
  sleep "$1"
  kill -0 "$pid" 2>/dev/null || fail "brismon ended on its own"
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "brismon ended with status $status"
  [ -f "$work/m.txt" ] || fail "no snapshot"
}

#!/usr/bin/env bash
# Faults on the line: with lost bytes a line shows fewer codes, never more,
# since lines break at the pauses between value sets; a hang-up in the middle
# re-opens the port and reading goes on on the device that took its place.
BRISMON=$1 STATIONSIM=$2
. "$(dirname "$0")/lib.sh"

start_station --seed 5 --lose 0.08
run_brismon 5
brismon_codes "$work/m.txt" >"$work/codes" || fail "lost bytes: a row that is not codes"
short=0 lines=0
while read -r -a codes; do
  n=${#codes[@]}
  [ "$n" -ge 1 ] && [ "$n" -le 14 ] || fail "lost bytes: '${codes[*]}'"
  [ "$n" -lt 14 ] && short=$((short + 1))
  lines=$((lines + 1))
done <"$work/codes"
[ "$short" -ge 1 ] || fail "lost bytes: no short line among $lines"
[ "$lines" -ge 7 ] || fail "lost bytes: only $lines lines"
kill -TERM "$station_pid"
wait "$station_pid" || true
rm -f "$work/m.txt"

start_station --seed 6 --hangup-after 4
run_brismon 6
grep -q "hung up" "$work/station.err" || fail "stationsim did not hang up"
brismon_codes "$work/m.txt" >"$work/codes" || fail "hang-up: a row that is not codes"
whole=0
while read -r -a codes; do
  [ "${#codes[@]}" -eq 14 ] || fail "hang-up: not a whole value set: '${codes[*]}'"
  whole=$((whole + 1))
done <"$work/codes"
# Four value sets before the hang-up, one lost in it, the rest from the new device.
[ "$whole" -ge 6 ] || fail "hang-up: only $whole whole value sets"
echo ok

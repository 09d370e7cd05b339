#!/usr/bin/env bash
# The byte values 0 and 255 (which the terminal driver doubles) reach the
# screen as themselves.
BRISMON=$1 STATIONSIM=$2
. "$(dirname "$0")/lib.sh"

for value in 0 255; do
  start_station --bytes-all "$value"
  run_brismon 3
  brismon_codes "$work/m.txt" >"$work/codes" || fail "value $value: a row that is not codes"
  expected=$value
  for _ in $(seq 13); do expected+=" $value"; done
  n=0
  while IFS= read -r line; do
    [ "$line" = "$expected" ] || fail "value $value: '$line'"
    n=$((n + 1))
  done <"$work/codes"
  [ "$n" -ge 3 ] || fail "value $value: only $n lines"
  kill -TERM "$station_pid"
  wait "$station_pid" || true
  rm -f "$work/m.txt"
done
echo ok

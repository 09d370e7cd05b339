#!/usr/bin/env bash
# brismon against the simulated station: one line per value set, fourteen
# codes of five characters each, the station's fixed positions in place.
BRISMON=$1 STATIONSIM=$2
. "$(dirname "$0")/lib.sh"

start_station --seed 3
run_brismon 4.5
brismon_codes "$work/m.txt" >"$work/codes" || fail "a row that is not codes"

whole=0
while read -r -a codes; do
  [ "${#codes[@]}" -eq 14 ] || fail "not a whole value set: '${codes[*]}'"
  # Positions 10 and 14 are fixed by the station: 85 and 255.
  [ "${codes[9]}" = 85 ] && [ "${codes[13]}" = 255 ] || fail "value set out of step: '${codes[*]}'"
  whole=$((whole + 1))
done <"$work/codes"
[ "$whole" -ge 6 ] || fail "only $whole whole value sets in 4.5 s"
echo "ok: $whole whole value sets"

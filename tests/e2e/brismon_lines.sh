#!/usr/bin/env bash
# brismon against the simulated station: one line per value set, fourteen
# codes of five characters each, the station's fixed positions in place.
BRISMON=$1 STATIONSIM=$2
. "$(dirname "$0")/lib.sh"

start_station --seed 3
run_brismon 4.5

whole=0
while IFS= read -r line; do
  [ "$(count_codes "$line")" -eq 14 ] || fail "not a whole value set: '$line'"
  # Positions 10 and 14 are fixed by the station: 85 and 255.
  [ "${line:45:5}" = "   85" ] && [ "${line:65:5}" = "  255" ] || fail "value set out of step: '$line'"
  whole=$((whole + 1))
done < <(middle_lines)
[ "$whole" -ge 6 ] || fail "only $whole whole value sets in 4.5 s"
echo "ok: $whole whole value sets"

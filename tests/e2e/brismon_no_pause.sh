#!/usr/bin/env bash
# A line that never pauses: brismon shows its bytes from the first one after
# it opens the port, within half a second of starting, and loses none; it
# does not wait for the line to fall quiet as a reader of value sets does.
BRISMON=$1 STATIONSIM=$2
. "$(dirname "$0")/lib.sh"

start_station --seed 7 --no-pause
sleep 0.3  # brismon starts on a busy line
run_brismon 0.5

# Every code on the screen, in the order shown.
awk '{ for (i = 1; i <= NF; ++i) print $i }' "$work/m.txt" >"$work/codes"
shown=$(wc -l <"$work/codes")
[ "$shown" -ge 1 ] || fail "no byte shown within 0.5 s"
# Positions 10 and 14 of every value set are 85 and 255: with no byte lost,
# some start puts all of them in place.
awk '{ code[NR] = $1 }
     END {
       for (s = 1; s <= 14; ++s) {
         ok = 1
         for (i = 1; i <= NR && ok; ++i) {
           p = (i - s + 14 * 100) % 14
           if ((p == 9 && code[i] != 85) || (p == 13 && code[i] != 255)) ok = 0
         }
         if (ok) exit 0
       }
       exit 1
     }' "$work/codes" || fail "the bytes shown are out of step: $(tr '\n' ' ' <"$work/codes")"
echo "ok: $shown bytes shown"

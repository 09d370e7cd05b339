#!/usr/bin/env bash
# A bad radio link: bytes lost (0.2 %), bytes corrupted (0.2 %) and bursts of
# noise before value sets (2 %), two-minute periods, 480 times as fast. The
# rejected value sets are counted and shown with their share, acquisition never
# sticks, the means stay those of the station, and every period has its line.
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=480
periods=30
start_station --rate $rate --seed 21 --lose 0.002 --corrupt 0.002 --noise 0.02
start_wx42 --clock-rate $rate
answers 2 faults.dat
# Two-minute periods pass in a quarter second each: 30 in about 10 s.
watch_lines "$ram" $periods 240

# Per period: rejected <= read, and the share is rejected * 100 / read, where
# read is the period's 240 value sets plus the re-reads that carried it past
# 240 (and the start-up value set in the first period).
awk -F'|' '
  {
    seen++
    f = $3 + 0; share = $4 + 0; total += f
    if ($7 ~ /Fehlertoleranz/) { print "tolerance alarm in period " $1; bad = 1 }
    ok = 0
    for (read = 240; read <= 244; ++read) { d = f * 100 / read - share; if (d < 0.006 && d > -0.006) ok = 1 }
    if (!ok) { printf "period %d: %d rejected shown as %s %%\n", $1, f, $4; bad = 1 }
    if (f > 0) ++withRejections
  }
  END {
    if (withRejections < seen / 3) { printf "only %d of %d periods show rejections\n", withRejections, seen; bad = 1 }
    if (!bad) printf "%d periods seen, %d rejected value sets in them, %d periods with rejections\n", seen, total, withRejections
    exit bad
  }' "$work/periods" || fail "rejection counts"
take_screen
poor=$(screen_values "$work/screen.txt" poor)
[ "$poor" = 0 ] || fail "poor-reception periods at these fault rates: $poor"

data=$run_dir/faults.dat
stop_and_check "$data"
last=$(tail -n 1 "$work/periods" | cut -d'|' -f1)
[ "$(lines "$data")" -ge "$last" ] || fail "$(lines "$data") lines, the screen showed period $last"
log "$(lines "$data") periods recorded, means plausible"

#!/usr/bin/env bash
# Several short periods (0.05 minutes: six value sets), 40 times as fast, with
# corrupted bytes: value sets are acquired, the rejected ones counted, and "s"
# ends the run with every period on disk.
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=40
periods=40
start_station --rate $rate --seed 8 --corrupt 0.005
start_wx42 --clock-rate $rate
answers 0.05 short.dat
# Six value sets a period: 75 ms each.
watch_lines "$ram" $periods 60

take_screen
minutes=$(screen_cells "$work/screen.txt" minutes)
[ "$(screen_values "$work/screen.txt" minutes)" = 0.05 ] || fail "averaging time shown as [$minutes]"
awk -F'|' '
  { total += $3 }
  END {
    if (total == 0) { print "no rejection counted in " NR " periods with 0.5 % of the bytes corrupted"; bad = 1 }
    if (!bad) printf "%d periods seen, %d value sets rejected\n", NR, total
    exit bad
  }' "$work/periods" || fail "rejection counts"

data=$run_dir/short.dat
stop_and_check "$data"
log "$(lines "$data") periods of six value sets on disk"

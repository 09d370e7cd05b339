#!/usr/bin/env bash
# A station that falls silent for minutes and comes back: every 300 value sets
# it sends nothing for three minutes (station time, 40 times as fast). wx42
# waits through the silence, takes the next value set as it comes, and records
# the period that spans the silence as a longer one, with nothing rejected.
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=40
start_station --rate $rate --seed 13 --silence 180@300
start_wx42 --clock-rate $rate
answers 1 silence.dat
# One-minute periods of 120 value sets: six of them span two silences.
watch_lines "$ram" 6 90
data=$run_dir/silence.dat
stop_and_check "$data"
awk -F'|' '$3 != 0 { print "period " $1 ": " $3 " rejected"; bad = 1 } END { exit bad }' "$work/periods" ||
  fail "rejections around a silence"

# Clock seconds per period: about 60, and at least 180 more where a silence fell.
awk '
  function secs(t) { return substr(t, 1, 2) * 3600 + substr(t, 4, 2) * 60 + substr(t, 7, 2) }
  NR > 1 {
    d = (secs($2) - last + 86400) % 86400
    if (d < 50) { print "period " NR " lasted " d " s"; bad = 1 }
    if (d >= 230) ++silent
    lengths = lengths " " d
  }
  { last = secs($2) }
  END {
    if (silent < 1) { print "no period spans a silence:" lengths; bad = 1 }
    if (!bad) print "period lengths in clock seconds:" lengths
    exit bad
  }' "$work/fields" || fail "period lengths"
log "$(lines "$data") periods recorded across the silences"

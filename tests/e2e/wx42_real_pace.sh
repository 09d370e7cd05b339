#!/usr/bin/env bash
# At the station's own pace (bytes 4.2 ms apart, value sets every 0.5 s) the
# port may be opened while a value set is on the line. Its remaining bytes are
# then taken as positions 1, 2, ..., every later set is read out of step in
# the same way, and the reception test passes, since it only compares
# consecutive sets. Eight starts at random moments: each run's first period must
# carry the station's values (opening waits for the pause between sets).
source "$(dirname "$0")/wx42_lib.sh" "$@"

start_station --seed 4
for i in $(seq 8); do
  sleep "0.$((RANDOM % 1000))"
  start_wx42
  answers 0.05 "start$i.dat"
  wait_lines "$ram" 1 30
  kill -TERM "$wx_pid"
  wait_exit 20
  data_fields "$ram" >"$work/fields" || fail "start $i: a broken line"
  plausible_means "$work/fields" || fail "start $i read the value sets out of step: $(head -n 1 "$ram")"
done
log "eight starts, each in step"

#!/usr/bin/env bash
# Ending wx42 by a signal in the middle of a run: SIGTERM, Ctrl-C (SIGINT), a
# hung-up terminal and the other signals whose default would kill it on the
# spot. It ends cleanly, and every line it wrote, which with the RAM drive on
# was only on the RAM drive, is in the data file on disk. SIGPIPE does not end
# it at all.
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=40
start_station --rate $rate --seed 11
for sig in TERM INT HUP QUIT USR1 USR2 ALRM PIPE; do
  data=$run_dir/$sig.dat
  start_wx42 --clock-rate $rate
  answers 0.25 "$sig.dat"
  wait_lines "$ram" 4 60
  [ ! -s "$data" ] || fail "lines in the data file before any copy"
  kill -s "$sig" "$wx_pid"
  if [ "$sig" = PIPE ]; then
    # Still recording: two more lines, then the usual end.
    wait_lines "$ram" 6 60
    kill -s TERM "$wx_pid"
  fi
  wait_exit 20
  [ "$wx_status" = 0 ] || fail "SIG$sig: exit status $wx_status"
  [ ! -s "$work/wx42.err" ] || fail "SIG$sig: a message on standard error"
  [ -f "$data" ] || fail "SIG$sig: no data file"
  cmp -s "$ram" "$data" || fail "SIG$sig: the data file differs from the RAM drive"
  n=$(lines "$data")
  [ "$n" -ge 4 ] || fail "SIG$sig: $n lines in the data file"
  data_fields "$data" >/dev/null || fail "SIG$sig: a broken line"
  log "SIG$sig: status 0, $n lines on disk, the same as on the RAM drive"
done

#!/usr/bin/env bash
# Files whose readers misbehave never hold up the recording: the event log,
# standard error (the log of a service), the snapshot and the file of period
# JSON as FIFOs whose reader has stalled; a FIFO log without a reader; a log
# moved away or removed under the run (rotation). In each case the lines keep
# coming, a stop signal ends wx42 within 2 s with the last copy made, and the
# log's lines that were lost are counted in it. Test runs on generated data:
# the station does not matter here.
source "$(dirname "$0")/wx42_lib.sh" "$@"

# stalled_fifo PATH: a FIFO whose reader is there but reads nothing, filled
# up, so that the next write to it waits.
stalled=
stalled_fifo() {
  mkfifo "$1"
  exec {stalled}<>"$1"
  python3 - "$1" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
for size in (4096, 1):
    try:
        while True:
            os.write(fd, b"x" * size)
    except BlockingIOError:
        pass
PY
}
unstall() {
  [ -z "$stalled" ] || exec {stalled}<&-
  stalled=
}

# recording CASE DATA_FILE: the run goes on, line after line.
recording() {
  wait_lines "$ram" 5 30
  local n
  n=$(lines "$ram")
  wait_lines "$ram" $((n + 10)) 30
}

# stop_within_2s CASE DATA_FILE STATUS: SIGTERM ends wx42 within 2 s with
# STATUS, and the data file holds every line of the RAM drive.
stop_within_2s() {
  local t0 elapsed
  t0=$EPOCHREALTIME
  kill -TERM "$wx_pid"
  wait_exit 10
  elapsed=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  awk -v e="$elapsed" 'BEGIN { exit !(e < 2) }' || fail "$1: ended $elapsed s after SIGTERM"
  [ "$wx_status" = "$3" ] || fail "$1: status $wx_status: $(cat "$work/wx42.err")"
  cmp -s "$ram" "$run_dir/$2" || fail "$1: the data file differs from the RAM drive"
  log "$1: status $wx_status $elapsed s after SIGTERM, $(lines "$run_dir/$2") lines on disk"
}

# A stalled reader of each file a user may name: OPTION, and the status the
# end has (the last snapshot that could not be written is a failure).
case_stalled() {
  local what=$1 fifo=$work/stalled.fifo status=0
  shift
  rm -f "$fifo"
  stalled_fifo "$fifo"
  case $what in
    log) start_wx42 --test-rate 400 --log "$fifo" ;;
    "standard error") WX42_LOG=stderr WX42_ERR=$fifo start_wx42 --test-rate 400 ;;
    snapshot) start_wx42 --test-rate 400 --snapshot "$fifo"; status=1 ;;
    "period JSON") start_wx42 --test-rate 400 --period-json "$fifo" ;;
  esac
  test_run_answers 0.05 stalled.dat
  recording "$what"
  stop_within_2s "stalled $what" stalled.dat "$status"
  if [ "$what" = snapshot ]; then
    grep -q "^wx42: $fifo: the last snapshot could not be written in time$" "$work/wx42.err" ||
      fail "stalled snapshot: $(cat "$work/wx42.err")"
  fi
  unstall
  rm -f "$run_dir/stalled.dat"
}

# A FIFO log without a reader is taken; a reader that comes later gets the
# events from then on, after a line that counts those it missed.
case_fifo_without_reader() {
  local fifo=$work/log.fifo
  rm -f "$fifo"
  mkfifo "$fifo"
  start_wx42 --test-rate 400 --log "$fifo"
  test_run_answers 0.05 f.dat
  recording "FIFO log without a reader"
  cat "$fifo" >"$work/read.log" &
  started $!
  sleep 0.5
  send z
  wait_until 20 "the copy in the log" grep -q " copied [0-9]* lines to f.dat$" "$work/read.log"
  stop_within_2s "FIFO log without a reader" f.dat 0
  grep -Eq "^[^ ]+ log: [0-9]+ lines lost before this one: the log did not take them$" "$work/read.log" ||
    fail "FIFO log without a reader: the lost lines are not counted: $(cat "$work/read.log")"
  grep -q " end: SIGTERM, status 0; " "$work/read.log" || fail "FIFO log without a reader: no end"
  log "FIFO log without a reader: \"$(head -n 1 "$work/read.log")\""
}

# Rotation: the log moved away (as logrotate does) and removed; each time the
# next event opens it anew at its path, no signal needed.
case_rotation() {
  start_wx42 --test-rate 400
  test_run_answers 0.05 r.dat
  recording rotation
  mv "$wxlog" "$wxlog.1"
  send z
  wait_until 20 "the log opened anew" grep -q " copied [0-9]* lines to r.dat$" "$wxlog"
  rm "$wxlog"
  send z
  wait_until 20 "the removed log made anew" grep -q " copied [0-9]* lines to r.dat$" "$wxlog"
  stop_within_2s rotation r.dat 0
  grep -q " run started: " "$wxlog.1" || fail "rotation: the first part is not in the rotated log"
  grep -q " end: SIGTERM, status 0; " "$wxlog" || fail "rotation: the end is not in the new log: $(cat "$wxlog")"
}

case_stalled log
case_stalled "standard error"
case_stalled snapshot
case_stalled "period JSON"
case_fifo_without_reader
case_rotation

#!/usr/bin/env bash
# The event log a service keeps (--log): against the simulated station, the
# start, the reception test, the run, hourly summaries, a copy and the end,
# each line beginning with the local time in ISO 8601 with its offset; a
# station that never agrees makes wx42 give up, and the log says why as
# standard error does.
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=480
start_station --rate $rate --seed 21
start_wx42 --clock-rate $rate
answers 2 l.dat   # two-minute periods: an hour of station time is 7.5 s

# logged TEXT: a line of the log ends with TEXT (a fixed string).
logged() { grep -a -q -- "$1" <(sed 's/^[^ ]* //' "$wxlog") ; }
expect_logged() { wait_until "$1" "\"$2\" in the log" logged "$2"; }

expect_logged 20 "reception test on COM1 ($link)"
expect_logged 20 "port open, reception test passed after "
logged "run started: periods of 2 minutes, data file l.dat, RAM-drive file $ram (copied to the data file every 360 periods, 12 h)" ||
  fail "no start of the run in the log: $(cat "$wxlog")"
watch_lines "$ram" 8 60
send z
expect_logged 20 "copied "
# Two hours of station time: a summary each.
two_summaries() { [ "$(grep -c ' periods: ' "$wxlog")" -ge 2 ]; }
wait_until 40 "two summaries" two_summaries
log "$(grep -c ' periods: ' "$wxlog") summaries"
kill -TERM "$wx_pid"
wait_exit 20
[ "$wx_status" = 0 ] || fail "SIGTERM: status $wx_status"
[ ! -s "$work/wx42.err" ] || fail "SIGTERM: standard error: $(cat "$work/wx42.err")"
cmp -s "$ram" "$run_dir/l.dat" || fail "SIGTERM: the data file differs from the RAM drive"
n=$(lines "$run_dir/l.dat")
logged "end: SIGTERM, status 0; $n lines of the run in l.dat" || fail "the end is not logged: $(tail -n 3 "$wxlog")"

# Every line: local time with its offset, then the event.
bad=$(grep -avcE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2} [a-z0-9]' "$wxlog")
[ "$bad" = 0 ] || fail "$bad log lines without their time: $(grep -avE '^[0-9]{4}-' "$wxlog" | head -n 3)"
head -n 1 "$wxlog" | grep -q " start: wx42 [0-9.]*, options: .*--clock-rate $rate, station directory: $run_dir$" ||
  fail "the start line: $(head -n 1 "$wxlog")"
log "$(lines "$wxlog") log lines, the last: $(tail -n 1 "$wxlog")"
stop_station

# A station that never agrees: given up at value set 30, said on standard error
# and in the log. The key typed after the answers waits for the siren.
rm -f "$wxlog"
start_station --seed 7 --corrupt 1 --rate 3
start_wx42
answers 2 g.dat
send x
wait_exit 60
[ "$wx_status" = 1 ] || fail "given up: status $wx_status"
reason="no two agreeing value sets from the station in 30 tries; check the receiver and the link"
[ "$(cat "$work/wx42.err")" = "wx42: $reason" ] || fail "given up: standard error: $(cat "$work/wx42.err")"
logged "error: $reason" || fail "given up: the reason is not logged: $(cat "$wxlog")"
logged "end: given up, status 1; 0 lines of the run in g.dat" || fail "given up: the end: $(tail -n 2 "$wxlog")"
[ ! -e "$run_dir/g.dat" ] || fail "given up: an empty data file was left"
log "given up: \"$(tail -n 1 "$wxlog")\""

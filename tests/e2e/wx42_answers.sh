#!/usr/bin/env bash
# wx42 started as a service starts it: the set-up answers from a file (settings
# or answers), standard input at its end, nobody to press a key. It records
# and ends cleanly on SIGTERM; with a station it cannot get in step with, it
# gives up at value set thirty after ten seconds of siren, with a failure
# status and the reason; an answer the dialog refuses, or a file that ends too
# early, ends it at once with the file, the line and the question named.
. "$(dirname "$0")/wx42_lib.sh" "$@"

# start_unattended ANSWERS [wx42 options...]: wx42 headless in $run_dir with its
# answers from the file ANSWERS (named relative to $run_dir) and standard input
# from /dev/null; the RAM drive at $ram, the screen at $snapshot, the event log
# at $wxlog (begun anew).
start_unattended() {
  rm -f "$snapshot" "$ram" "$ram.datafile" "$wxlog"
  (cd "$run_dir" || exit
   exec "$WX42" --display headless --answers "$1" --com1 "$link" --ramdrive "$ram" --snapshot "$snapshot" \
     --log "$wxlog" "${@:2}" </dev/null >"$work/wx42.out" 2>"$work/wx42.err") &
  wx_pid=$!
  started "$wx_pid"
}

# answers_file NAME MINUTES DATA_FILE: the twelve answers of a run on COM1 with
# the example station, written with CR LF as an editor on another system would.
answers_file() {
  # test run, COM, configuration; minutes; balance, wind speed, anemometer,
  # wind direction, height; data file; RAM drive; telemetry or cable
  printf '%s\r\n' "" "1" "" "$2" "" "" "" "" "" "$3" "" "" >"$run_dir/$1"
}

# ---------------------------------------------------------------- recording

log "records from the answers file alone and ends cleanly on SIGTERM"
answers_file answers.txt 0.05 e2e.dat
start_station --seed 4
start_unattended answers.txt
wait_lines "$ram" 3 60
seen=$(lines "$ram")
kill -TERM "$wx_pid"
wait_exit 10
[ "$wx_status" = 0 ] || fail "SIGTERM ended it with status $wx_status"
data=$run_dir/e2e.dat
[ "$(lines "$data")" -ge "$seen" ] || fail "the data file has $(lines "$data") lines, $seen were recorded"
cmp -s "$ram" "$data" || fail "the data file differs from the RAM drive"
data_fields "$data" >"$work/fields" || fail "a broken line"
plausible_means "$work/fields" || fail "implausible means"
grep -q "end of input" "$work/wx42.err" && fail "the end of standard input ended the run"
# The log tells the run's events and its end, as a service's journal would keep them.
for event in "start: wx42 " "reception test on COM1 ($link)" "port open, reception test passed after " \
  "run started: periods of 0.05 minutes, data file e2e.dat, RAM-drive file $ram" "periods: " \
  "end: SIGTERM, status 0; $(lines "$data") lines of the run in e2e.dat"; do
  grep -qF -- " $event" "$wxlog" || fail "not in the log: \"$event\": $(cat "$wxlog")"
done
stop_station

log "records from a settings file alone, its options included, and ends cleanly on SIGTERM"
printf '%s\n' "# the test's station: short periods, and every option from here" \
  "period_minutes = 0.05   # three seconds" 'data_file = "s.dat"' "com1 = $link" "ramdrive = $ram" \
  "snapshot = $snapshot" "log = $wxlog" >"$run_dir/garden.conf"
rm -f "$snapshot" "$ram" "$ram.datafile" "$wxlog"
start_station --seed 4
(cd "$run_dir" && exec "$WX42" --display headless --settings garden.conf </dev/null >"$work/wx42.out" 2>"$work/wx42.err") &
wx_pid=$!
started "$wx_pid"
wait_lines "$ram" 3 60
kill -TERM "$wx_pid"
wait_exit 10
[ "$wx_status" = 0 ] || fail "settings: SIGTERM ended it with status $wx_status: $(cat "$work/wx42.err")"
cmp -s "$ram" "$run_dir/s.dat" || fail "settings: the data file differs from the RAM drive"
grep -qF " run started: periods of 0.05 minutes, data file s.dat, RAM-drive file $ram" "$wxlog" ||
  fail "settings: not in the log: $(cat "$wxlog")"
stop_station

log "a settings file with a slip stops the start at once with status 2, naming the line"
printf '%s\n' "period_minutes = 4" "hieght_m = 300" >"$run_dir/garden.conf"
(cd "$run_dir" && exec "$WX42" --display headless --settings garden.conf </dev/null >"$work/wx42.out" 2>"$work/wx42.err") &
wx_pid=$!
wait_exit 10
[ "$wx_status" = 2 ] || fail "settings with a slip: status $wx_status"
grep -q '^wx42: garden.conf: line 2: unknown key "hieght_m"; the keys are test_run, ' "$work/wx42.err" ||
  fail "settings with a slip: standard error says: $(cat "$work/wx42.err")"

log "a data file named as the settings file is refused, naming the line, though the file was read before the station directory was entered"
printf '%s\n' "test_run = j" "period_minutes = 0.05" 'data_file = "garden.conf"' >"$run_dir/garden.conf"
cp "$run_dir/garden.conf" "$work/garden.before"
(cd "$work" && exec "$WX42" --display headless --station-dir station --settings station/garden.conf </dev/null \
  >"$work/wx42.out" 2>"$work/wx42.err") &
wx_pid=$!
wait_exit 20
[ "$wx_status" = 1 ] || fail "settings file as data file: status $wx_status: $(cat "$work/wx42.err")"
expected='wx42: station/garden.conf: line 3: "Datei Speicherung (JJMMTTSS.dat)n=nein:" refused "garden.conf": garden.conf is the settings file (--settings), not a data file'
# Without --log the log's lines come first on standard error.
[ "$(tail -n 1 "$work/wx42.err")" = "$expected" ] || fail "settings file as data file: $(cat "$work/wx42.err")"
cmp -s "$run_dir/garden.conf" "$work/garden.before" && [ ! -e "$run_dir/garden-1.conf" ] ||
  fail "settings file as data file: the settings file was changed or moved"

# ---------------------------------------------------------------- bad reception

log "gives up at value set 30 after ten seconds of siren"
answers_file bad_reception.txt 0.05 rx.dat
start_station --seed 7 --corrupt 0.9 --rate 3
start_unattended bad_reception.txt
# The moment of value set 30 is when wx42 stops reading: its count of bytes read
# then stands still while the siren sounds.
last_read=$SECONDS read_bytes= read_before=$SECONDS
while wx42_running; do
  r=$(awk '$1 == "rchar:" { print $2 }' "/proc/$wx_pid/io" 2>/dev/null)
  if [ "$r" != "$read_bytes" ]; then read_bytes=$r; read_before=$last_read; last_read=$SECONDS; fi
  [ $((SECONDS - last_read)) -le 20 ] || fail "still running $((SECONDS - last_read)) s after its last read"
  sleep 0.1
done
wait_exit 1
after=$((SECONDS - last_read))
# The end reads files of its own (closing the archive reads its journal back):
# reads in the last second are those, and the link's last read came before.
[ "$after" -gt 1 ] || after=$((SECONDS - read_before))
[ "$wx_status" = 1 ] || fail "bad reception: status $wx_status"
# Whole seconds on both ends: ten seconds of siren read as 9 to 11.
if [ -n "$read_bytes" ]; then
  log "ended $after s after its last read"
  [ "$after" -ge 9 ] || fail "ended $after s after its last read: the siren did not sound for ten seconds"
  [ "$after" -le 15 ] || fail "ended $after s after its last read"
fi
[ "$(cat "$work/wx42.err")" = "wx42: no two agreeing value sets from the station in 30 tries; check the receiver and the link" ] ||
  fail "bad reception: standard error says: $(cat "$work/wx42.err")"
grep -q "Schlechter Empfang, Abbruch bel. Taste" "$snapshot" || fail "bad reception: no message on the screen"
grep -q " error: no two agreeing value sets from the station in 30 tries; check the receiver and the link$" "$wxlog" &&
  grep -q " end: given up, status 1; 0 lines of the run in rx.dat$" "$wxlog" ||
  fail "bad reception: not in the log: $(tail -n 3 "$wxlog")"
[ ! -e "$run_dir/rx.dat" ] || fail "bad reception: a data file was written"
stop_station

# ---------------------------------------------------------------- bad answers files

# Both end in the dialog, before the port is opened: no station needed.
check_refused() {
  local what=$1 expected=$2
  start_unattended answers.txt
  wait_exit 10
  [ "$wx_status" = 1 ] || fail "$what: status $wx_status"
  [ "$(cat "$work/wx42.err")" = "$expected" ] || fail "$what: standard error says: $(cat "$work/wx42.err")"
}

log "a refused answer names the file, the line and the question"
printf '%s\n' "" "1" "" "vier" "" "" "" "" "" "" "" "" >"$run_dir/answers.txt"
check_refused "refused answer" 'wx42: answers.txt: line 4: "Mittelzeit in Minuten    (4 Minuten)  :" refused "vier"'
grep -q "Korrigieren Sie die Eingabe" "$snapshot" || fail "refused answer: the refusal is not on the screen"

log "a yes/no question takes y for yes, and refuses anything that is not yes or no at its own line"
printf '%s\n' "" "1" "" "0.05" "y" "x" "" "" "" "" "" "" >"$run_dir/answers.txt"
check_refused "yes/no" 'wx42: answers.txt: line 6: "Windgeschwindigkeit messen?  j/n (j)  :" refused "x": a yes/no question takes yes or no (also j, n, ja, nein, y; in any case) or an empty line'

log "a file that ends early names the question it has no answer for"
printf '%s\n' "" "1" "" "0.05" "" "n" "" >"$run_dir/answers.txt"
check_refused "short file" 'wx42: answers.txt: ends before the question "Höhe über NN zur Druckreduktion (460m):"'

log "an answers file of 200 MB is refused as too large"
rm -f "$run_dir/answers.txt"
truncate -s 200M "$run_dir/answers.txt"
check_refused "huge file" 'wx42: answers.txt: too large for an answers file (more than 1 MB)'
rm -f "$run_dir/answers.txt"

log ok

#!/usr/bin/env bash
# Restart ("n", then Enter) in the middle of a run with the RAM drive on, twice.
# The RAM-drive file (--ramdrive) is the same for every run and the new run's
# first line empties it, so the restart copies it to the old run's data file
# first: no line of either run is lost. Runs: a.dat, b.dat, then a.dat again,
# which finds the first run's a.dat and moves it aside to a-1.dat instead of
# emptying it.
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=40
start_station --rate $rate --seed 9
start_wx42 --clock-rate $rate

# restart_after DATA_FILE LINES: lets the run write LINES lines, presses "n",
# and checks that the restart copied every line of the run to DATA_FILE before
# the restart prompt. Leaves wx42 at the prompt.
restart_after() {
  local data=$run_dir/$1 deadline
  watch_lines "$ram" "$2" 60
  # "n" read by the poll after a value set is dropped: press it again until the
  # restart has made its copy (the RAM drive then holds the old run and no more).
  deadline=$((SECONDS + 30))
  until [ -f "$data" ] && cmp -s "$ram" "$data"; do
    [ $SECONDS -lt $deadline ] || fail "no copy of the run in $1 after \"n\""
    wx42_running || fail "wx42 ended at \"n\""
    send n
    sleep 0.5
  done
  # At the prompt, nothing is written: the copy must stay the run's last state.
  sleep 1
  cmp -s "$ram" "$data" || fail "the RAM drive changed after the restart's copy"
  data_fields "$data" >/dev/null || fail "a broken line in $1"
  log "restart: $(lines "$data") lines of the run copied to $1"
}

# new_run_started OLD_FIRST_LINE: the RAM drive has been emptied and written anew.
new_run_started() { [ "$(lines "$ram")" -ge 1 ] && [ "$(head -n 1 "$ram")" != "$1" ]; }

answers 0.25 a.dat
restart_after a.dat 5
cp "$run_dir/a.dat" "$work/first_run"

# Enter for "NEUSTART ENTER", then the dialog again.
send '\n'
answers 0.25 b.dat
# The new run's first line empties the RAM drive: it starts again at line 1.
wait_until 60 "the second run's first line" new_run_started "$(head -n 1 "$work/first_run")"
cmp -s "$run_dir/a.dat" "$work/first_run" || fail "a.dat changed in the second run"
restart_after b.dat 7
cp "$run_dir/b.dat" "$work/second_run"

send '\n'
answers 0.25 a.dat
wait_until 60 "the third run's first line" new_run_started "$(head -n 1 "$work/second_run")"
cmp -s "$run_dir/a-1.dat" "$work/first_run" || fail "the first run's a.dat was not kept as a-1.dat"
grep -q " a.dat already held lines: they were moved to a-1.dat$" "$wxlog" ||
  fail "moving a.dat aside was not logged: $(cat "$wxlog")"
watch_lines "$ram" 4 60
press_until_end s 30
[ "$wx_status" = 0 ] || fail "\"s\" ended with status $wx_status"
cmp -s "$ram" "$run_dir/a.dat" || fail "a.dat is not the third run after \"s\""
cmp -s "$run_dir/b.dat" "$work/second_run" || fail "b.dat changed in the third run"
cmp -s "$run_dir/a-1.dat" "$work/first_run" || fail "a-1.dat changed in the third run"
data_fields "$run_dir/a.dat" >/dev/null || fail "a broken line in a.dat"
log "a-1.dat kept the first run ($(lines "$run_dir/a-1.dat") lines), b.dat the second ($(lines "$run_dir/b.dat")); a.dat holds the third ($(lines "$run_dir/a.dat") lines)"

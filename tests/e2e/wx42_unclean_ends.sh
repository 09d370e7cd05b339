#!/usr/bin/env bash
# Unclean ends of a recording with the RAM drive on, one case each from a
# table: a recorder killed outright and a new start, stop signals a terminal
# or a service manager may send, SIGPIPE, the RAM-drive file deleted under the
# run, a disk that is full at the automatic copy, a second start on the same
# data file. (The other stop signals are in wx42_signals.sh, a lost display in
# window_e2e.sh.) After each, every line the RAM drive ever held is in a data
# file, and every line keeps its layout. Test runs on generated data: the
# station does not matter here. The full disk needs root for a tmpfs of its
# own; without one that case is skipped, and once the others have passed the
# script exits 77, CTest's "skipped".
source "$(dirname "$0")/wx42_lib.sh" "$@"

# Every whole line the RAM drive has held so far, gathered as the runs go.
seen=$work/seen
note_lines() { [ -f "$ram" ] && whole_lines "$ram" >>"$seen"; return 0; }

# all_kept CASE: each line seen is in one of the data files, and every data
# file is whole lines of the layout.
all_kept() {
  local f missing
  note_lines
  cat "$run_dir"/*.dat >"$work/kept" 2>/dev/null
  for f in "$run_dir"/*.dat; do
    [ -s "$f" ] || continue
    data_fields "$f" 8 >/dev/null || fail "$1: a broken line in $(basename "$f")"
  done
  missing=$(sort -u "$seen" | grep -cvxFf "$work/kept")
  [ "$missing" = 0 ] || fail "$1: $missing lines lost"
  log "$1: all $(sort -u "$seen" | wc -l) lines kept in $(cd "$run_dir" && echo *.dat)"
}

fresh_case() {
  rm -f "$run_dir"/*.dat "$seen" "$ram" "$ram.datafile" "$wxlog"
  : >"$seen"
}

# run_until LINES DATA_FILE [options]: a test run of 6-set periods into
# DATA_FILE, until the RAM drive holds LINES lines.
run_until() {
  local n=$1 data=$2
  shift 2
  start_wx42 --test-rate 400 "$@"
  test_run_answers 0.05 "$data"
  wait_lines "$ram" "$n" 60
  note_lines
}

stop_clean() {
  press_until_end s 30
  [ "$wx_status" = 0 ] || fail "$1: \"s\" ended with status $wx_status: $(cat "$work/wx42.err")"
}

case_sigkill() {
  local other=$1
  run_until 5 k.dat
  kill -KILL "$wx_pid"
  wait_exit 10
  note_lines
  cp "$ram" "$work/dead"
  # The next start, in the same directory, finds the leftover before its own
  # first line.
  KEEP_RAM=1 start_wx42 --test-rate 400
  test_run_answers 0.05 "$other"
  wait_until 30 "the recovery" grep -q " recovered $(lines "$work/dead") lines of an earlier run into $run_dir/k.dat$" \
    "$wxlog"
  if [ "$other" = k.dat ]; then
    cmp -s "$work/dead" "$run_dir/k-1.dat" || fail "kill -9: the recovered lines are not in k-1.dat"
  else
    cmp -s "$work/dead" "$run_dir/k.dat" || fail "kill -9: the recovered lines are not in k.dat"
  fi
  wait_lines "$ram" 3 30
  stop_clean "kill -9"
  cmp -s "$ram" "$run_dir/$other" || fail "kill -9: the new run's data file differs from its RAM drive"
  all_kept "kill -9, then a start with $other"
}

# Stop signals end the program as SIGTERM does: status 0, the last copy made.
case_stop_signal() {
  run_until 5 s.dat
  kill -s "$1" "$wx_pid"
  wait_exit 20
  [ "$wx_status" = 0 ] || fail "SIG$1: exit status $wx_status"
  [ ! -s "$work/wx42.err" ] || fail "SIG$1: a message on standard error: $(cat "$work/wx42.err")"
  cmp -s "$ram" "$run_dir/s.dat" || fail "SIG$1: the data file differs from the RAM drive"
  all_kept "SIG$1"
}

case_sigpipe() {
  run_until 5 p.dat
  kill -s PIPE "$wx_pid"
  local n
  n=$(lines "$ram")
  wait_lines "$ram" $((n + 3)) 30
  stop_clean SIGPIPE
  cmp -s "$ram" "$run_dir/p.dat" || fail "SIGPIPE: the data file differs from the RAM drive"
  all_kept "SIGPIPE, then \"s\""
}

# The RAM-drive file is deleted under the run: the lines since the last copy
# and every later one go to the data file, which never loses a line.
case_ram_deleted() {
  run_until 20 d.dat
  rm -f "$ram"
  wait_lines "$run_dir/d.dat" 25 30
  grep -q " $ram has vanished: lines now go straight to d.dat$" "$wxlog" ||
    fail "RAM-drive file deleted: not logged: $(cat "$wxlog")"
  take_screen
  grep -q "has vanished: lines now go" "$work/screen.txt" || fail "RAM-drive file deleted: not shown on the screen"
  stop_clean "RAM-drive file deleted"
  [ ! -e "$ram" ] || fail "RAM-drive file deleted: made again"
  all_kept "RAM-drive file deleted"
}

# The data file's disk is full at the automatic copy (after 359 periods): the
# copy fails and is shown, the run goes on, and the copy after the next period
# works once there is room again.
case_full_disk() {
  # Room for the last copy beside the old file once the filler has gone, with
  # time to spare: at 400 value sets a second the file grows by about 5 KB a
  # second while the test catches up on a busy machine.
  if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=1m tmpfs "$run_dir/disk" 2>/dev/null; then
    skip_case "full disk" "no tmpfs of our own to fill"
    return 0
  fi
  mounted+=("$run_dir/disk")
  head -c 1020k /dev/zero >"$run_dir/disk/filler"
  run_until 365 disk/f.dat
  grep -q " copy failed, will retry: disk/f.dat: No space left on device$" "$wxlog" ||
    fail "full disk: the failed copy is not logged: $(cat "$wxlog")"
  take_screen
  grep -q "copy failed, will retry: disk/f.dat: No space left on device" "$work/screen.txt" ||
    fail "full disk: the failed copy is not shown"
  [ ! -s "$run_dir/disk/f.dat" ] || fail "full disk: a part of a copy was left"
  rm "$run_dir/disk/filler"
  wait_lines "$run_dir/disk/f.dat" 366 30
  stop_clean "full disk"
  cmp -s "$ram" "$run_dir/disk/f.dat" || fail "full disk: the data file differs from the RAM drive"
  cp "$run_dir/disk/f.dat" "$run_dir/f.dat"  # where all_kept looks
  all_kept "full disk at the automatic copy"
  umount "$run_dir/disk"
  mounted=()
}

# A second recorder on the same data file is refused at once, naming the file
# and who holds it; after the first has ended, a new start of the same name
# keeps the first run's lines.
case_second_start() {
  run_until 5 t.dat
  local status=0
  (cd "$run_dir" && printf 'j\n0.05\n\n\n\n\n\nt.dat\n\n\n' |
    timeout 20 "$WX42" --display headless --ramdrive "$work/ram2" --log "$work/second.log" --test-rate 400 \
      >/dev/null 2>"$work/second.err") ||
    status=$?
  [ "$status" = 1 ] || fail "second start: status $status"
  [ "$(cat "$work/second.err")" = "wx42: t.dat: in use by process $wx_pid" ] ||
    fail "second start: $(cat "$work/second.err")"
  [ ! -e "$work/ram2" ] || fail "second start: it made a RAM-drive file"
  wx42_running || fail "second start: the first recorder ended"
  stop_clean "second start, the first run"
  cp "$run_dir/t.dat" "$work/first_run"
  run_until 3 t.dat
  grep -q " t.dat already held lines: they were moved to t-1.dat$" "$wxlog" ||
    fail "second start: moving t.dat aside was not logged: $(cat "$wxlog")"
  cmp -s "$work/first_run" "$run_dir/t-1.dat" || fail "second start: the first run is not in t-1.dat"
  stop_clean "second start of the same name"
  all_kept "second start on the same data file"
}

mounted=()
mkdir -p "$run_dir/disk"
cases=(
  "case_sigkill other.dat"
  "case_sigkill k.dat"
  "case_stop_signal QUIT"
  "case_stop_signal USR1"
  "case_sigpipe"
  "case_ram_deleted"
  "case_full_disk"
  "case_second_start"
)
for c in "${cases[@]}"; do
  fresh_case
  $c
done
end_of_cases

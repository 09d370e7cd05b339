#!/usr/bin/env bash
# What a user types that the recording must take as meant: a clock started
# far ahead (--clock-start past 2262, up to the end of 9999, or refused with
# one line), and data-file names: one that names a file of the station or of
# the program is refused at its question, one in code page 437 (umlauts) is
# made in UTF-8. Test runs on generated data: the station does not matter here.
source "$(dirname "$0")/wx42_lib.sh" "$@"

# ---------------------------------------------------------------- far clocks

# A far start records the dates it says, in the composed name and in every
# line: past where nanoseconds since 1970 end (2262-04-11), and at the last
# minute of 9999, where a clock 1000 times as fast stops rather than roll into
# a year of five digits.
case_far_clock() {
  local start=$1 rate=$2 name=$3 date=$4
  start_wx42 --test-rate 400 --clock-start "$start" --clock-rate "$rate"
  test_run_answers 0.05 ""
  wait_lines "$ram" 5 30
  press_until_end s 30
  [ "$wx_status" = 0 ] || fail "clock from $start: status $wx_status: $(cat "$work/wx42.err")"
  [ -f "$run_dir/$name" ] || fail "clock from $start: no $name, but: $(cd "$run_dir" && echo *.dat)"
  data_fields "$run_dir/$name" 8 >/dev/null || fail "clock from $start: a broken line"
  local dates
  dates=$(cut -c1-10 "$run_dir/$name" | sort -u | tr '\n' ' ')
  [ "$dates" = "$date " ] || fail "clock from $start: lines dated $dates"
  log "clock from $start: $(lines "$run_dir/$name") lines in $name, dated $dates"
  rm -f "$run_dir/$name"
}

# Before 1970: refused with one line, before anything starts.
case_clock_before_1970() {
  local status=0
  "$WX42" --display headless --clock-start 1969-12-31T23:59:59 </dev/null >/dev/null 2>"$work/clock.err" || status=$?
  [ "$status" = 2 ] || fail "clock before 1970: status $status"
  grep -q "^wx42: option '--clock-start': '1969-12-31T23:59:59' is not a local time that exists from 1970-01-01T00:00:00 to 9999-12-31T23:59:59$" \
    "$work/clock.err" || fail "clock before 1970: $(cat "$work/clock.err")"
}

# ---------------------------------------------------------------- data-file names

# Typed: a name that is the run's configuration, the log (through another
# path) or a table is refused at its question and asked again; the files stay
# as they were, and the next answer is taken.
case_typed_names() {
  cp "$run_dir/t.cfg" "$work/t.cfg.before"
  cp "$run_dir/kty.tab" "$work/kty.tab.before"
  start_wx42 --test-rate 400
  test_run_answers 0.05 $'t.cfg\n../wx42.log\n./kty.tab\nx.dat'
  wait_lines "$ram" 3 30
  press_until_end s 30
  [ "$wx_status" = 0 ] || fail "typed names: status $wx_status: $(cat "$work/wx42.err")"
  cmp -s "$run_dir/t.cfg" "$work/t.cfg.before" && cmp -s "$run_dir/kty.tab" "$work/kty.tab.before" ||
    fail "typed names: a station file was changed"
  [ ! -e "$run_dir/t-1.cfg" ] && [ ! -e "$run_dir/kty-1.tab" ] || fail "typed names: a station file was moved aside"
  grep -q " run started: test run, periods of 0.05 minutes, data file x.dat," "$wxlog" ||
    fail "typed names: the run did not take x.dat: $(grep 'run started' "$wxlog")"
  cmp -s "$ram" "$run_dir/x.dat" || fail "typed names: x.dat does not hold the run"
  log "typed names: t.cfg, ../wx42.log and ./kty.tab refused, x.dat taken"
  rm -f "$run_dir/x.dat"
}

# From a file: the dialog ends naming the line and why; nothing is moved.
case_answers_file_name() {
  printf '%s\n' j 0.05 "" "" "" "" "" answers.txt "" "" >"$run_dir/answers.txt"
  cp "$run_dir/answers.txt" "$work/answers.before"
  start_wx42 --answers answers.txt
  wait_exit 20
  [ "$wx_status" = 1 ] || fail "answers file as data file: status $wx_status"
  expected='wx42: answers.txt: line 8: "Datei Speicherung (JJMMTTSS.dat)n=nein:" refused "answers.txt": answers.txt is the answers file (--answers), not a data file'
  [ "$(cat "$work/wx42.err")" = "$expected" ] || fail "answers file as data file: $(cat "$work/wx42.err")"
  cmp -s "$run_dir/answers.txt" "$work/answers.before" && [ ! -e "$run_dir/answers-1.txt" ] ||
    fail "answers file as data file: the answers file was changed or moved"
  log "answers file as data file: \"$(cat "$work/wx42.err")\""
  rm -f "$run_dir/answers.txt"
}

# Umlauts typed in code page 437 (ü 0x81, ß 0xE1) make a name in UTF-8, on
# disk and in the log.
case_umlauts() {
  start_wx42 --test-rate 400
  test_run_answers 0.05 $'gr\x81\xe1.dat'
  wait_lines "$ram" 3 30
  press_until_end s 30
  [ "$wx_status" = 0 ] || fail "umlauts: status $wx_status: $(cat "$work/wx42.err")"
  [ -f "$run_dir/grüß.dat" ] || fail "umlauts: no grüß.dat, but: $(cd "$run_dir" && ls *.dat | od -c | head -n 3)"
  grep -q " data file grüß.dat," "$wxlog" || fail "umlauts: the log: $(grep 'run started' "$wxlog")"
  log "umlauts: grüß.dat on disk and in the log"
}

cases=(
  "case_far_clock 2300-01-01T11:59:30 1 00010111.dat 01-01-2300"
  "case_far_clock 9999-12-31T23:59:00 1000 99123123.dat 12-31-9999"
  case_clock_before_1970
  case_typed_names
  case_answers_file_name
  case_umlauts
)
for c in "${cases[@]}"; do
  $c
done

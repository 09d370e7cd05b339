#!/usr/bin/env bash
# Where the lines cannot be written: a RAM drive or data file that is no file
# for lines (/dev/full, /dev/null), a data disk that fills up in the middle of
# a run (a file size limit), a data directory that does not exist or is not
# writable. Each time wx42 ends with one clear line and a non-zero status, as
# early as it can tell, and nothing it had recorded is lost. Test runs on
# generated data: the station does not matter here.
source "$(dirname "$0")/wx42_lib.sh" "$@"

# The end of a run that failed on a file: status 1, one line naming FILE.
ended_naming() {
  wait_exit 30
  [ "$wx_status" = 1 ] || fail "$1: exit status $wx_status"
  [ "$(lines "$work/wx42.err")" = 1 ] || fail "$1: not one line on standard error: $(cat "$work/wx42.err")"
  grep -q "^wx42: .*$2" "$work/wx42.err" || fail "$1: the message does not name $2: $(cat "$work/wx42.err")"
  log "$1: status 1, \"$(cat "$work/wx42.err")\""
}

# 1. A RAM drive that is a device takes no lines to copy: refused at the start,
# before a data file is made. (The later --ramdrive wins over the one
# start_wx42 gives.)
for device in /dev/full /dev/null; do
  start_wx42 --test-rate 200 --ramdrive $device
  test_run_answers 0.05 full.dat
  ended_naming "RAM drive $device" "$device: is not a regular file"
  [ ! -e "$run_dir/full.dat" ] || fail "RAM drive $device: a data file without a line"
done

# The data file itself is a full device, RAM drive off: its first line fails,
# and the device stays what it was.
start_wx42 --test-rate 200
test_run_answers 0.05 /dev/full N
ended_naming "full data file" "/dev/full: No space left on device"
[ -c /dev/full ] || fail "full data file: /dev/full is no longer a device"

# 2. The data disk fills up after some lines (RAM drive off, each line straight
# to the data file): a file size limit of 16 KiB, with SIGXFSZ ignored so the
# write fails as on a full disk. Every line written before stays whole, and
# nothing of the line that failed is left after them.
WX42_FILE_LIMIT=16 start_wx42 --test-rate 4000
test_run_answers 0.05 disk.dat N
ended_naming "full data disk" "disk.dat: File too large"
whole=$(lines "$run_dir/disk.dat")
[ "$whole" -ge 150 ] || fail "full data disk: only $whole lines before the limit"
head -n "$whole" "$run_dir/disk.dat" >"$work/whole_lines"
data_fields "$work/whole_lines" 8 >/dev/null || fail "full data disk: a broken line among the whole ones"
cmp -s "$work/whole_lines" "$run_dir/disk.dat" || fail "full data disk: the failed line left a part of it"
log "full data disk: $whole whole lines kept, nothing of the failed one"

# 3. A data directory that does not exist, or is not writable, RAM drive on:
# the copies could never be made, so wx42 ends right after the last answer,
# before the reception test, naming the data file as typed, and leaves nothing
# on the RAM drive. Unwritable has to run as a user other than root, who could
# write there anyway; where root cannot become nobody, that case is skipped and
# the script exits 77, CTest's "skipped", after the others.
# quick_refusal WHAT DATA_FILE REASON
quick_refusal() {
  local t0 elapsed
  rm -f "$ram" "$ram.datafile"
  WX42_PREFIX=${WX42_PREFIX:-} start_wx42 --test-rate 400
  t0=$EPOCHREALTIME
  test_run_answers 0.05 "$2"
  ended_naming "$1" "$2: $3\$"
  elapsed=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  awk -v e="$elapsed" 'BEGIN { exit !(e < 2) }' || fail "$1: ended only after $elapsed s"
  [ ! -e "$ram" ] && [ ! -e "$ram.datafile" ] || fail "$1: files were left on the RAM drive"
  log "$1: ended $elapsed s after the answers"
}
quick_refusal "missing directory" nowhere/x.dat "No such file or directory"

# case_unwritable: as root, the run goes through setpriv as nobody.
case_unwritable() {
  chmod 0755 "$work"
  mkdir -m 0777 "$work/out"
  cp "$WX42" "$work/out/wx42"  # the build directory may be closed to other users
  WX42=$work/out/wx42
  if [ "$(id -u)" = 0 ]; then
    if ! setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups true 2>/dev/null; then
      skip_case "unwritable directory" "cannot run as nobody"
      return 0
    fi
    WX42_PREFIX="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
  fi
  chmod 0555 "$run_dir"
  ram=$work/out/ram
  wxlog=$work/out/wx42.log
  snapshot=$work/out/s.txt
  quick_refusal "unwritable directory" locked.dat "Permission denied"
  chmod 0755 "$run_dir"
  [ ! -e "$run_dir/locked.dat" ] && [ -z "$(ls "$run_dir" | grep wx42tmp)" ] ||
    fail "unwritable directory: files were left: $(ls "$run_dir")"
}
case_unwritable
end_of_cases

#!/usr/bin/env bash
# Where the lines cannot be written: a full RAM drive or data file (/dev/full), a data disk
# that fills up in the middle of a run (a file size limit), and a data
# directory that is not writable. Each time wx42 ends with one clear line and a
# non-zero status, and nothing it had recorded is lost. Test runs on generated
# data: the station does not matter here.
source "$(dirname "$0")/wx42_lib.sh" "$@"

# The end of a run that failed on a file: status 1, one line naming FILE.
ended_naming() {
  wait_exit 30
  [ "$wx_status" = 1 ] || fail "$1: exit status $wx_status"
  [ "$(lines "$work/wx42.err")" = 1 ] || fail "$1: not one line on standard error: $(cat "$work/wx42.err")"
  grep -q "^wx42: .*$2" "$work/wx42.err" || fail "$1: the message does not name $2: $(cat "$work/wx42.err")"
  log "$1: status 1, \"$(cat "$work/wx42.err")\""
}

# 1. The RAM drive is full from the start: the first line cannot be written.
# (The later --ramdrive wins over the one start_wx42 gives.)
start_wx42 --test-rate 200 --ramdrive /dev/full
test_run_answers 0.05 full.dat
ended_naming "full RAM drive" "/dev/full: No space left on device"
[ ! -e "$run_dir/full.dat" ] || fail "full RAM drive: a data file without a line"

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

# 3. A data directory that is not writable, RAM drive on: the lines go to the
# RAM drive, and the copy at "s" fails. It has to run as a user other than
# root, who could write there anyway.
chmod 0755 "$work"
mkdir -m 0777 "$work/out"
cp "$WX42" "$work/out/wx42"  # the build directory may be closed to other users
WX42=$work/out/wx42
if [ "$(id -u)" = 0 ]; then
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups true 2>/dev/null || {
    echo "cannot run as nobody: the unwritable directory is not tested"
    exit 77
  }
  WX42_PREFIX="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
fi
chmod 0555 "$run_dir"
ram=$work/out/ram
snapshot=$work/out/s.txt
WX42_PREFIX=${WX42_PREFIX:-} start_wx42 --test-rate 400
test_run_answers 0.05 locked.dat
wait_lines "$ram" 20 60
cp "$ram" "$work/before_s"
press_until_end s 30
[ "$wx_status" = 1 ] || fail "unwritable directory: exit status $wx_status"
[ "$(lines "$work/wx42.err")" = 1 ] || fail "unwritable directory: not one line: $(cat "$work/wx42.err")"
grep -q "^wx42: locked.dat.*: Permission denied$" "$work/wx42.err" ||
  fail "unwritable directory: the message does not name the data file: $(cat "$work/wx42.err")"
log "unwritable directory: status 1, \"$(cat "$work/wx42.err")\""
chmod 0755 "$run_dir"
[ ! -e "$run_dir/locked.dat" ] && [ -z "$(ls "$run_dir" | grep wx42tmp)" ] ||
  fail "unwritable directory: files were left: $(ls "$run_dir")"
# Nothing recorded is lost: the RAM drive still holds every line, and those
# seen before "s" are its beginning.
head -n "$(lines "$work/before_s")" "$ram" | cmp -s - "$work/before_s" ||
  fail "unwritable directory: the RAM drive lost lines"
data_fields "$ram" 8 >/dev/null || fail "unwritable directory: a broken line on the RAM drive"
log "unwritable directory: $(lines "$ram") lines still on the RAM drive"

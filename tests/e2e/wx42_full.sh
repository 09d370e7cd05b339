#!/usr/bin/env bash
# Where the lines cannot be written: a RAM drive that is no file for lines
# (/dev/full, /dev/null), a data directory that does not exist or is not
# writable: wx42 ends with one clear line and a non-zero status, as early as it
# can tell. A data file that takes no line (/dev/full, a data disk that fills
# up in the middle of a run, with or without the RAM drive): the run goes on,
# the lines are held and written once there is room, or kept for the next
# start, and the end line says where each is. Nothing recorded is lost. Test
# runs on generated data: the station does not matter here.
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

# 2. Without the RAM drive, a data file that takes no line: each line is held
# in memory, the screen and the log say so, and the run goes on. Still held at
# the end, they go where the RAM drive's leftovers lie (beside --ramdrive),
# and the end says where. The device stays what it was.
start_wx42 --test-rate 200
test_run_answers 0.05 /dev/full N
wait_until 30 "lines held" grep -q " /dev/full: No space left on device: lines are held in memory (at most 10000) until it takes them again$" "$wxlog"
wait_until 30 "the notice" grep -q "/dev/full: No space left on device: [0-9]* lines held in memory" "$snapshot"
kill -TERM "$wx_pid"
wait_exit 10
[ "$wx_status" = 1 ] || fail "full data file: status $wx_status"
kept=$(sed -n 's|^wx42: /dev/full: No space left on device (\([0-9]*\) lines kept for the next start in \(.*\))$|\1 \2|p' "$work/wx42.err")
[ -n "$kept" ] || fail "full data file: $(cat "$work/wx42.err")"
read -r n held <<<"$kept"
[ "$(lines "$held")" = "$n" ] && data_fields "$held" 8 >/dev/null || fail "full data file: $held does not hold the $n lines"
grep -q " end: SIGTERM, status 1; 0 lines of the run in /dev/full, $n left for the next start in $held$" "$wxlog" ||
  fail "full data file: the end line: $(tail -n 1 "$wxlog")"
[ -c /dev/full ] || fail "full data file: /dev/full is no longer a device"
log "full data file: $n lines kept in $(basename "$held")"
rm -f "$held" "$held.datafile"

# On a data disk of its own that fills up (root only): without the RAM drive
# the lines are held while it is full and written in their order once there
# is room; with it, a last copy that fails leaves the lines on the RAM drive,
# and the end line counts those on disk and those left. Every period's JSON
# (on another disk) stands for a line that must be there.
disk=$run_dir/disk
mkdir -p "$disk"
# fill_disk, free_disk: the data disk without and with room.
fill_disk() { head -c 2m /dev/zero >"$disk/filler" 2>/dev/null; return 0; }
free_disk() { rm -f "$disk/filler"; }
case_disk_fills_up() {
  if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null; then
    skip_case "data disk that fills up" "no tmpfs of our own to fill"
    return 0
  fi
  rm -f "$work/periods.jsonl"
  start_wx42 --test-rate 200 --period-json "$work/periods.jsonl"
  test_run_answers 0.05 disk/h.dat N
  wait_lines "$disk/h.dat" 5 30
  fill_disk
  wait_until 30 "lines held" grep -q " disk/h.dat: No space left on device: lines are held in memory" "$wxlog"
  local before
  before=$(lines "$work/periods.jsonl")
  wait_lines "$work/periods.jsonl" $((before + 10)) 30
  free_disk
  wait_until 30 "the held lines written" grep -q " disk/h.dat takes lines again: [0-9]* lines held in memory are written to it$" "$wxlog"
  kill -TERM "$wx_pid"
  wait_exit 10
  [ "$wx_status" = 0 ] || fail "data disk that fills up: status $wx_status: $(cat "$work/wx42.err")"
  data_fields "$disk/h.dat" 8 >/dev/null || fail "data disk that fills up: a broken line"
  local n periods
  n=$(lines "$disk/h.dat")
  periods=$(lines "$work/periods.jsonl")
  [ "$n" = "$periods" ] || fail "data disk that fills up: $n lines for $periods periods"
  # In their order: each line's time is its period's.
  diff <(cut -c13-20 "$disk/h.dat") <(sed 's/.*"time":"[^T]*T\([0-9:]*\).*/\1/' "$work/periods.jsonl") >/dev/null ||
    fail "data disk that fills up: the lines are not the periods in their order"
  log "data disk that fills up: $n lines for $periods periods, $(grep -o 'takes lines again: [0-9]* lines' "$wxlog")"

  # RAM drive on: the last copy fails on the full disk.
  rm -f "$disk/h.dat"
  start_wx42 --test-rate 200
  test_run_answers 0.05 disk/c.dat
  wait_lines "$ram" 3 30
  send z
  wait_until 30 "a copy" grep -q " copied [0-9]* lines to disk/c.dat$" "$wxlog"
  local copied
  copied=$(lines "$disk/c.dat")
  fill_disk
  wait_lines "$ram" $((copied + 5)) 30
  kill -TERM "$wx_pid"
  wait_exit 10
  [ "$wx_status" = 1 ] || fail "last copy on a full disk: status $wx_status"
  n=$(lines "$disk/c.dat")
  local left=$(($(lines "$ram") - n))
  grep -q " end: SIGTERM, status 1; $n lines of the run in disk/c.dat, $left left for the next start in $ram$" "$wxlog" ||
    fail "last copy on a full disk: the end line: $(tail -n 1 "$wxlog") ($n lines on disk)"
  log "last copy on a full disk: \"$(tail -n 1 "$wxlog" | cut -d' ' -f2-)\""
  free_disk
  umount "$disk"
}
case_disk_fills_up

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

#!/usr/bin/env bash
# Two recorders of one user at the same time, the RAM drive on and no
# --ramdrive: each gets a RAM-drive file of its own, named after its data file,
# so each data file holds its own run's lines and nothing else. A second
# recorder of the same data file is refused at once, and the first goes on.
# The private RAM-drive directory lies in the work directory
# (--ramdrive-dir), standing for /dev/shm. Test runs on generated data.
source "$(dirname "$0")/wx42_lib.sh" "$@"

shm=$work/shm
mkdir -p "$shm"
private=$shm/wx42-$(id -u)

# recorder NAME DIR DATA_FILE SEED: a test run of 6-set periods in DIR, the
# answers all defaults but the test run, the period and DATA_FILE (empty: the
# composed name); its keys go to $work/NAME.in. Sets pid_NAME.
recorder() {
  local name=$1 dir=$2
  mkdir -p "$dir"
  cp "$STATION_DIR"/*.cfg "$STATION_DIR"/*.tab "$dir"/
  rm -f "$work/$name.in"
  mkfifo "$work/$name.in"
  exec {fd}<>"$work/$name.in"
  eval "fd_$name=$fd"
  (cd "$dir" && exec "$WX42" --display headless --ramdrive-dir "$shm" --test-rate 300 --seed "$4" \
    --log "$work/$name.log" \
    <"$work/$name.in" >/dev/null 2>"$work/$name.err") &
  eval "pid_$name=$!"
  started "$!"
  printf 'j\n0.05\n\n\n\n\n\n%s\n\n\n' "$3" >&"$fd"
}

# stop NAME: presses "s" until the recorder ends; it must end with status 0.
stop() {
  local name=$1 pid fd status=0 deadline=$((SECONDS + 30))
  pid=$(eval echo "\$pid_$name")
  fd=$(eval echo "\$fd_$name")
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "$name did not end on \"s\""
    printf s >&"$fd"
    sleep 0.3
  done
  wait "$pid" || status=$?
  forget "$pid"
  [ "$status" = 0 ] || fail "$name: status $status: $(cat "$work/$name.err")"
}

# ram_of DATA_PATH: the RAM-drive file whose note names DATA_PATH.
ram_of() {
  local note
  for note in "$private"/*.datafile; do
    [ "$(sed -n 2p "$note")" = "$1" ] && { echo "${note%.datafile}"; return 0; }
  done
  return 1
}

recorder a "$work/a" "" 1
sleep 2
recorder b "$work/b" "" 2
wait_until 20 "a's data file" compgen -G "$work/a/*.dat"
wait_until 20 "b's data file" compgen -G "$work/b/*.dat"
data_a=$(ls "$work/a"/*.dat)
data_b=$(ls "$work/b"/*.dat)
has_ram() { ram_of "$1" >/dev/null; }
wait_until 20 "a's RAM-drive file" has_ram "$data_a"
wait_until 20 "b's RAM-drive file" has_ram "$data_b"
ram_a=$(ram_of "$data_a")
ram_b=$(ram_of "$data_b")
[ "$ram_a" != "$ram_b" ] || fail "both recorders write $ram_a"
[ "$(stat -c %a "$private")" = 700 ] || fail "the private directory is open to others"
wait_lines "$ram_a" 20 30
wait_lines "$ram_b" 20 30
cp "$ram_a" "$work/seen_a"
cp "$ram_b" "$work/seen_b"
stop a
stop b
for x in a b; do
  data=$(eval echo "\$data_$x")
  other=$([ $x = a ] && echo b || echo a)
  head -n "$(lines "$work/seen_$x")" "$data" | cmp -s - "$work/seen_$x" || fail "$x: its data file lost lines of its run"
  [ "$(grep -cxFf "$work/seen_$other" "$data")" = 0 ] || fail "$x: its data file holds lines of $other's run"
  data_fields "$data" 8 >/dev/null || fail "$x: a broken line"
  log "$x: $(lines "$data") lines of its own run in $(basename "$data")"
done
[ -z "$(ls -A "$private")" ] || fail "left on the RAM drive after clean ends: $(ls -A "$private")"

# The same data file twice: the second recorder ends at once, before the
# reception test or any line, naming the file and the first recorder.
recorder a "$work/a" same.dat 3
wait_until 20 "a's RAM-drive file" has_ram "$work/a/same.dat"
wait_lines "$(ram_of "$work/a/same.dat")" 5 30
recorder c "$work/a" same.dat 4
status=0
wait "$pid_c" || status=$?
forget "$pid_c"
[ "$status" = 1 ] || fail "second recorder of same.dat: status $status"
[ "$(cat "$work/c.err")" = "wx42: same.dat: in use by process $pid_a" ] ||
  fail "second recorder of same.dat: $(cat "$work/c.err")"
log "second recorder of same.dat: \"$(cat "$work/c.err")\""
ram=$(ram_of "$work/a/same.dat")
wait_lines "$ram" 10 30
cp "$ram" "$work/seen_a"
stop a
head -n "$(lines "$work/seen_a")" "$work/a/same.dat" | cmp -s - "$work/seen_a" ||
  fail "the first recorder of same.dat lost lines"
log "the first recorder of same.dat kept all its $(lines "$work/a/same.dat") lines"

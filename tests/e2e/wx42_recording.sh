#!/usr/bin/env bash
# wx42 against the simulated station with the RAM drive on and short periods:
# rejections are counted and shown, the data file's lines split by position, "s"
# makes the last copy; SIGTERM and SIGINT in mid-run leave every written line in
# the data file on disk.
WX42=$1 STATIONSIM=$2 STATION=$3
. "$(dirname "$0")/lib.sh"
# Keys go into a FIFO that wx42 may have closed by then.
trap "" PIPE

cp "$STATION"/*.cfg "$STATION"/*.tab "$work"/
cd "$work"
# Defaults but 0.05-minute periods (6 value sets) and a data file of our own.
answers=$'\n\n\n0.05\n\n\n\n\n\nrec.dat\n\n\n'

# start_wx42: wx42 reads its answers, then keys, from the FIFO "keys".
start_wx42() {
  rm -f rec.dat ram w.txt keys
  mkfifo keys
  "$WX42" --display headless --com1 "$work/com1" --ramdrive "$work/ram" --log wx42.log --snapshot w.txt <keys >/dev/null 2>wx42.err &
  wx_pid=$!
  pids+=("$wx_pid")
  exec 3>keys
  printf '%s' "$answers" >&3
}

# wait_lines N: until the RAM-drive file holds N lines (bounded).
wait_lines() {
  local i
  for i in $(seq 600); do
    [ "$(grep -c . ram 2>/dev/null || echo 0)" -ge "$1" ] && return 0
    kill -0 "$wx_pid" 2>/dev/null || fail "wx42 ended early: $(cat wx42.err)"
    sleep 0.1
  done
  fail "fewer than $1 lines after a minute"
}

finish() {
  status=0
  wait "$wx_pid" || status=$?
  exec 3>&-
}

# Every line whole: date, time, 8 channels and the wind speed in their fields, none overflowed.
check_lines() {
  data_fields --fixed "$1" >/dev/null || fail "lines of $1 do not split by position"
}

# Faults on the line: rejections counted and shown; "s" copies every line.
start_station --seed 11 --corrupt 0.03
start_wx42
wait_lines 4
# The table's rejected count of some period is not 0.
rejected=""
for i in $(seq 300); do
  count=$(screen_values w.txt rejected) || count=""
  [ -n "$count" ] && [ "$count" != 0 ] && { rejected=$count; break; }
  sleep 0.1
done
# A key read right after a value set is dropped unless it is "f", so "s" is
# pressed until the program ends.
for i in $(seq 100); do
  printf 's' >&3 2>/dev/null || break
  kill -0 "$wx_pid" 2>/dev/null || break
  sleep 0.2
done
finish
[ "$status" -eq 0 ] || fail "stop key: status $status"
cmp -s ram rec.dat || fail "stop key: the data file differs from the RAM-drive file"
check_lines rec.dat
grep -q "Umspeicherung Ramdisk auf Platte" w.txt || fail "no copy message"
kill -TERM "$station_pid"; wait "$station_pid" || true

# SIGTERM and SIGINT in mid-run: every written line reaches the data file.
for signal in TERM INT; do
  start_station --seed 12 --lose 0.01
  start_wx42
  wait_lines 3
  kill -"$signal" "$wx_pid"
  finish
  [ "$status" -eq 0 ] || fail "SIG$signal: status $status"
  [ -s rec.dat ] || fail "SIG$signal: no data file"
  cmp -s ram rec.dat || fail "SIG$signal: lines missing from the data file"
  check_lines rec.dat
  kill -TERM "$station_pid"; wait "$station_pid" || true
done

[ -n "$rejected" ] || fail "no rejection counted on screen"
echo ok

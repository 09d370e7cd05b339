#!/usr/bin/env bash
# wx42 against the simulated station, the dialog answered with its defaults
# (but one-minute-and-a-bit periods of six value sets and a data file of our
# own): the reception test passes and the acquisition records in step, also
# with lost bytes and across a hang-up; a station that never agrees makes it
# give up at value set thirty with the message and the siren, and say why on
# standard error.
WX42=$1 STATIONSIM=$2 STATION=$3
. "$(dirname "$0")/lib.sh"

cp "$STATION"/*.cfg "$STATION"/*.tab "$work"/
cd "$work"
# Testlauf, COM, cfg, Mittelzeit 0.05 min (6 sets), Bilanz, Wind, Anemometer,
# Windrichtung, Hoehe, Datei, RAM drive off, Telemetrie.
answers=$'\n\n\n0.05\n\n\n\n\n\ne2e.dat\nN\n\n'

# run_wx42 SECONDS [extra input]: runs wx42 for SECONDS, then ends it as Ctrl-C
# would; sets $status.
run_wx42() {
  rm -f e2e.dat w.txt
  printf '%s%s' "$answers" "${2:-}" >answers.txt
  "$WX42" --display headless --com1 "$work/com1" --ramdrive "$work/ram" --log wx42.log --snapshot w.txt <answers.txt >/dev/null 2>wx42.err &
  local pid=$!
  pids+=("$pid")
  local i
  for i in $(seq $(( $1 * 10 ))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
}

# Channels 6 (indoor temperature) and 7 (battery) of every data line within
# what the station sends: a value set read out of step puts other bytes there.
check_in_step() {
  local what=$1 lines
  lines=$(grep -c . e2e.dat 2>/dev/null) || fail "$what: no data file"
  [ "$lines" -ge "$2" ] || fail "$what: only $lines data lines"
  data_fields e2e.dat >fields || fail "$what: a broken line"
  # columns 8 and 9: channels 6 and 7
  awk '{ if ($8 < 20 || $8 > 22.5 || $9 < 12.3 || $9 > 14) { print "out of step: " $0; bad = 1 } } END { exit bad }' \
    fields >&2 || fail "$what: channels out of step"
}

start_station --seed 4
run_wx42 12
[ "$status" -eq 0 ] || fail "defaults: status $status"
[ ! -s wx42.err ] || fail "defaults: $(cat wx42.err)"
check_in_step defaults 2
kill -TERM "$station_pid"; wait "$station_pid" || true

start_station --seed 5 --lose 0.03
run_wx42 16
[ "$status" -eq 0 ] || fail "lost bytes: status $status"
lines=$(grep -c . e2e.dat 2>/dev/null) || fail "lost bytes: no data file"
[ "$lines" -ge 1 ] || fail "lost bytes: no data line"
kill -TERM "$station_pid"; wait "$station_pid" || true

start_station --seed 6 --hangup-after 10
run_wx42 16
[ "$status" -eq 0 ] || fail "hang-up: status $status"
grep -q "hung up" "$work/station.err" || fail "stationsim did not hang up"
check_in_step hang-up 3
kill -TERM "$station_pid"; wait "$station_pid" || true

# Every byte random: no two value sets agree. The key after the answers ends the siren.
start_station --seed 7 --corrupt 1 --rate 3
run_wx42 40 x
[ "$status" -eq 1 ] || fail "bad reception: status $status"
[ ! -e e2e.dat ] || fail "bad reception: a data file was written"
grep -q "Schlechter Empfang, Abbruch bel. Taste" w.txt || fail "bad reception: no message"
# The screen is gone by then: standard error keeps the reason for a log.
[ "$(cat wx42.err)" = "wx42: no two agreeing value sets from the station in 30 tries; check the receiver and the link" ] ||
  fail "bad reception: standard error says: $(cat wx42.err)"
echo ok

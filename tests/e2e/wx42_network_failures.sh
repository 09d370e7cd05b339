#!/usr/bin/env bash
# A web server that cannot listen and an MQTT broker that cannot be reached,
# with no one reading the log: both are shown on the screen's notice row while
# the recording goes on, and told on standard error when the program ends.
source "$(dirname "$0")/wx42_lib.sh" "$@"
command -v python3 >/dev/null || { echo "no python3: the ports are not made"; exit 77; }

# A port that something else holds, and one that nothing answers on.
taken=$(free_port)
python3 -c 'import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); print("ready", flush=True); time.sleep(600)' "$taken" \
  >"$work/holder.out" &
started $!
wait_until 10 "the port taken" grep -q ready "$work/holder.out"
closed=$(free_port)

# 0.05-minute periods of 6 value sets at 2 a second: a period every 3 s.
start_wx42 --test-rate 2 --http "127.0.0.1:$taken" --mqtt "127.0.0.1:$closed"
test_run_answers 0.05 n.dat N   # straight to the data file
wait_lines "$run_dir/n.dat" 2 60

web="web server not started: 127.0.0.1:$taken: Address already in use"
mqtt="mqtt: cannot connect to 127.0.0.1:$closed: Connection refused"
notice=$(screen_values "$snapshot" notice)
[ "$notice" = "$(cut -c 1-72 <<<"$web; $mqtt")" ] || fail "the notice row shows \"$notice\""
log "notice row: $notice"

press_until_end s 30
[ "$wx_status" = 0 ] || fail "\"s\" ended with status $wx_status"
[ "$(cat "$work/wx42.err")" = "$(printf 'wx42: %s\nwx42: %s' "$web" "$mqtt")" ] ||
  fail "standard error at the end: $(cat "$work/wx42.err")"
grep -qF " $web" "$wxlog" && grep -qF " $mqtt" "$wxlog" || fail "not both in the log: $(cat "$wxlog")"
[ "$(lines "$run_dir/n.dat")" -ge 2 ] || fail "the recording did not go on"
log ok

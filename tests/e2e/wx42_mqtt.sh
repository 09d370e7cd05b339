#!/usr/bin/env bash
# MQTT with a real broker: one retained message per period whose values are
# the data line's, "online" while wx42 runs and "offline" after. The broker is
# stopped for three periods and started again: the messages of those periods
# arrive afterwards, in order and once each, and no data line is missing or late.
# Home Assistant's discovery messages announce every series as its schema asks.
source "$(dirname "$0")/wx42_lib.sh" "$@"

MOSQUITTO=$(command -v mosquitto || echo /usr/sbin/mosquitto)
[ -x "$MOSQUITTO" ] && command -v mosquitto_sub >/dev/null || fail "mosquitto and mosquitto_sub are needed (scripts/setup)"
port=$(free_port)
topic=wx42/t   # the default: the test run's configuration is t.cfg
mkdir -p "$work/broker"
# Started as root, mosquitto becomes the user "mosquitto", who could not
# write its sessions into our directory: it stays who we are.
cat >"$work/broker.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence true
persistence_location $work/broker/
user $(id -un)
CONF

broker_pid=
start_broker() {
  "$MOSQUITTO" -c "$work/broker.conf" >>"$work/broker.out" 2>&1 &
  broker_pid=$!
  started "$broker_pid"
  wait_until 10 "the broker" python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$port"
}
stop_broker() {
  kill -TERM "$broker_pid"
  wait "$broker_pid" 2>/dev/null
  forget "$broker_pid"
}
# A subscriber with a session the broker keeps while it is away (-c), so that
# what arrives meanwhile waits for it; -R leaves out the retained message
# that every new subscription gets again.
sub_pid=
start_subscriber() {
  mosquitto_sub -h 127.0.0.1 -p "$port" -q 1 -c -i wx42-e2e -R -t "$topic/period" >>"$work/messages" 2>>"$work/sub.err" &
  sub_pid=$!
  started "$sub_pid"
}
stop_subscriber() {
  kill -TERM "$sub_pid"
  wait "$sub_pid" 2>/dev/null
  forget "$sub_pid"
}
# one_message TOPIC: the retained message on TOPIC.
one_message() { mosquitto_sub -h 127.0.0.1 -p "$port" -C 1 -W 5 -t "$1" 2>/dev/null; }
messages() { if [ -f "$work/messages" ]; then wc -l <"$work/messages"; else echo 0; fi; }
has_messages() { [ "$(messages)" -ge "$1" ]; }

start_broker
start_subscriber
sleep 0.5   # the subscription stands before the first period
start_wx42 --test-rate 4 --mqtt "127.0.0.1:$port" --mqtt-discovery
test_run_answers 0.05 mqtt.dat   # 6 value sets, 1.5 s a period
track_arrivals "$ram"
wait_lines "$ram" 2 60
wait_until 10 "two messages" has_messages 2
[ "$(one_message "$topic/status")" = online ] || fail "status is not online while wx42 runs"

# Home Assistant's discovery: every series of the test run's configuration
# (t.cfg: temperature, humidity, temperature, wind direction, light, a free
# channel, battery, pressure) and the derived values, held to the schema.
mosquitto_sub -h 127.0.0.1 -p "$port" -v -W 2 -t 'homeassistant/#' >"$work/discovery" 2>/dev/null
one_message "$topic/period" >"$work/period.json"
python3 "$(dirname "$0")/ha_discovery.py" "$work/discovery" "$work/period.json" channel1 channel2 channel3 channel4 \
  channel5 channel6 channel7 channel8 wind_speed sea_level_pressure pressure_tendency vapour_pressure dew_point \
  wind_direction_name >"$work/discovery.check" || fail "discovery: $(cat "$work/discovery.check")"
log "discovery: $(tail -n 1 "$work/discovery.check")"

log "broker stopped at line $(lines "$ram")"
stop_subscriber
stop_broker
n=$(lines "$ram")
wait_lines "$ram" $((n + 3)) 30
start_broker
start_subscriber
log "broker back at line $(lines "$ram")"
n=$(lines "$ram")
wait_lines "$ram" $((n + 2)) 30
wait_until 40 "a message for every line" has_messages "$(lines "$ram")"

press_until_end s 30
[ "$wx_status" = 0 ] || fail "\"s\" ended with status $wx_status"
cmp -s "$ram" "$run_dir/mqtt.dat" || fail "the data file differs from the RAM drive"
sleep 1   # the last messages of the run
stop_subscriber
lines_on_time "$ram" 6
[ "$(one_message "$topic/status")" = offline ] || fail "status is not offline after wx42 ended"
one_message "$topic/period" >"$work/retained"
[ "$(tail -n 1 "$work/messages")" = "$(cat "$work/retained")" ] || fail "the retained message is not the last period's"

channels=$(python3 -c 'import json, sys; print(len(json.loads(open(sys.argv[1]).readline())["channels"]))' "$work/messages")
data_fields "$ram" "$channels" >"$work/fields" || fail "a broken line"
python3 - "$work/fields" "$work/messages" <<'PY' || fail "messages and lines differ (above)"
import json, sys
lines = [l.split() for l in open(sys.argv[1])]
messages = [json.loads(m) for m in open(sys.argv[2])]
def value(field):
    return None if field == "-99.9" else float(field)
bad = len(lines) != len(messages)
if bad:
    print(f"{len(lines)} lines, {len(messages)} messages")
for n, (fields, m) in enumerate(zip(lines, messages), 1):
    date, time_ = fields[0], fields[1]
    iso = f"{date[6:10]}-{date[0:2]}-{date[3:5]}T{time_}"
    got = [c["mean"] for c in m["channels"]] + [m["wind_speed"]]
    want = [value(f) for f in fields[2:]]
    if not m["time"].startswith(iso) or got != want:
        print(f"line {n}: {fields} but message {m['time']} {got}"); bad = True
sys.exit(bad)
PY
log "$(lines "$ram") lines, $(messages) messages with the same values, the gap's sent afterwards"

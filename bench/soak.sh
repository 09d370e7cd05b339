#!/usr/bin/env bash
# The soak: wx42 with everything on for a long stretch of simulated station
# time. A test run on generated data, paced at SOAK_RATE value sets a second
# with the program's clock running SOAK_RATE / 2 times as fast (a station sends
# two sets a second), starting at SOAK_START; the web server polled on every
# route the page uses; MQTT to a broker of its own on 127.0.0.1 that is stopped
# and started again every SOAK_BROKER_DAYS; the archive on; the log moved away
# every SOAK_ROTATE_DAYS as a rotation tool does it. At the end, after the stop
# key:
#   - every data line once in the data file, the data file equal to the RAM
#     drive, and `wx42-archive check` finding no difference;
#   - no period late by more than one value set's time: the run squeezes
#     station time, not the program's own delays, so a period is late when the
#     recording stood still for longer than a set takes at the station's own
#     pace (0.5 s real) beyond what the test run's pacing gives its sets;
#   - resident memory (VmRSS) and open descriptors at the start (after the
#     first simulated day) and at the end;
#   - whether the log was reopened at its path after each move.
# Outside CI; its own scratch directory and ports. Prints a summary; exits 1
# when a check fails.
#
# Usage: bench/soak.sh BUILD_DIR [DAYS]     (default 30 simulated days)
# Environment (defaults in brackets):
#   SOAK_RATE [1000]            value sets a second, real time (a simulated year at
#                               16000 takes a little over an hour)
#   SOAK_MINUTES [4]            the period answered in the dialog
#   SOAK_START [2026-01-01T00:00:00]  the program's clock at the start
#   SOAK_BROKER_DAYS [3]        simulated days between broker stops
#   SOAK_ROTATE_DAYS [7]        simulated days between log moves
#   SOAK_KEEP                   keep the scratch directory when set
set -uo pipefail
export LC_ALL=C.UTF-8

build=$(cd "${1:?usage: bench/soak.sh BUILD_DIR [DAYS]}" && pwd)
days=${2:-30}
rate=${SOAK_RATE:-1000}
minutes=${SOAK_MINUTES:-4}
start_at=${SOAK_START:-2026-01-01T00:00:00}
broker_days=${SOAK_BROKER_DAYS:-3}
rotate_days=${SOAK_ROTATE_DAYS:-7}
here=$(cd "$(dirname "$0")/.." && pwd)
wx42=$build/bin/wx42
archive_tool=$build/bin/wx42-archive
MOSQUITTO=$(command -v mosquitto || echo /usr/sbin/mosquitto)
for tool in "$wx42" "$archive_tool" "$MOSQUITTO"; do
  [ -x "$tool" ] || { echo "soak: $tool is missing" >&2; exit 2; }
done
for tool in curl mosquitto_sub python3; do
  command -v "$tool" >/dev/null || { echo "soak: $tool is missing (scripts/setup)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/wx42-soak.XXXXXX")
station=$work/station
mkdir -p "$station" "$work/broker"
cp "$here"/station/*.cfg "$here"/station/*.tab "$station"/
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
  sleep 1
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  if [ -n "${SOAK_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
say() { echo "[soak $(date +%T)] $*"; }
failures=0
bad() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
lines() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }

# ---------------------------------------------------------------- the broker
mqtt_port=$(free_port)
cat >"$work/broker.conf" <<CONF
listener $mqtt_port 127.0.0.1
allow_anonymous true
persistence true
persistence_location $work/broker/
user $(id -un)
CONF
broker_pid=
start_broker() {
  "$MOSQUITTO" -c "$work/broker.conf" >>"$work/broker.out" 2>&1 &
  broker_pid=$!
  pids+=("$broker_pid")
  local i
  for i in $(seq 100); do
    python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$mqtt_port" \
      2>/dev/null && return 0
    sleep 0.1
  done
  bad "the broker did not start"
}
stop_broker() {
  kill -TERM "$broker_pid" 2>/dev/null
  wait "$broker_pid" 2>/dev/null
}
start_broker
# A subscriber whose session the broker keeps while either is away: the
# periods sent meanwhile reach it afterwards.
mosquitto_sub -h 127.0.0.1 -p "$mqtt_port" -q 1 -c -i wx42-soak -R -t 'wx42/t/period' >>"$work/messages" \
  2>>"$work/sub.err" &
sub_pid=$!
pids+=("$sub_pid")

# ---------------------------------------------------------------- wx42
http_port=$(free_port)
ram=$work/ram
wxlog=$work/wx42.log
mkfifo "$work/in"
exec {feed}<>"$work/in"
clock_rate=$(awk -v r="$rate" 'BEGIN { printf "%g", r / 2 }')
(cd "$station" && exec "$wx42" --display headless --ramdrive "$ram" --log "$wxlog" \
  --http "127.0.0.1:$http_port" --mqtt "127.0.0.1:$mqtt_port" --archive "$station/archive.sqlite" \
  --clock-start "$start_at" --clock-rate "$clock_rate" --test-rate "$rate" \
  <"$work/in" >"$work/wx42.out" 2>"$work/wx42.err") &
wx_pid=$!
pids+=("$wx_pid")
# A test run of MINUTES-long periods, the data file named after the start,
# through the RAM drive.
printf 'j\n%s\n\n\n\n\n\n\n\n\n' "$minutes" >&"$feed"

per_day=$((24 * 60 / minutes))
total=$(awk -v d="$days" -v p="$per_day" 'BEGIN { printf "%d", d * p }')
say "wx42 pid $wx_pid: $days simulated days ($total periods of $minutes min) at $rate sets/s," \
  "the clock $clock_rate times as fast; web :$http_port, MQTT :$mqtt_port, in $work"

# Resident memory in KiB and open descriptors of wx42.
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$wx_pid/status" 2>/dev/null; }
fds() { ls "/proc/$wx_pid/fd" 2>/dev/null | wc -l; }

poll_web() {
  local route code
  for route in / /api/current.json /screen.png "/api/periods.json?since=$1" /api/series \
    "/api/history?points=500" /api/days /api/records; do
    code=$(curl -s -o /dev/null --max-time 10 -w '%{http_code}' "http://127.0.0.1:$http_port$route")
    case $code in
      200) web_ok=$((web_ok + 1)) ;;
      *) web_bad=$((web_bad + 1)); echo "$(date +%T) $route: $code" >>"$work/web_failures" ;;
    esac
  done
}

web_ok=0
web_bad=0
rss_start=
fds_start=
next_broker=$broker_days
next_rotate=$rotate_days
rotations=0
reopened=0
broker_stops=0
began=$SECONDS
samples=$work/samples   # real seconds, periods, RSS KiB, descriptors
while :; do
  kill -0 "$wx_pid" 2>/dev/null || { bad "wx42 ended early (status in wx42.err)"; break; }
  n=$(lines "$ram")
  day=$(awk -v n="$n" -v p="$per_day" 'BEGIN { printf "%d", n / p }')
  echo "$((SECONDS - began)) $n $(rss) $(fds)" >>"$samples"
  if [ -z "$rss_start" ] && ((n >= per_day)); then
    rss_start=$(rss)
    fds_start=$(fds)
    say "after the first day: RSS $rss_start KiB, $fds_start descriptors"
  fi
  ((n >= total)) && break
  last_time=$(tail -n 1 "$ram" 2>/dev/null | awk '{ split($1, d, "-"); printf "%s-%s-%sT%s", d[3], d[1], d[2], $2 }')
  [ -n "$last_time" ] && poll_web "$last_time"
  if ((day >= next_broker)); then
    stop_broker
    broker_stops=$((broker_stops + 1))
    sleep 2
    start_broker
    next_broker=$((next_broker + broker_days))
  fi
  if ((day >= next_rotate)); then
    next_rotate=$((next_rotate + rotate_days))
    # A log that was not reopened after the last move is not there to move.
    [ -e "$wxlog" ] && mv "$wxlog" "$wxlog.$rotations" && rotations=$((rotations + 1))
    # Events come at least hourly (the summary): a few simulated hours on,
    # a log that follows its path is there again.
    sleep 3
    if [ -s "$wxlog" ]; then reopened=$((reopened + 1)); fi
  fi
  sleep 1
done
rss_end=$(rss)
fds_end=$(fds)
real=$((SECONDS - began))

# ---------------------------------------------------------------- the end
printf 's' >&"$feed"
for _ in $(seq 300); do kill -0 "$wx_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$wx_pid" 2>/dev/null && bad "wx42 did not end within 30 s of the stop key"
wait "$wx_pid"
status=$?
[ "$status" = 0 ] || bad "wx42 ended with status $status: $(tail -n 3 "$work/wx42.err")"
sleep 2
stop_broker
kill -TERM "$sub_pid" 2>/dev/null

data=$(ls "$station"/*.dat 2>/dev/null)
if [ "$(echo "$data" | wc -l)" != 1 ] || [ ! -f "$data" ]; then
  bad "expected one data file, found: $data"
else
  cmp -s "$ram" "$data" || bad "the data file differs from the RAM drive"
  dups=$(cut -c1-20 "$data" | sort | uniq -d | wc -l)
  [ "$dups" = 0 ] || bad "$dups period times twice in the data file"
fi
check_out=$(cd "$station" && "$archive_tool" --archive archive.sqlite check . 2>&1)
check_status=$?
[ "$check_status" = 0 ] || bad "wx42-archive check: $check_out"

# Lateness: each period's time against the one before plus the period. The
# clock runs clock_rate times as fast, so a gap's station seconds over
# clock_rate are the real time its sets took; beyond the time the pacing gives
# them, the recording stood still.
late=$(python3 - "$data" "$minutes" "$rate" "$clock_rate" <<'PY'
import sys, time, calendar
path, minutes, rate, clock_rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
step = minutes * 60
paced = minutes * 120 / rate        # real seconds the pacing gives a period's sets
one_set = 0.5                       # a value set at the station's pace, real seconds
prev, n, holds, gaps = None, 0, [], []
for line in open(path, encoding="latin-1"):
    if len(line) < 20:
        continue
    # Local times: the autumn hour repeats and spring skips one, so compare as
    # naive UTC and take the reading of the gap nearest the period.
    t = calendar.timegm(time.strptime(line[:10] + " " + line[12:20], "%m-%d-%Y %H:%M:%S"))
    n += 1
    if prev is not None:
        gap = min((t - prev + shift for shift in (0, 3600, -3600)), key=lambda g: abs(g - step))
        gaps.append(gap)
        holds.append(gap / clock_rate - paced)
    prev = t
gaps.sort()
holds.sort()
pick = lambda xs, q: xs[min(len(xs) - 1, int(q * len(xs)))] if xs else 0
late = sum(1 for h in holds if h > one_set)
print(f"{n} {late} {pick(holds, 0.5) * 1000:.2f} {pick(holds, 0.99) * 1000:.2f} "
      f"{(holds[-1] if holds else 0) * 1000:.2f} {pick(gaps, 0.5):.0f} {gaps[-1] if gaps else 0:.0f}")
PY
)
read -r n_lines n_late hold_median hold_p99 hold_max median_gap max_gap <<<"$late"
sets_per_period=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 120 + 0.5 }')
achieved=$(awk -v n="$n_lines" -v s="$sets_per_period" -v t="$real" 'BEGIN { printf "%.0f", (t > 0 ? n * s / t : 0) }')
[ "${n_late:-1}" = 0 ] || bad "$n_late periods late by more than one value set's time (the longest stand-still $hold_max ms)"
messages=$(lines "$work/messages")
distinct=$(sort -u "$work/messages" 2>/dev/null | wc -l)

echo
echo "soak: $days simulated days in $real s real ($rate sets/s, clock x$clock_rate)"
echo "  data lines: $n_lines (expected at least $total); none twice; data file = RAM drive"
echo "  wx42-archive check: $(echo "$check_out" | tail -n 1)"
echo "  value sets read: $achieved a second (asked $rate)"
echo "  periods late by more than one value set (0.5 s): ${n_late:-?}; the recording stood still beyond the pacing" \
  "by a median of ${hold_median:-?} ms a period, ${hold_p99:-?} ms at the 99th percentile, ${hold_max:-?} ms at most"
echo "  gaps between periods: median ${median_gap:-?} s, longest ${max_gap:-?} s of station time ($minutes min asked)"
echo "  resident memory: $rss_start KiB after day 1, $rss_end KiB at the end"
echo "  open descriptors: $fds_start after day 1, $fds_end at the end"
echo "  web: $web_ok answers 200, $web_bad others"
echo "  MQTT: broker stopped $broker_stops times; $messages period messages reached the subscriber, $distinct different"
echo "  log: moved $rotations times, reopened at its path after $reopened of them"
echo "  exit status: $status"
cp "$samples" "${TMPDIR:-/tmp}/wx42-soak-samples.txt" 2>/dev/null && echo "  samples (real s, periods, RSS KiB, fds): ${TMPDIR:-/tmp}/wx42-soak-samples.txt"
((failures == 0)) || { echo "soak: $failures failure(s)" >&2; exit 1; }
echo "soak: all checks passed"

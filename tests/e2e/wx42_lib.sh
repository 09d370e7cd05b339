# Shared by the wx42 end-to-end scripts, sourced as
#   source wx42_lib.sh WX42 STATIONSIM STATION_DIR
# A scratch station directory, stationsim behind a link that stands for COM1,
# wx42 headless with its answers and keys fed through a FIFO (so keys can follow
# later), bounded waits, the screen sampled period by period, and the cleanup of
# every process started here. Data lines and screen cells are read through
# readers.sh.
set -uo pipefail
# The screen and the messages are UTF-8 ("Höhe über NN"); so is this script.
export LC_ALL=C.UTF-8

WX42=$(realpath "$1")
STATIONSIM=$(realpath "$2")
STATION_DIR=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/readers.sh"
E2E_NAME=$(basename "$0" .sh)

work=$(mktemp -d "${TMPDIR:-/tmp}/$E2E_NAME.XXXXXX")
run_dir=$work/station     # wx42's current directory: configuration, tables, data files
snapshot=$work/s.txt      # wx42's screen as text, after every period and at the end
ram=$work/ram             # the file that stands for the RAM drive
wxlog=$work/wx42.log      # wx42's event log (standard error keeps only a failure's line)
link=$work/com1           # stationsim's device, COM1 for wx42
mkdir -p "$run_dir"
cp "$STATION_DIR"/*.cfg "$STATION_DIR"/*.tab "$run_dir"/

wx_pid=
sim_pid=
feed=
pids=()

# started PID: a process of this script, ended by the cleanup (and by the
# watchdog should the script itself be killed outright, as by a test timeout).
started() {
  pids+=("$1")
  echo "$1" >>"$work/pids"
}
# forget PID: it has ended and been waited for; its number may be reused.
forget() {
  local p kept=()
  for p in "${pids[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
  pids=("${kept[@]}")
  printf '%s\n' "${pids[@]}" >"$work/pids"
}
( while kill -0 $$ 2>/dev/null; do sleep 1; done
  [ -f "$work/pids" ] && xargs -r kill -KILL <"$work/pids"
  rm -rf "$work" ) </dev/null >/dev/null 2>&1 &
watchdog=$!
disown "$watchdog"

log() { echo "[$E2E_NAME $(date +%T)] $*"; }

# skip_case WHAT WHY: a case this machine cannot run (no root, no file system
# of its own). The other cases still run and still fail the script; the
# script's last line, end_of_cases, then exits 77, which CTest shows as
# "Skipped" (SKIP_RETURN_CODE 77 in wx42.cmake).
skipped_cases=()
skip_case() {
  log "$1: skipped ($2)"
  skipped_cases+=("$1")
}
end_of_cases() {
  ((${#skipped_cases[@]} == 0)) && return 0
  local list
  list=$(printf ', %s' "${skipped_cases[@]}")
  log "every other case passed; skipped: ${list:2}"
  exit 77
}

cleanup() {
  local p i
  kill -KILL "$watchdog" 2>/dev/null
  [ -n "$feed" ] && exec {feed}>&-
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
  # Bounded: whatever does not end on SIGTERM within 5 s is killed.
  for i in $(seq 50); do
    local alive=0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  # A file system a scenario mounted for itself (a disk to fill) goes first.
  local m
  for m in $(awk -v w="$work/" 'index($2, w) == 1 { print $2 }' /proc/mounts); do umount "$m" 2>/dev/null; done
  if [ -n "${KEEP_E2E:-}" ]; then echo "kept $work" >&2; else chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "FAIL [$E2E_NAME]: $*" >&2
  local f
  for f in "$work"/*.err "$work"/*.out; do
    [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; tail -n 20 "$f" >&2; }
  done
  [ -f "$snapshot" ] && { echo "--- screen" >&2; cat "$snapshot" >&2; }
  if wx42_running; then
    echo "--- wx42 (pid $wx_pid) waits in $(cat "/proc/$wx_pid/wchan" 2>/dev/null), holding:" >&2
    ls -l "/proc/$wx_pid/fd" 2>/dev/null | sed -n 's/.* \([0-9]* -> .*\)/  \1/p' >&2
  fi
  # Who else has the station's device open: a reader that is not ours takes
  # bytes out of the value sets.
  local pts p fd
  pts=$(readlink -f "$link" 2>/dev/null) && [ -n "$pts" ] && {
    echo "--- processes with $pts open" >&2
    for p in /proc/[0-9]*; do
      for fd in "$p"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$pts" ] && { tr '\0' ' ' <"$p/cmdline"; echo; } >&2 && break
      done
    done
  }
  exit 1
}

# ---------------------------------------------------------------- stationsim

# start_station [stationsim options...]: stationsim with its device at $link.
start_station() {
  "$STATIONSIM" --link "$link" "$@" >"$work/station.out" 2>"$work/station.err" &
  sim_pid=$!
  started "$sim_pid"
  local i
  for i in $(seq 200); do
    [ -e "$link" ] && return 0
    kill -0 "$sim_pid" 2>/dev/null || fail "stationsim ended at its start"
    sleep 0.05
  done
  fail "stationsim did not put its link up within 10 s"
}

stop_station() {
  kill -TERM "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  forget "$sim_pid"
  sim_pid=
}

# ---------------------------------------------------------------- wx42

# Types the dialog's answers for a run on COM1 with the example station:
#   answers MINUTES [DATA_FILE [RAM_DRIVE]]
# An empty DATA_FILE takes the composed name, an empty RAM_DRIVE "j".
answers() {
  # test run, COM, configuration; minutes; balance, wind speed, anemometer,
  # wind direction, height; data file; RAM drive; telemetry or cable
  printf '\n\n\n%s\n\n\n\n\n\n%s\n%s\n\n' "$1" "${2:-}" "${3:-}" >&"$feed"
}

# The same for a test run on generated data (no port, t.cfg).
test_run_answers() {
  printf 'j\n%s\n\n\n\n\n\n%s\n%s\n\n' "$1" "${2:-}" "${3:-}" >&"$feed"
}

# start_wx42 [wx42 options...]: wx42 headless in $run_dir, COM1 on $link, the
# RAM drive at $ram (removed first unless KEEP_RAM is set; the last screen
# always), the screen at
# $snapshot; standard input is a FIFO that stays open, so `send` can type at any
# time. WX42_PREFIX: words of a command to run it under (another user);
# WX42_FILE_LIMIT: the largest file it may write, in KiB; WX42_ERR: where its
# standard error goes (default $work/wx42.err); WX42_LOG=stderr: no --log, so
# the events go to standard error as in a service.
start_wx42() {
  local log_option=(--log "$wxlog")
  [ "${WX42_LOG:-}" != stderr ] || log_option=()
  [ -z "$feed" ] || exec {feed}>&-
  rm -f "$work/in" "$snapshot"
  # KEEP_RAM=1: what an earlier wx42 left on the RAM drive stays for this one.
  [ -n "${KEEP_RAM:-}" ] || rm -f "$ram" "$ram.datafile"
  mkfifo -m 0666 "$work/in"
  # Read-write: opening does not wait for a reader, and wx42 never sees the end.
  exec {feed}<>"$work/in"
  (cd "$run_dir" || exit
   # A file size limit stands for a full disk; the write then fails (EFBIG)
   # instead of the signal ending the program.
   [ -z "${WX42_FILE_LIMIT:-}" ] || { trap '' XFSZ; ulimit -f "$WX42_FILE_LIMIT"; }
   exec ${WX42_PREFIX:-} "$WX42" --display headless --com1 "$link" --ramdrive "$ram" \
     "${log_option[@]}" --snapshot "$snapshot" "$@" <"$work/in" >"$work/wx42.out" 2>"${WX42_ERR:-$work/wx42.err}") &
  wx_pid=$!
  started "$wx_pid"
}

# send TEXT: types TEXT (printf escapes allowed) on wx42's standard input.
send() { printf "$1" >&"$feed"; }

# press_until_end KEY SECONDS: types KEY (one operator key) until wx42 ends, at most
# SECONDS long. A key that the acquisition reads at its poll after a value set
# is dropped (only "f" counts there), so one press may go unseen.
press_until_end() {
  local deadline=$((SECONDS + $2))
  while wx42_running; do
    [ $SECONDS -lt $deadline ] || fail "wx42 did not end within $2 s of pressing \"$1\""
    send "$1"
    local i
    for i in $(seq 10); do wx42_running && sleep 0.1; done
  done
  wait_exit 5
}

wx42_running() { [ -n "$wx_pid" ] && kill -0 "$wx_pid" 2>/dev/null; }

# wait_exit SECONDS: waits for wx42 to end; its status is in $wx_status.
wait_exit() {
  local deadline=$((SECONDS + $1))
  while wx42_running; do
    [ $SECONDS -lt $deadline ] || fail "wx42 did not end within $1 s"
    sleep 0.1
  done
  wx_status=0
  wait "$wx_pid" || wx_status=$?
  forget "$wx_pid"
  wx_pid=
}

# ---------------------------------------------------------------- waiting

# lines FILE: complete lines in FILE (0 when it does not exist).
lines() {
  if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi
}

# wait_until SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.1 s until it
# succeeds; fails when the time is up or wx42 has ended meanwhile.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out after $seconds s waiting for $what"
    [ -z "$wx_pid" ] || wx42_running || fail "wx42 ended while waiting for $what"
    sleep 0.1
  done
}

has_lines() { [ "$(lines "$1")" -ge "$2" ]; }

# wait_lines FILE N SECONDS
wait_lines() { wait_until "$3" "$2 lines in $(basename "$1")" has_lines "$1" "$2"; }

# seconds_of HH:MM:SS: seconds since midnight
seconds_of() { echo $((10#${1:0:2} * 3600 + 10#${1:3:2} * 60 + 10#${1:6:2})); }

# ---------------------------------------------------------------- the screen

# take_screen: a copy of the latest snapshot to read cells from (wx42 replaces
# the snapshot in one step, so the copy is one whole screen).
take_screen() {
  [ -f "$snapshot" ] || return 1
  cp "$snapshot" "$work/screen.txt"
}

# sample_screen: when the latest screen shows a period not seen before, appends
#   period|time|rejected|share|poor|tendency|live line
# to $work/periods (the tendency as shown under channel 8, the example
# station's pressure). One awk, so that polling keeps up with short periods.
last_sampled=
sample_screen() {
  local row
  row=$(screen_values "$snapshot" periodCount periodTime rejected share poor tendency live) || return 0
  [ -n "${row%%|*}" ] && [ "${row%%|*}" != "$last_sampled" ] || return 0
  last_sampled=${row%%|*}
  echo "$row" >>"$work/periods"
}

# watch_lines FILE N SECONDS: wait_lines, sampling the screen meanwhile.
watch_lines() {
  local deadline=$((SECONDS + $3))
  while [ "$(lines "$1")" -lt "$2" ]; do
    [ $SECONDS -lt $deadline ] || fail "timed out after $3 s waiting for $2 lines in $(basename "$1") ($(lines "$1") there)"
    wx42_running || fail "wx42 ended after $(lines "$1") lines"
    sample_screen
    sleep 0.02
  done
  sample_screen
}

# periods_match_lines FILE: every sampled period's time is that of its line.
periods_match_lines() {
  local z t rest line
  while IFS='|' read -r z t rest; do
    line=$(line_time "$1" "$z")
    [ "$line" = "$t" ] || fail "period $z shows $t on screen, its line has [$line]"
  done <"$work/periods"
}

# The example station's channels stay within what its sensors give; a value
# set read out of step puts a channel far outside.
#   plausible_means FIELDS_FILE
plausible_means() {
  awk '
    # 1 Luft, 2 Feucht, 3 Boden, 4 Windr., 5 Licht, 6 Innen, 7 Akku, 8 Druck
    BEGIN { split("-10 5 0 0 0 15 12 930", lo, " "); split("35 100 20 360 100 27 15 1000", hi, " ") }
    {
      for (c = 1; c <= 8; ++c) {
        v = $(c + 2) + 0
        if (v < lo[c] || v > hi[c]) { printf "line %d channel %d: %s outside %s..%s\n", NR, c, v, lo[c], hi[c]; bad = 1 }
      }
    }
    END { exit bad }' "$1"
}

# stop_and_check DATA_FILE: ends wx42 with "s" and checks what a user expects
# then: status 0, the data file equal to the RAM drive, every line whole, the
# station's means, each period seen on screen at its line's time. Leaves the
# lines' fields in $work/fields.
stop_and_check() {
  press_until_end s 30
  [ "$wx_status" = 0 ] || fail "\"s\" ended with status $wx_status"
  cmp -s "$ram" "$1" || fail "the data file differs from the RAM drive"
  data_fields "$1" >"$work/fields" || fail "a broken line"
  plausible_means "$work/fields" || fail "implausible means"
  periods_match_lines "$1"
}

# ---------------------------------------------------------------- the network

# free_port: a TCP port on 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# track_arrivals FILE: notes in the background when each line of FILE appears,
# "N SECONDS-SINCE-1970" per line in $work/arrivals, looking every 20 ms.
track_arrivals() {
  (n=0
   while :; do
     m=$(lines "$1")
     while [ "$n" -lt "$m" ]; do n=$((n + 1)); echo "$n $(date +%s.%N)"; done
     sleep 0.02
   done) >"$work/arrivals" 2>/dev/null &
  started $!
}

# lines_on_time FILE MAX_GAP: every line of FILE came within a second of the
# end of its period (the time it carries, which the clock gives in whole
# seconds: so within 2 s of that time), and no two periods lie more than
# MAX_GAP seconds apart (the acquisition never stood still).
lines_on_time() {
  python3 - "$1" "$work/arrivals" "$2" <<'PY' || fail "lines not on time (above)"
import sys, time
data, arrivals, max_gap = sys.argv[1], sys.argv[2], float(sys.argv[3])
came = {int(n): float(t) for n, t in (l.split() for l in open(arrivals))}
ends, bad = [], False
for n, line in enumerate(open(data, encoding="latin-1"), 1):
    end = time.mktime(time.strptime(line[:10] + " " + line[12:20], "%m-%d-%Y %H:%M:%S"))
    ends.append(end)
    if n in came and came[n] - end > 2.0:
        print(f"line {n} ({line[12:20]}) written {came[n] - end - 1:.2f} s after its period ended + 1 s"); bad = True
    if n not in came:
        print(f"line {n}: its arrival was not seen"); bad = True
for n in range(1, len(ends)):
    if ends[n] - ends[n - 1] > max_gap:
        print(f"lines {n} and {n + 1} are {ends[n] - ends[n - 1]:.0f} s apart"); bad = True
sys.exit(bad)
PY
}

# browser ARGS...: headless Chromium with a profile, home and caches of its own.
browser() {
  mkdir -p "$work/home"
  local profile
  profile=$(mktemp -d "$work/chromium.XXXXXX")
  HOME=$work/home XDG_CONFIG_HOME=$work/home XDG_CACHE_HOME=$work/home \
    timeout -k 5 90 chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
    --user-data-dir="$profile" --virtual-time-budget=6000 "$@" 2>>"$work/chromium.log"
}

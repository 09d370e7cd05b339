#!/usr/bin/env bash
# wx42 in its window under Xvfb: the test-run dialog answered with keys typed
# into the window; a screenshot of the window equal to the screen model scaled
# by 2; the keys "i" and "g" redrawing the charts without the balance bars;
# closing the window ending the program with status 0 and the data file
# complete; losing the X server ending it with status 1, one line on standard
# error and the data file complete. Exits 77 (skipped) where there is no Xvfb
# or xdotool.
#
# Usage: window_e2e.sh WX42 STATION_DIR
set -euo pipefail
[ -n "${WX_TRACE:-}" ] && set -x

for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

wx42=$(realpath "$1")
station=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/readers.sh"

# In a sanitizer build, leaks inside the libraries SDL loads are not ours.
export LSAN_OPTIONS="suppressions=$here/../lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
xvfb_pid=""
wx_pid=""
cleanup() {
  if [ -n "$wx_pid" ]; then kill "$wx_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in err.log xvfb.log; do
    if [ -s "$work/$log" ]; then echo "--- $log" >&2; cat "$work/$log" >&2; fi
  done
  exit 1
}
x11() { python3 "$here/window_x11.py" "$@"; }
# wait_end WHAT: wx42 ends within 10 s of WHAT; its exit status is in $status.
wait_end() {
  for _ in $(seq 100); do
    kill -0 "$wx_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$wx_pid" 2>/dev/null && fail "$1 did not end wx42"
  status=0
  wait "$wx_pid" || status=$?
  wx_pid=""
}

# A display of its own: Xvfb picks a free number and writes it once it is ready.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "SKIP: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 77
fi
export DISPLAY=":$(cat "$work/display")"

cp "$station"/* "$work/"
cd "$work"
# One value set every four seconds: the screen stands still long enough to be
# photographed between them, even on a busy machine.
"$wx42" --display window --test-rate 0.25 --seed 7 --snapshot s.png --ramdrive "$work/ram" >out.log 2>err.log &
wx_pid=$!

window=$(timeout 20 xdotool search --sync --name '^wx42$' | head -n 1) || fail "no window titled wx42"
# A screenshot needs the whole window on the screen, also once it has grown to
# the graphics screen's height.
xdotool windowmove --sync "$window" 0 0
xdotool windowfocus --sync "$window"

# Test run; periods of one value set (0.008 minutes); data file e2e.dat; the rest as offered.
for answer in j 0.008 "" "" "" "" "" e2e.dat "" ""; do
  if [ -n "$answer" ]; then xdotool type --delay 20 "$answer"; fi
  xdotool key Return
done

# Waits until the snapshot differs from the copy in $1 (or exists at all).
wait_snapshot_after() {
  for _ in $(seq 300); do
    if [ -f s.png ] && ! cmp -s s.png "$1"; then return 0; fi
    kill -0 "$wx_pid" 2>/dev/null || fail "wx42 ended early"
    sleep 0.05
  done
  fail "no new snapshot"
}

# Photographs the window right after a period's snapshot, when the screen
# stands still for a few seconds, and compares the two. A value set
# arriving in between spoils the pair: then the next one is taken.
window_shows_snapshot() {
  for _ in 1 2 3 4 5 6; do
    if [ -f s.png ]; then cp s.png snap.png; else : >snap.png; fi
    wait_snapshot_after snap.png
    sleep 0.2
    cp s.png snap.png
    x11 grab "$window" shot.ppm
    if ! cmp -s s.png snap.png; then
      echo "a value set came during the screenshot; again" >&2
      continue
    fi
    if x11 compare shot.ppm snap.png 2 >&2; then return 0; fi
  done
  return 1
}

window_shows_snapshot || fail "the window does not show the screen model scaled by 2"
[ "$(x11 count snap.png 9 50 0 594 80)" -gt 0 ] || fail "no balance bars to start with"

# "i" switches the balance chart off, which leaves the bars drawn so far; only
# the redraw of "g" takes them away.
xdotool type --delay 20 "ig"
cp s.png snap.png
wait_snapshot_after snap.png  # the keys wait for the next value set
window_shows_snapshot || fail "the window does not show the redrawn screen"
[ "$(x11 count snap.png 9 50 0 594 80)" -eq 0 ] || fail "\"g\" did not redraw the charts"

# Closing the window ends the program as Ctrl-C does: the RAM-drive lines reach
# the data file and the status is 0.
cp ram ram.before
x11 close "$window"
wait_end "closing the window"
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"
[ ! -s err.log ] || fail "wx42 said something on standard error"
[ -s e2e.dat ] || fail "no data file"
# Every line the RAM drive held before the close is in the data file, and every
# line is whole: all of one length, each field in its place, CR LF.
while IFS= read -r line; do
  grep -qxF -- "$line" e2e.dat || fail "line missing from the data file: $line"
done <ram.before
data_fields --fixed e2e.dat "$(cfg_channels t.cfg)" >/dev/null 2>fields.err || fail "$(cat fields.err)"
closed_lines=$(wc -l <e2e.dat)

# Losing the X server in the middle of a run ends wx42 with status 1 and one
# line on standard error, after the last copy: the data file holds every line
# of the RAM drive. A second run, ten value sets a second, one per period.
"$wx42" --display window --test-rate 10 --seed 7 --ramdrive "$work/ram.lost" >out.log 2>err.log &
wx_pid=$!
window=$(timeout 20 xdotool search --sync --name '^wx42$' | head -n 1) || fail "no window for the second run"
xdotool windowfocus --sync "$window"
for answer in j 0.008 "" "" "" "" "" lost.dat "" ""; do
  if [ -n "$answer" ]; then xdotool type --delay 20 "$answer"; fi
  xdotool key Return
done
for _ in $(seq 300); do
  [ -f ram.lost ] && [ "$(wc -l <ram.lost)" -ge 3 ] && break
  kill -0 "$wx_pid" 2>/dev/null || fail "wx42 ended before losing the display"
  sleep 0.1
done
[ -f ram.lost ] && [ "$(wc -l <ram.lost)" -ge 3 ] || fail "no lines on the RAM drive"
[ ! -s lost.dat ] || fail "lines in the data file before any copy"
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
wait_end "losing the display"
[ "$status" -eq 1 ] || fail "exit status $status after losing the display"
printf 'wx42: lost the connection to the display\n' | cmp -s - err.log ||
  fail "standard error after losing the display is not the one line"
[ -s lost.dat ] || fail "no data file after losing the display"
cmp -s ram.lost lost.dat || fail "the data file differs from the RAM drive after losing the display"
echo "PASS: $closed_lines data lines after closing the window, $(wc -l <lost.dat) after losing the display"

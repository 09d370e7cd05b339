#!/usr/bin/env bash
# The serial device goes away. First a hang-up with the device replaced (a USB
# adapter re-enumerating: a new device behind the same name): wx42 re-opens it
# and goes on. Then the device is gone for good: wx42 ends with status 1 and one
# line saying the device went away (no set-up hint: the name was right), and
# every line it wrote is in the data file on disk.
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=40
start_station --rate $rate --seed 17 --hangup-after 400
start_wx42 --clock-rate $rate
answers 0.25 device.dat
# 30 value sets a period; the hang-up comes in about the 12th.
watch_lines "$ram" 20 60
grep -q "hung up" "$work/station.err" || fail "stationsim did not hang up"
awk -F'|' '{ total += $3 } END { if (total > 10) { print total " rejected around one hang-up"; exit 1 } }' \
  "$work/periods" || fail "rejections"
log "went on after the hang-up: $(lines "$ram") periods, $(awk -F'|' '{ t += $3 } END { print t + 0 }' "$work/periods") value sets rejected in those seen"

stop_station
wait_exit 20
[ "$wx_status" = 1 ] || fail "a device gone for good ended with status $wx_status"
[ "$(lines "$work/wx42.err")" = 1 ] || fail "not one line on standard error"
grep -q "^wx42: $link: device went away (.*)$" "$work/wx42.err" ||
  fail "the message does not say the device went away: $(cat "$work/wx42.err")"
data=$run_dir/device.dat
cmp -s "$ram" "$data" || fail "the data file differs from the RAM drive"
data_fields "$data" >/dev/null || fail "a broken line"
log "gone for good: status 1, \"$(cat "$work/wx42.err")\", $(lines "$data") lines on disk"

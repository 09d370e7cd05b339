#!/usr/bin/env bash
# Bytes 0 and 255 in every position, and both mixed. 255 is also the byte with
# which the terminal driver marks a line error (and which it doubles when it is
# data): it must arrive as one byte of value 255, neither as an error (which
# would repeat the byte before) nor as two bytes (which would shift the set).
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=40

# run_with NAME MINUTES SETTLE STATIONSIM-OPTIONS...: four periods, then SIGTERM
# SETTLE seconds into the fifth; leaves the value fields of the lines in
# $work/NAME.fields (the wind speed, pulses over clock time, left out).
run_with() {
  local name=$1 minutes=$2 settle=$3
  shift 3
  start_station --rate $rate "$@"
  : >"$work/periods"
  last_sampled=
  start_wx42 --clock-rate $rate
  answers "$minutes" "$name.dat"
  watch_lines "$ram" 4 60
  # SIGTERM, not "s": with 0 in every position the battery reads 0 V, and the
  # low-voltage tones of every value set end just before the poll that drops keys.
  # It comes a little into the fifth period: a period's end may redraw the
  # screen, and the live line is back after the next value set.
  sleep "$settle"
  kill -TERM "$wx_pid"
  wait_exit 30
  [ "$wx_status" = 0 ] || fail "$name: SIGTERM ended it with status $wx_status"
  stop_station
  cmp -s "$ram" "$run_dir/$name.dat" || fail "$name: the data file differs from the RAM drive"
  data_fields "$run_dir/$name.dat" | cut -d" " -f3-10 >"$work/$name.fields" || fail "$name: a broken line"
  [ "$(sort -u "$work/$name.fields" | wc -l)" = 1 ] || fail "$name: the means of a constant station vary"
  awk -F'|' '$3 != 0 { print "period " $1 ": " $3 " rejected"; bad = 1 } END { exit bad }' "$work/periods" ||
    fail "$name: value sets rejected"
  # The live value line of the last screen (a period's end may have redrawn the
  # screen): after the eight channels, position 11, the anemometer pulses, as read.
  take_screen || fail "$name: no screen"
  pulses[$name]=$(screen_values "$work/screen.txt" pulses)
  log "$name: $(lines "$run_dir/$name.dat") lines of [$(head -n 1 "$work/$name.fields")], pulses ${pulses[$name]}"
}
declare -A pulses

# The low-voltage tones take 0.2 s a value set.
run_with zeros 0.05 0.6 --bytes-all 0
[ "${pulses[zeros]}" = 0 ] || fail "all zeros: pulses shown as ${pulses[zeros]}"
run_with ones 0.25 0.15 --bytes-all 255
[ "${pulses[ones]}" = 255 ] || fail "all 255: pulses shown as ${pulses[ones]}"
# The converted means differ wherever the two bytes convert differently.
[ "$(cat "$work/zeros.fields")" != "$(cat "$work/ones.fields")" ] || fail "0 and 255 give the same means"

# Mixed: 255 and 0 alternate through the positions, the pulses (position 11)
# are 255, and position 14 is 255 before the next set's first byte.
printf '\377\000\377\000\377\000\377\000\377\000\377\000\000\377%.0s' $(seq 3000) >"$work/mixed.bin"
[ "$(stat -c %s "$work/mixed.bin")" = 42000 ] || fail "the replay file is not 3000 value sets"
run_with mixed 0.25 0.15 --replay "$work/mixed.bin"
[ "${pulses[mixed]}" = 255 ] || fail "mixed: pulses shown as ${pulses[mixed]}"
# Channel by channel, each takes the mean of the run in which its byte was the
# same (the humidity, which the dew point ties to the temperature, left out).
read -r -a zero <<<"$(head -n 1 "$work/zeros.fields")"
read -r -a one <<<"$(head -n 1 "$work/ones.fields")"
read -r -a mixed <<<"$(head -n 1 "$work/mixed.fields")"
for c in 0 2 4 6; do [ "${mixed[c]}" = "${one[c]}" ] || fail "mixed: channel $((c + 1)) is ${mixed[c]}, with 255 ${one[c]}"; done
for c in 3 5 7; do [ "${mixed[c]}" = "${zero[c]}" ] || fail "mixed: channel $((c + 1)) is ${mixed[c]}, with 0 ${zero[c]}"; done
log "mixed: channels 1, 3, 5, 7 read as with 255, channels 4, 6, 8 as with 0"

#!/usr/bin/env bash
# A clean station for a simulated day of two-minute periods, wx42's clock and
# stationsim both running 480 times as fast (a day in three minutes): one line
# per period with the date rolling over at midnight, the automatic copies every
# 360 acquisition calls, the hour marks under the charts and their move with the
# scrolls, the three-hour pressure tendency, and "s" at the end with the data
# file complete.
source "$(dirname "$0")/wx42_lib.sh" "$@"

rate=480
periods=725   # a day is 720 periods of two minutes
start_station --rate $rate --seed 5
start_wx42 --clock-rate $rate
answers 2     # the composed data-file name, the RAM drive on

wait_lines "$ram" 1 60
first_time=$(line_time "$ram" 1)
first_seconds=$(seconds_of "$first_time")

data_file() { ls "$run_dir"/*.dat 2>/dev/null; }

# copy_holds N: the data file holds exactly the first N lines of the RAM drive.
copy_holds() {
  local data n
  data=$(data_file) || fail "no data file after the automatic copy"
  n=$(lines "$data")
  [ "$n" = "$1" ] || fail "the automatic copy holds $n lines, expected $1"
  head -n "$1" "$ram" | cmp -s - "$data" || fail "the automatic copy is not the RAM drive's first $1 lines"
  log "automatic copy: $1 lines, the same as on the RAM drive"
}

# While the day runs: the screen before three hours have passed, the copies.
# The first copy comes with acquisition call 360 (the start-up value set is
# call 1), in period 359, before its line: lines 1-358; the second in period 719.
copy1=0 copy2=0
deadline=$((SECONDS + 360))
while :; do
  n=$(lines "$ram")
  [ "$n" -ge $periods ] && break
  [ $SECONDS -lt $deadline ] || fail "only $n of $periods periods after 360 s"
  wx42_running || fail "wx42 ended after $n periods"
  if [ $copy1 = 0 ] && [ "$n" -ge 362 ]; then
    [ "$n" -le 700 ] || fail "missed the window of the first copy"
    copy_holds 358
    copy1=1
  fi
  if [ $copy2 = 0 ] && [ "$n" -ge 722 ]; then
    copy_holds 718
    copy2=1
  fi
  # The data file is there from the start (held for the run), empty.
  if [ "$n" -lt 358 ] && [ -s "$(data_file)" ]; then
    fail "lines in the data file before the first automatic copy ($n lines)"
  fi
  sample_screen
  sleep 0.05
done

# The screens seen: nothing rejected from a clean station, and no tendency
# before a sample is three hours (10680 s at the least) old.
awk -F'|' -v first="$first_seconds" '
  function secs(t) { return substr(t, 1, 2) * 3600 + substr(t, 4, 2) * 60 + substr(t, 7, 2) }
  {
    if ($3 != 0) { print "period " $1 ": " $3 " value sets rejected"; bad = 1 }
    if ($5 != 0) { print "period " $1 ": " $5 " poor-reception periods"; bad = 1 }
    elapsed = (secs($2) - first + 86400) % 86400
    if ($1 <= 200 && elapsed < 10500) {
      if ($6 != "") { print "period " $1 ": a tendency " $6 " after " elapsed " s"; bad = 1 }
      if (elapsed > 7200) ++blank
    }
  }
  END {
    if (!blank) { print "no screen seen between two and three hours"; bad = 1 }
    if (!bad) printf "%d screens seen: nothing rejected, no tendency before three hours (%d seen after two)\n", NR, blank
    exit bad
  }' "$work/periods" || fail "the screens of the day"
[ $copy1 = 1 ] && [ $copy2 = 1 ] || fail "an automatic copy was not checked"

# The screen of the last period before "s", against the lines written so far.
take_screen || fail "no screen"
cp "$work/screen.txt" "$work/day_screen.txt"
z=$(screen_values "$work/screen.txt" periodCount)
[ "$z" -ge $periods ] || fail "the screen shows period $z"
head -n "$z" "$ram" >"$work/day_lines"
[ "$(lines "$work/day_lines")" = "$z" ] || fail "fewer lines than the $z periods shown"
[ "$(line_time "$work/day_lines" "$z")" = "$(screen_values "$work/screen.txt" periodTime)" ] ||
  fail "line $z has another time than the screen's period $z"
data_fields "$work/day_lines" >"$work/day_fields" || fail "a broken line"

# Hour marks: the periods at which the hour of the time changes, at the chart
# column of their period, moved left by 144 columns (18 text columns) at each
# scroll (after period 544, then every 144) and dropped when they leave the
# chart. The hour is read once by the main cycle and once for the line, a few
# clock seconds apart, so a mark may sit one period later than the lines say.
hours=$(screen_cells "$work/screen.txt" hourMarks)
awk -v row="$hours" '
  function even(x,   r, f) { r = int(x); f = x - r; return f > 0.5 ? r + 1 : f < 0.5 ? r : r + r % 2 }
  {
    hour = substr($2, 1, 2) + 0
    ++index_
    if (NR > 1 && hour != last) { ++m; x[m] = index_ + 49; col[m] = int(index_ + 45) / 8; h[m] = hour }
    last = hour
    if (index_ == 544) {
      j = 0
      for (k = 1; k <= m; ++k) if (x[k] - 144 > 49) { ++j; x[j] = x[k] - 144; col[j] = col[k] - 18; h[j] = h[k] }
      m = j
      index_ = 400
      ++scrolls
    }
  }
  END {
    shown = 0
    for (p = 1; p <= 80; ++p) {
      if (substr(row, p, 1) !~ /[0-9]/ || (p > 1 && substr(row, p - 1, 1) ~ /[0-9]/)) continue
      len = match(substr(row, p), /^[0-9]+/) ? RLENGTH : 0
      if (len > 2) { print "hour row: digits run together at column " p ": " row; exit 1 }
      c = len == 2 ? p : p - 1
      hh = substr(row, p, len) + 0
      ++shown
      found = 0
      for (k = 1; k <= m; ++k) if (h[k] == hh && even(col[k]) - c <= 1 && c - even(col[k]) <= 1) found = 1
      if (!found) { printf "hour %d at column %d is not a mark of the lines\n", hh, c; bad = 1 }
    }
    if (scrolls < 2) { print "only " scrolls " scrolls in " NR " periods"; bad = 1 }
    if (shown < 10 || shown - m > 1 || m - shown > 1) { printf "%d hour marks shown, %d expected\n", shown, m; bad = 1 }
    if (!bad) printf "%d hour marks after %d scrolls, each at its period\n", shown, scrolls
    exit bad
  }' "$work/day_fields" || fail "hour marks: [$hours]"

# The tendency shown: the pressure of a recent period less that of a period
# three hours (10680-10920 s, a few seconds' leeway for the reading) before it.
shown_tendency=$(screen_values "$work/screen.txt" tendency)
[ -n "$shown_tendency" ] || fail "no tendency after a day"
awk -v shown="$shown_tendency" -v z="$z" '
  function secs(t) { return substr(t, 1, 2) * 3600 + substr(t, 4, 2) * 60 + substr(t, 7, 2) }
  { t[NR] = secs($2); p[NR] = $10 }
  END {
    for (k = z - 3; k < z; ++k)
      for (j = 1; j < k; ++j) {
        age = t[k] - t[j]; if (age < 0) age += 86400
        d = p[k] - p[j] - shown
        if (age >= 10670 && age <= 10930 && d <= 0.15 && d >= -0.15) {
          printf "tendency %s hPa: period %d less period %d, %d s before\n", shown, k, j, age; exit 0
        }
      }
    print "the tendency " shown " is no three-hour difference of the lines"; exit 1
  }' "$work/day_fields" || fail "tendency"


press_until_end s 30
[ "$wx_status" = 0 ] || fail "\"s\" ended with status $wx_status"
take_screen
[ "$(screen_cells "$work/screen.txt" finalCopy)" = "Umspeicherung Ramdisk auf Platte" ] ||
  fail "no transfer message at the end"
data=$(data_file)
cmp -s "$ram" "$data" || fail "after \"s\" the data file differs from the RAM drive"
total=$(lines "$data")
[ "$total" -ge "$z" ] || fail "$total lines after \"s\", the screen showed period $z"
data_fields "$data" >"$work/all_fields" || fail "a broken line"
plausible_means "$work/all_fields" || fail "implausible means from a clean station"

# The name composed from the start: year, month, day, hour of the dialog,
# which lies before the first line and within the hour before it.
name=$(basename "$data")
[[ $name =~ ^[0-9]{8}\.dat$ ]] || fail "data file name $name"
first_date=$(head -n 1 "$work/all_fields" | cut -d' ' -f1)
first_epoch=$(date -d "${first_date:6:4}-${first_date:0:2}-${first_date:3:2} $first_time" +%s)
name_epoch=$(date -d "20${name:0:2}-${name:2:2}-${name:4:2} ${name:6:2}:00:00" +%s)
[ $((first_epoch - name_epoch)) -ge 0 ] && [ $((first_epoch - name_epoch)) -lt 7200 ] ||
  fail "name $name does not fit the first line at $first_date $first_time"

# The accelerated clock: times rise period by period, and where they fall back
# at midnight the date is the next day.
awk '
  function secs(t) { return substr(t, 1, 2) * 3600 + substr(t, 4, 2) * 60 + substr(t, 7, 2) }
  NR > 1 {
    s = secs($2)
    if ($1 == lastDate) { if (s <= last) { print "time falls back on line " NR; exit 1 } }
    else {
      cmd = "date -d \"" substr(lastDate, 7, 4) "-" substr(lastDate, 1, 5) " 12:00 +1 day\" +%m-%d-%Y"
      cmd | getline next_; close(cmd)
      if ($1 != next_ || s >= last) { print "date " lastDate " to " $1 " on line " NR; exit 1 }
      ++days
    }
    span += (s - last + 86400) % 86400
  }
  { lastDate = $1; last = secs($2) }
  END {
    if (days < 1 || span < 20 * 3600) { printf "%d midnights, %.1f h in %d lines\n", days, span / 3600, NR; exit 1 }
    printf "%d lines over %.1f clock hours, %d midnight(s)\n", NR, span / 3600, days
  }' "$work/all_fields" || fail "dates and times"
log "$total periods on disk, data file $name"

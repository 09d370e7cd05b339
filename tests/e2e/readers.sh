# shellcheck shell=bash
# Readers of what the programs leave behind, for the end-to-end scripts: a
# data line split into its fields, the cells of wx42's text snapshot by name,
# and the codes of brismon's screen. Every script reads these through here, so
# the layout of a line or a screen is written down once. Sourced (bash); each
# reader is one awk, quick enough to poll a screen many times a second.
#
# How the tests are organised (all run by ctest, from build/):
#   ctest -L unit     tests/<layer>/        one layer's code, no processes
#   ctest -L replay   tests/replay/         recorded station bytes through stationsim
#                                           and wx42; the data file, every screen and
#                                           the last word compared byte for byte
#   ctest -L e2e      tests/e2e/*.sh        what needs a live process: signals, full
#                                           disks, devices that go away, a running
#                                           clock, terminals, windows, unattended starts;
#                                           they check properties (a whole line, a count
#                                           on screen), not bytes
#   ctest -L long     tests/e2e/long_run.sh a million value sets, memory held flat
# A scenario that needs only bytes in and outputs out belongs in tests/replay.

# ---------------------------------------------------------------- data lines

# A data line, positions counted from 1, N channels (8 for the example station):
#   1-10   date, month-day-year         11-12  two blanks
#   13-20  time, hours:minutes:seconds
#   21 + 7(c-1), 7 wide                  mean of channel c = 1..N, "#####.#"
#   21 + 7N, 6 wide                      wind speed, "####.#" (-99.9 when not measured)
#   CR LF
# A number too wide for its field is written in full after a "%" and ends one
# character after its point; the later fields move right. So a line is split
# by position, never by blanks.

# data_fields [--fixed] FILE [CHANNELS]: one row per data line, its fields
# blank-separated: date, time, the N channel means (columns 3 to N + 2), the
# wind speed (column N + 3), a "%" taken off. Status 1, with the line and what
# is wrong on standard error, when a line breaks the layout. --fixed: a field
# may not overflow either, so every line is 26 + 7N characters and CR LF.
data_fields() {
  local fixed=0
  if [ "$1" = --fixed ]; then fixed=1; shift; fi
  awk -v n="${2:-8}" -v file="$1" -v fixed="$fixed" '
    function bad(why) { printf "%s line %d: %s: [%s]\n", file, NR, why, $0 > "/dev/stderr"; err = 1; exit 1 }
    {
      if (substr($0, length($0), 1) != "\r") bad("no CR LF")
      line = substr($0, 1, length($0) - 1)
      if (substr(line, 1, 10) !~ /^[01][0-9]-[0-3][0-9]-[0-9][0-9][0-9][0-9]$/) bad("date")
      if (substr(line, 11, 2) != "  ") bad("blanks after the date")
      if (substr(line, 13, 8) !~ /^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$/) bad("time")
      out = substr(line, 1, 10) " " substr(line, 13, 8)
      pos = 21
      for (c = 1; c <= n + 1; ++c) {
        w = c <= n ? 7 : 6
        if (substr(line, pos, 1) == "%") {
          if (fixed) bad("field " c " overflowed")
          rest = substr(line, pos)
          dot = index(rest, ".")
          if (dot == 0) bad("overflowed field " c " without a point")
          f = substr(rest, 1, dot + 1)
        } else {
          f = substr(line, pos, w)
          if (f !~ /^ *-?[0-9]+\.[0-9]$/) bad("field " c)
        }
        pos += length(f)
        sub(/^ +/, "", f)
        sub(/^%/, "", f)
        out = out " " f
      }
      if (pos != length(line) + 1) bad("characters after the wind speed")
      print out
    }
    END { exit err }' "$1"
}

# line_time FILE N: the time of line N as it stands at positions 13-20.
line_time() { awk -v n="$2" 'NR == n { print substr($0, 13, 8); exit }' "$1"; }

# whole_lines FILE: the lines that have their CR LF (a line being written, or
# cut off, has not).
whole_lines() { grep -a $'\r$' "$1"; }

# cfg_channels FILE: the channel count of a station configuration, its first line.
cfg_channels() { awk 'NR == 1 { sub(/\r$/, ""); print $1 + 0; exit }' "$1"; }

# ---------------------------------------------------------------- wx42's screen

# Places on the 80 x 60 text snapshot (--snapshot FILE.txt):
#   name         row column width
screen_places='
live           1    1   80   the live value line, or a message in its place
pulses         1   56   19   the anemometer pulses as read, after the 8 channels of the live line
notice         3    8   72   what went wrong with the files of the run, or else on the network
finalCopy     20   10   32   the message of the last copy to disk at the end
hourMarks     51    1   80   the hours under the charts
periodTime    53   57    8   time of the period output
rejected      53   67    4   value sets rejected in the period
means         55    1   55   the period means, channel c at column 7c - 6
periodCount   55   59    6   "Z:" periods of the run
share         55   67    6   rejected share of the period in percent
minutes       57   61    4   averaging time in minutes
poor          57   70    8   periods with more than 50 % rejected
tendency      59   50    6   three-hour pressure tendency, under channel 8 (the example station pressure)
'

# screen_place NAME: "ROW COLUMN WIDTH" of a place (for a screen laid out in
# other rows, as a folded terminal pane).
screen_place() {
  awk -v name="$1" '$1 == name { print $2, $3, $4; found = 1 } END { exit !found }' <<<"$screen_places"
}

# screen_values FILE NAME...: the text at those places of a snapshot, blanks
# around it taken off, "|" between places; screen_cells the same as it stands
# (a whole row keeps its columns). Columns count characters; a letter outside
# ASCII reads as "?". Status 1 when there is no snapshot yet.
screen_values() { screen_read_ 1 "$@"; }
screen_cells() { screen_read_ 0 "$@"; }
screen_read_() {
  local trim=$1 file=$2
  shift 2
  [ -f "$file" ] || return 1
  LC_ALL=C awk -v places="$screen_places" -v names="$*" -v trim="$trim" '
    BEGIN {
      split(places, lines, "\n")
      for (i in lines) { split(lines[i], f, " "); row[f[1]] = f[2]; col[f[1]] = f[3]; width[f[1]] = f[4] }
    }
    { gsub(/[\300-\377][\200-\277]+/, "?"); r[NR] = $0 }
    END {
      k = split(names, want, " ")
      for (i = 1; i <= k; ++i) {
        if (!(want[i] in row)) { print "no place " want[i] " on the screen" > "/dev/stderr"; exit 2 }
        s = substr(sprintf("%-80s", r[row[want[i]]]), col[want[i]], width[want[i]])
        if (trim) gsub(/^ +| +$/, "", s)
        out = out (i > 1 ? "|" : "") s
      }
      print out
    }' "$file"
}

# ---------------------------------------------------------------- brismon's screen

# brismon_codes FILE: the codes of every snapshot row that holds some, but the
# first (the port may have been opened in the middle of a value set) and the
# last (it may be cut off); one row a line, the numbers blank-separated.
# brismon writes each code right-aligned in five characters; a row written
# otherwise makes status 1, with the row on standard error.
brismon_codes() {
  awk -v file="$1" '
    NF { rows[++n] = $0 }
    END {
      for (i = 2; i < n; ++i) {
        row = rows[i]
        out = ""
        ok = length(row) % 5 == 0
        for (p = 1; ok && p < length(row); p += 5) {
          code = substr(row, p, 5)
          if (code !~ /^ +[0-9]+$/ || code + 0 > 255) ok = 0
          out = out (p > 1 ? " " : "") code + 0
        }
        if (!ok) { printf "%s: not codes of five characters: [%s]\n", file, row > "/dev/stderr"; exit 1 }
        print out
      }
    }' "$1"
}

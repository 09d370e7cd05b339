#!/usr/bin/env bash
# Runs wx42 on damaged station files. A file the program cannot use ends it at
# start-up with exactly one line naming the file and the fault, and status 1; a
# file with odd but readable values (huge numbers, unknown types, colours
# outside 0-15) lets it run until "s" ends it with status 0.
#
#   bad_files.sh WX42 STATION_DIR
set -uo pipefail

wx42=$(realpath "${1:?usage: bad_files.sh WX42 STATION_DIR}")
station=$(realpath "${2:?usage: bad_files.sh WX42 STATION_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Answers: a run on the line with the defaults (port 1, 1.cfg), or a test run
# (t.cfg) of one value set a period ("-4" minutes) or of two (0.016 minutes,
# 1.92 value sets) writing wx.dat directly.
line_run=$'n\n\n\n'
test_run=$'j\n-4\n\n\n\n\n\nwx.dat\nn\n\n'
test_run_two_sets=$'j\n0.016\n\n\n\n\n\nwx.dat\nn\n\n'
# The same with the RAM drive on, and writing fifo.dat directly.
test_run_ram=$'j\n-4\n\n\n\n\n\nwx.dat\n\n\n'
test_run_fifo=$'j\n-4\n\n\n\n\n\nfifo.dat\nn\n\n'

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

megabyte=1048576
all_bytes() { printf "$(printf '\\%03o' $(seq 0 255))"; }
numbers() { for ((k = 1; k <= $1; k++)); do printf '%s\r\n' "${2:-$k}"; done; }

# case NAME ANSWERS EXPECTED_STATUS EXPECTED_STDERR DAMAGE...
# The damage runs in a fresh copy of the station directory. With status 0 the
# run gets "s" after a second and must have written data lines. OPTS, when
# set, takes the place of "--ramdrive <case directory>/ram".
case_() {
  local name=$1 answers=$2 status=$3 expected=$4
  shift 4
  local dir="$work/$name"
  mkdir -p "$dir"
  cp "$station"/*.cfg "$station"/*.tab "$dir"/
  (cd "$dir" && eval "$*") || { fail "$name: could not damage the files"; return; }
  local got before=$failures
  local opts=${OPTS:---ramdrive $dir/ram}
  (
    cd "$dir" || exit 99
    if [ "$status" = 0 ]; then
      { printf '%s' "$answers"; sleep 1; printf 's'; } |
        timeout 60 "$wx42" --display headless --seed 1 $opts --log "$dir/log" >out 2>err
    else
      printf '%s' "$answers" | timeout 60 "$wx42" --display headless --seed 1 $opts --log "$dir/log" >out 2>err
    fi
  )
  got=$?
  if [ "$got" = 124 ]; then fail "$name: still running after 60 s"; return; fi
  [ "$got" = "$status" ] || fail "$name: status $got, expected $status"
  [ -s "$dir/out" ] && fail "$name: wrote to standard output: $(head -c 200 "$dir/out")"
  if [ -n "$expected" ]; then
    [ "$(wc -l <"$dir/err")" = 1 ] || fail "$name: not one line on standard error: $(cat -A "$dir/err")"
    [ "$(cat "$dir/err")" = "$expected" ] || fail "$name: said '$(cat -A "$dir/err")', expected '$expected'"
  else
    [ -s "$dir/err" ] && fail "$name: said '$(cat "$dir/err")'"
    [ "$status" = 0 ] && ! grep -q . "$dir/wx.dat" 2>/dev/null && fail "$name: no data lines written"
    # Every value is written with digits, a missing one as -99.9.
    [ "$status" = 0 ] && grep -qiE 'inf|nan' "$dir/wx.dat" 2>/dev/null &&
      fail "$name: a value without digits: $(grep -m1 -iE 'inf|nan' "$dir/wx.dat")"
  fi
  ((failures == before)) && echo "ok: $name"
}

# Refused at start-up.
case_ empty_cfg "$line_run" 1 'wx42: 1.cfg: ends before the channel count' ': >1.cfg'
case_ binary_cfg "$line_run" 1 \
  'wx42: 1.cfg: the channel count: not a number: "\x00\x01\x02\x03\x04\x05\x06\x07\x08"' 'all_bytes >1.cfg'
case_ cfg_cut_short "$line_run" 1 'wx42: 1.cfg: ends before channel line 4' 'head -n 4 "$station/1.cfg" >1.cfg'
case_ nine_channels "$line_run" 1 'wx42: 1.cfg: the channel count is 9, not a whole number from 0 to 8' \
  'sed -i "1s/8/9/" 1.cfg'
case_ cfg_is_a_directory "$line_run" 1 'wx42: 1.cfg: Is a directory' 'rm 1.cfg && mkdir 1.cfg'
case_ empty_test_cfg "j"$'\n' 1 'wx42: t.cfg: ends before the channel count' ': >t.cfg'
case_ binary_kty "$line_run" 1 \
  'wx42: kty.tab: number 1 of 256: not a number: "\x00\x01\x02\x03\x04\x05\x06\x07\x08"' 'all_bytes >kty.tab'
case_ nan_in_hyg "$line_run" 1 'wx42: hyg.tab: number 100 of 256: not a number: "nan"' \
  '{ numbers 99; printf "nan\r\n"; numbers 156; } >hyg.tab'
case_ inf_in_baro "$line_run" 1 'wx42: baro.tab: number 1 of 256: not a number: "inf"' \
  '{ printf "inf\r\n"; numbers 255; } >baro.tab'
case_ short_baro "$line_run" 1 'wx42: baro.tab: too few numbers: 255 of 256' 'numbers 255 >baro.tab'
# A station file not there at all: the directory is named, and what a station directory is.
case_ missing_lux "$line_run" 1 "wx42: lux.tab: No such file or directory in $work/missing_lux; wx42 runs in a \
station directory, which holds the configuration (*.cfg) and the tables kty.tab, baro.tab, hyg.tab and lux.tab, \
such as a copy of the example station/ (installed in share/wx42/station); see --station-dir" 'rm lux.tab'
case_ cfg_past_1_mb "$line_run" 1 'wx42: 1.cfg: larger than 1 MB, not a station file' \
  '{ cat "$station/1.cfg"; head -c $megabyte /dev/zero | tr "\0" " "; } >1.cfg'
case_ kty_is_dev_zero "$line_run" 1 'wx42: kty.tab: larger than 1 MB, not a station file' 'ln -sf /dev/zero kty.tab'
# A FIFO nobody writes reads as an empty file instead of holding the start.
case_ lux_is_a_fifo "$line_run" 1 'wx42: lux.tab: too few numbers: 0 of 256' 'rm lux.tab && mkfifo lux.tab'

# Where the lines would go: a FIFO or a device that takes no lines to copy is
# refused (and never holds the start), so is a private directory open to others.
case_ data_file_is_a_fifo "$test_run_fifo" 1 'wx42: fifo.dat: is neither a regular file nor a device' 'mkfifo fifo.dat'
case_ ram_drive_is_a_fifo "$test_run_ram" 1 "wx42: $work/ram_drive_is_a_fifo/ram: is not a regular file" 'mkfifo ram'
OPTS="--ramdrive /dev/null" case_ ram_drive_is_dev_null "$test_run_ram" 1 'wx42: /dev/null: is not a regular file' :
OPTS="--ramdrive-dir $work/open_private_directory" case_ open_private_directory "$test_run_ram" 1 \
  "wx42: $work/open_private_directory/wx42-$(id -u): is open to other users (it must have mode 0700)" \
  'mkdir -m 0755 "wx42-$(id -u)"'

# Read and used as written.
case_ huge_and_negative_tables "$test_run" 0 '' \
  'numbers 256 3.4028234e38 >kty.tab && numbers 256 -3.4e38 >lux.tab && numbers 300 -40 >hyg.tab'
# Two value sets of the largest float sum past the float range.
case_ huge_tables_two_sets "$test_run_two_sets" 0 '' 'numbers 256 3.4028234e38 >kty.tab'
case_ unknown_types_and_colours "$test_run" 0 '' \
  'printf "4\r\n1xFremd x     99\r\n2TLuft  C     -3\r\n3tBoden C     16\r\n4hLicht %%    255\r\n1,1,3,0,0.138,-3.3\r\n" >t.cfg'

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi

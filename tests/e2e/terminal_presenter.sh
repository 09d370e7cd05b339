#!/usr/bin/env bash
# wx42 and brismon in a real terminal (a tmux pane): the graphics screen shows
# the value table as text and the charts as Braille, folded in a smaller pane,
# a request to enlarge a pane that is too small; brismon shows the codes; and
# after Ctrl-C the shell gets its terminal back as it was.
#
# Usage: terminal_presenter.sh BIN_DIR STATION_DIR wx42|brismon ROWS
# Exits 77 (skipped) where tmux is missing.
set -u

bin=$1
station=$2
what=$3
rows=${4:-60}

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
source "$(dirname "$0")/readers.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/wx-terminal.XXXXXX")
socket=$work/tmux.sock
screen=$work/screen.txt
sim=
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null
  [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

tmx() { tmux -S "$socket" -f /dev/null "$@"; }

fail() {
  echo "FAIL: $*"
  echo "---- pane ----"
  cat "$screen" 2>/dev/null
  echo "--------------"
  exit 1
}

capture() { tmx capture-pane -p -t e2e >"$screen"; }

# Waits until the pane shows a line matching the extended regular expression
# (optionally only on line N): wait_for REGEX [N] [SECONDS] [WHY IT FAILED]
wait_for() {
  local regex=$1 line=${2:-} seconds=${3:-30} why=${4:-}
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    capture
    if [ -n "$line" ]; then
      sed -n "${line}p" "$screen" | grep -qE -- "$regex" && return 0
    else
      grep -qE -- "$regex" "$screen" && return 0
    fi
    sleep 0.2
  done
  fail "${why:-no line ${line:+$line }matching '$regex' within ${seconds}s}"
}

# Braille characters (U+2800-U+28FF, UTF-8 E2 A0 80 to E2 A3 BF) on the pane.
braille_count() { LC_ALL=C grep -aoP '\xE2[\xA0-\xA3][\x80-\xBF]' "$screen" | wc -l; }

line_of() { sed -n "$1p" "$screen"; }

# The pane resized, and the program's answer to it awaited.
resize() { tmx resize-window -t e2e -x "$1" -y "$2"; }

# Ctrl-C ends the program; the shell's prompt returns and the terminal is
# cooked and echoing again.
interrupt_and_check_terminal() {
  tmx send-keys -t e2e C-c
  wait_for '^e2e\$ ?$' "" 15
  tmx send-keys -t e2e "stty -a" Enter
  wait_for '(^| )-?icanon( |$)' "" 10 "the shell did not run 'stty -a': terminal left without line input?"
  grep -qE '(^| )icanon( |$)' "$screen" || fail "icanon not restored"
  grep -qE '(^| )echo( |$)' "$screen" || fail "echo not restored"
  grep -qE '(^| )(-icanon|-echo)( |$)' "$screen" && fail "terminal left in raw mode"
  return 0
}

# The pane row of a place on wx42's screen: folded, two screen rows share one.
pane_row() {
  local row
  read -r row _ <<<"$(screen_place "$1")"
  if [ "$2" = yes ]; then echo $(((row + 1) / 2)); else echo "$row"; fi
}

# Checks the wx42 graphics screen on the pane: full (60 rows) or folded (30).
check_wx42_screen() {
  local folded=$1
  local tableTime means minutes
  tableTime=$(pane_row periodTime "$folded")
  means=$(pane_row means "$folded")
  minutes=$(pane_row minutes "$folded")
  wait_for '[0-9]{2}:[0-9]{2}:[0-9]{2}' "$tableTime" 60
  capture
  line_of "$minutes" | grep -q 'Min:' || fail "no 'Min:' label in row $minutes"
  [ "$(line_of "$means" | grep -oE -- '-?[0-9]+\.[0-9]' | wc -l)" -ge 8 ] || fail "no period means in row $means"
  [ "$(braille_count)" -ge 300 ] || fail "charts not shown as Braille ($(braille_count) Braille characters)"
  if [ "$folded" = yes ]; then
    [ -z "$(sed -n '31,$p' "$screen" | tr -d ' \n')" ] || fail "folded screen goes beyond 30 rows"
  fi
  return 0
}

tmx -u new-session -d -s e2e -x 80 -y "$rows" -c "$work" "env PS1='e2e\$ ' sh"
wait_for '^e2e\$ ?$' "" 10

case $what in
  wx42)
    cp "$station"/*.cfg "$station"/*.tab "$work"/
    tmx send-keys -t e2e "'$bin/wx42' --display terminal --test-rate 200 --ramdrive '$work/ram'" Enter
    wait_for 'Testlauf' "" 15
    tmx send-keys -t e2e j Enter
    for _ in 1 2 3 4 5 6 7 8 9; do
      sleep 0.3
      tmx send-keys -t e2e Enter
    done
    if [ "$rows" -ge 60 ]; then
      check_wx42_screen no
      resize 80 20
      wait_for 'Bitte das Terminal auf mindestens 80x30 Zeichen vergr.*ern \(jetzt 80x20\)' 1 10
      resize 80 40
      check_wx42_screen yes
    else
      check_wx42_screen yes
    fi
    interrupt_and_check_terminal
    ls "$work"/*.dat >/dev/null 2>&1 || fail "no data file written"
    ;;
  brismon)
    "$bin/stationsim" --link "$work/com1" >"$work/stationsim.out" 2>&1 &
    sim=$!
    for _ in $(seq 50); do [ -e "$work/com1" ] && break; sleep 0.1; done
    [ -e "$work/com1" ] || fail "stationsim did not start"
    tmx send-keys -t e2e "'$bin/brismon' --display terminal --com1 '$work/com1'" Enter
    # One transmission per line: 14 codes.
    wait_for '^( +[0-9]{1,3}){14} *$' "" 15
    sleep 1.2
    capture
    [ "$(grep -cE '^( +[0-9]{1,3}){14} *$' "$screen")" -ge 2 ] || fail "fewer than two transmissions shown"
    resize 80 20
    wait_for 'Bitte das Terminal auf mindestens 80x30 Zeichen vergr.*ern \(jetzt 80x20\)' 1 10
    resize 80 60
    wait_for '^( +[0-9]{1,3}){14} *$' "" 10
    interrupt_and_check_terminal
    ;;
  *)
    echo "unknown program: $what"
    exit 2
    ;;
esac
echo "ok"

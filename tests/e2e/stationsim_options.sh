#!/usr/bin/env bash
# stationsim's command line: --version and --help, and a bad option told in
# one line that points to --help, with status 2 and nothing on standard output.
STATIONSIM=$1 VERSION=$2
. "$(dirname "$0")/lib.sh"

out=$("$STATIONSIM" --version) || fail "--version: status $?"
[ "$out" = "stationsim $VERSION" ] || fail "--version says '$out'"
"$STATIONSIM" --help >"$work/help.txt" || fail "--help: status $?"
head -n 1 "$work/help.txt" | grep -q '^Usage: stationsim' || fail "--help does not begin with the usage"
grep -q -- '--version' "$work/help.txt" || fail "--help does not name --version"

# Arguments, then the line expected on standard error.
while IFS='|' read -r args expected; do
  status=0
  # shellcheck disable=SC2086
  "$STATIONSIM" $args >"$work/bad.out" 2>"$work/bad.err" || status=$?
  [ "$status" = 2 ] || fail "$args: status $status"
  [ ! -s "$work/bad.out" ] || fail "$args: wrote to standard output"
  [ "$(cat "$work/bad.err")" = "$expected" ] || fail "$args: said '$(cat "$work/bad.err")', not '$expected'"
done <<'CASES'
--rate x|stationsim: --rate: "x" is not a number from 0.001 to 1000; try --help
--rate 0|stationsim: --rate: "0" is not a number from 0.001 to 1000; try --help
--rate|stationsim: --rate: needs a value; try --help
--count 1.5|stationsim: --count: "1.5" is not a whole number; try --help
--lose 2|stationsim: --lose: "2" is not a number from 0 to 1; try --help
--silence 3|stationsim: --silence: expected SECONDS@SETS, got "3"; try --help
--frobnicate|stationsim: unknown option "--frobnicate"; try --help
--bytes-all 7 --replay x|stationsim: --bytes-all and --replay exclude each other; try --help
CASES
echo "PASS: --version, --help and one-line usage errors"

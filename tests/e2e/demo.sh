#!/usr/bin/env bash
# scripts/demo as a newcomer meets it: it asks nothing, records the simulated
# station fast enough that a period ends every half second, ends on the key s
# and then says where the data file is.
#
#   demo.sh WX42 SOURCE_DIR      (the programs of WX42's build, not built again)
set -uo pipefail
WX42=$(realpath "$1")
SOURCE=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/wx42-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL [demo]: $*" >&2
  sed 's/^/    /' "$work/demo.out" >&2
  exit 1
}

# Its scratch station directory goes into this test's own.
export TMPDIR=$work
rc=0
(sleep 8; printf s; sleep 3) |
  WX_DEMO_PROGRAMS=$(dirname "$WX42") timeout -k 5 45 "$SOURCE/scripts/demo" --display headless >"$work/demo.out" 2>&1 ||
  rc=$?
[ "$rc" = 0 ] || fail "status $rc"
line=$(grep '^The data file: ' "$work/demo.out") || fail "it does not say where the data file is"
data=$(sed 's/^The data file: \([^ ]*\) .*/\1/' <<<"$line")
[ -f "$data" ] || fail "no data file at $data"
n=$(wc -l <"$data")
# At 480 times the station's pace, two periods a second: eight seconds give
# some fifteen, far more than a busy machine could lose.
[ "$n" -ge 6 ] || fail "$n periods in 8 s"
grep -q "^The data file: $data ($n lines, one a period)" "$work/demo.out" || fail "the line count is not told"
echo "ok: the demo asked nothing, recorded $n periods in 8 s and named $data"

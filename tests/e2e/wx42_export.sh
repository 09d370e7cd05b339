#!/usr/bin/env bash
# wx42-export on lines of a real recording with overflowed fields, a line that
# is not a data line and a cut-off last line: the good lines as CSV (also for
# spreadsheets with decimal commas) and JSON, the others told on standard
# error with their numbers, status 1.
set -euo pipefail
EXPORT=$1 SOURCE=$2
overflow=$SOURCE/tests/replay/cases/overflow
work=$(mktemp -d "${TMPDIR:-/tmp}/wx-export.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.out "$work"/*.err; do [ -e "$f" ] && { echo "--- $(basename "$f")" >&2; cat "$f" >&2; }; done
  exit 1
}
export TZ=CET-1CEST,M3.5.0,M10.5.0/3

# Two whole lines, a stray text line, then the first 40 bytes of a third line.
{
  head -n 2 "$overflow/expected/data.dat"
  printf 'not a data line\r\n'
  head -n 3 "$overflow/expected/data.dat" | tail -n 1 | head -c 40
} >"$work/d.dat"

rc=0
"$EXPORT" "$work/d.dat" --config "$overflow/station/gross.cfg" >"$work/csv.out" 2>"$work/csv.err" || rc=$?
[ "$rc" -eq 1 ] || fail "status $rc with malformed lines, not 1"
cat >"$work/want.csv" <<'CSV'
time,Luft [°C],Feucht [%],Boden [°C],Windr. [°],Licht [%],Innen [°C],Akku [V],Druck [hPa],wind_speed
2026-06-01T11:59:30+02:00,0.5,28.5,-123453.2,256.4,37.0,16.2,100000.0,965.4,
2026-06-01T11:59:30+02:00,1.7,28.1,-123453.2,257.8,36.9,16.4,100000.0,965.4,
CSV
cmp -s "$work/want.csv" "$work/csv.out" || fail "CSV differs: $(diff "$work/want.csv" "$work/csv.out")"
grep -q "^wx42-export: $work/d.dat:3: " "$work/csv.err" || fail "line 3 not told"
grep -q "^wx42-export: $work/d.dat:4: cut off" "$work/csv.err" || fail "the cut-off line 4 not told"
[ "$(wc -l <"$work/csv.err")" -eq 2 ] || fail "more than the two malformed lines told"

# For a spreadsheet set to decimal commas: the same cells, read as such a
# spreadsheet reads them (UTF-8 after its byte-order mark, semicolons).
for excel in --excel "--format csv-excel"; do
  rc=0
  # shellcheck disable=SC2086
  "$EXPORT" $excel "$work/d.dat" --config "$overflow/station/gross.cfg" >"$work/excel.out" 2>/dev/null || rc=$?
  [ "$rc" -eq 1 ] || fail "$excel: status $rc with malformed lines, not 1"
  python3 - "$work/csv.out" "$work/excel.out" <<'PY' || fail "$excel: not the CSV's cells (above)"
import csv, sys
plain = list(csv.reader(open(sys.argv[1], encoding="utf-8", newline="")))
raw = open(sys.argv[2], "rb").read()
if not raw.startswith(b"\xef\xbb\xbf") or b"\r\n" not in raw:
    sys.exit("no byte-order mark or no CR LF")
excel = list(csv.reader(open(sys.argv[2], encoding="utf-8-sig", newline=""), delimiter=";"))
decimal_points = [[cell.replace(",", ".") if i else cell for i, cell in enumerate(row)] for row in excel[1:]]
if excel[0] != plain[0] or decimal_points != plain[1:] or any("." in c for row in excel[1:] for c in row[1:]):
    sys.exit(f"{excel} against {plain}")
PY
done

rc=0
"$EXPORT" --format json "$work/d.dat" >"$work/json.out" 2>"$work/json.err" || rc=$?
[ "$rc" -eq 1 ] || fail "JSON: status $rc, not 1"
want='{"time":"2026-06-01T11:59:30+02:00","channel1":0.5,"channel2":28.5,"channel3":-123453.2,"channel4":256.4,"channel5":37.0,"channel6":16.2,"channel7":100000.0,"channel8":965.4,"wind_speed":null}'
[ "$(head -n 1 "$work/json.out")" = "$want" ] || fail "first JSON line: $(head -n 1 "$work/json.out")"
[ "$(wc -l <"$work/json.out")" -eq 2 ] || fail "not two JSON lines"
if command -v python3 >/dev/null; then
  python3 -c 'import json, sys; [json.loads(l) for l in open(sys.argv[1])]' "$work/json.out" || fail "not JSON"
fi

# The whole recording is good: status 0.
"$EXPORT" "$overflow/expected/data.dat" >"$work/all.out" 2>"$work/all.err" || fail "status $? on a good file"
[ ! -s "$work/all.err" ] || fail "messages on a good file"
[ "$(wc -l <"$work/all.out")" -eq $(($(wc -l <"$overflow/expected/data.dat") + 1)) ] || fail "not one row a line"

# A file that cannot be read, a bad option.
rc=0
"$EXPORT" "$work/missing.dat" >/dev/null 2>"$work/missing.err" || rc=$?
[ "$rc" -eq 1 ] && grep -q 'try --help$' "$work/missing.err" || fail "missing file: status $rc"
rc=0
"$EXPORT" "$work/d.dat" --format xml >/dev/null 2>"$work/option.err" || rc=$?
[ "$rc" -eq 2 ] && grep -q 'try --help$' "$work/option.err" || fail "bad option: status $rc"
echo "ok: CSV (also for decimal-comma spreadsheets) and JSON lines of a recording with overflowed fields; malformed lines told, status 1"

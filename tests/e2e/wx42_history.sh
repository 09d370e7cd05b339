#!/usr/bin/env bash
# The station's history across runs, as a user who recorded three of them (a
# restart, a recorder killed with kill -9 in between) finds it: every data line
# once in the archive (wx42-export --archive), wx42-archive check content, the
# days of /api/days equal to those this script computes from the data files,
# the page's year view drawn in headless Chromium (its screenshot kept), and,
# with archive.sqlite deleted, the next start making it anew with the same days.
#
#   wx42_history.sh WX42 STATIONSIM STATION_DIR
#
# The screenshot goes to $E2E_SCREENSHOT_DIR when set, else the work directory.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wx42_lib.sh" "$@"
for tool in curl chromium python3; do
  command -v "$tool" >/dev/null || { echo "no $tool: the history is not tested"; exit 77; }
done
export TZ=CET-1CEST,M3.5.0,M10.5.0/3
bin=$(dirname "$WX42")
archive=$run_dir/archive.sqlite

# run_lines DATA_FILE LINES: a test run of 0.05-minute periods at 4 value sets
# a second (a period every 1.5 s, each in a second of its own) until its RAM
# drive holds LINES lines of its own.
run_lines() {
  local dead=
  [ -n "${KEEP_RAM:-}" ] && [ -s "$ram" ] && dead=$(head -n 1 "$ram")
  start_wx42 --test-rate 4
  test_run_answers 0.05 "$1"
  [ -z "$dead" ] || wait_until 30 "the RAM drive emptied by run $1" new_run "$dead"
  wait_lines "$ram" "$2" 60
}
new_run() { [ -s "$ram" ] && [ "$(head -n 1 "$ram")" != "$1" ]; }

run_lines h1.dat 3
press_until_end s 30
[ "$wx_status" = 0 ] || fail "run 1: \"s\" ended with status $wx_status"
run_lines h2.dat 3
kill -KILL "$wx_pid"
wait_exit 10
KEEP_RAM=1 run_lines h3.dat 3
grep -q "recovered 3 lines of an earlier run into $run_dir/h2.dat$" "$wxlog" || fail "run 2's lines not recovered"
press_until_end s 30
[ "$wx_status" = 0 ] || fail "run 3: \"s\" ended with status $wx_status"
log "runs: $(cd "$run_dir" && wc -l h?.dat | tr '\n' ' ')"

# The test's own figures, from the data files alone.
cat >"$work/check.py" <<'PY'
import csv, json, sys
from collections import defaultdict

NO_VALUE = "-99.9"


def bad(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def data_lines(paths):
    for path in paths:
        for line in open(path, encoding="latin-1"):
            f = line.split()
            if f:
                yield f[0], f[1], f[2:]  # MM-DD-YYYY, HH:MM:SS, means and wind speed


def day_of(d):
    return f"{d[6:10]}-{d[0:2]}-{d[3:5]}"


def once(export_csv, *paths):
    """Every data line is one row of the archive's export, none twice."""
    rows = list(csv.reader(open(export_csv, encoding="utf-8", newline="")))
    header, rows = rows[0], rows[1:]
    want = sorted(f"{day_of(d)}T{t}" for d, t, _ in data_lines(paths))
    got = sorted(r[0][:19] for r in rows)
    if got != want:
        missing = sorted(set(want) - set(got))[:5]
        twice = sorted({t for t in got if got.count(t) > 1})[:5]
        bad(f"{len(got)} archive rows for {len(want)} data lines; missing {missing}, twice {twice}")
    print(f"export: {len(rows)} rows, each data line once")


def days(columns_csv, series_json, answer_json, *paths):
    """/api/days equals the days computed from the data lines, series by series."""
    columns = next(csv.reader(open(columns_csv, encoding="utf-8", newline="")))[1:]
    # The archive names the wind speed with its unit, the data file's export without.
    column_of = {s["id"]: "wind_speed" if s["column"].startswith("wind_speed ") else s["column"]
                 for s in json.load(open(series_json, encoding="utf-8"))["series"]}
    answer = json.load(open(answer_json, encoding="utf-8"))
    figures = defaultdict(list)  # (column, day) -> values
    for d, t, values in data_lines(paths):
        for column, v in zip(columns, values):
            if v != NO_VALUE:
                figures[(column, day_of(d))].append(float(v))
    compared = 0
    for s in answer["series"]:
        for day in s["days"]:
            column = column_of[s["id"]]
            v = figures.pop((column, day["day"]), [])
            if day["count"] != len(v):
                bad(f"{column} {day['day']}: count {day['count']}, the data files have {len(v)}")
            if (day["min"], day["max"]) != (min(v), max(v)):
                bad(f"{column} {day['day']}: {day['min']}..{day['max']}, the data files {min(v)}..{max(v)}")
            if s["type"] != "w" and abs(day["mean"] - sum(v) / len(v)) > 0.006:
                bad(f"{column} {day['day']}: mean {day['mean']}, the data files {sum(v) / len(v):.3f}")
            compared += 1
    if figures:
        bad(f"days the archive does not have: {sorted(figures)[:5]}")
    print(f"days: {compared} days of {len(answer['series'])} series as the data files give them")


def page(dom_html):
    """The year view: a chart per series with points, the days and the records."""
    text = open(dom_html, encoding="utf-8").read()
    import re
    charts = re.findall(r'<canvas data-series="\d+" data-points="(\d+)"', text)
    if not charts or not all(int(n) > 0 for n in charts):
        bad(f"the history shows no charts with points: {charts}")
    days = re.findall(r'<tr data-day="([0-9-]+)">', text)
    if not days:
        bad("the days table is empty")
    records = re.findall(r'<tr data-series="\d+">', text)
    if not records:
        bad("the records table is empty")
    if 'aria-pressed="true">Year<' not in text:
        bad("the year view is not the one shown")
    print(f"page: {len(charts)} charts, {len(days)} days, records of {len(records)} series")


{"once": once, "days": days, "page": page}[sys.argv[1]](*sys.argv[2:])
PY
check() { python3 "$work/check.py" "$@"; }

# The columns of the data files by position, as the exporter names them.
"$bin/wx42-export" "$run_dir/h1.dat" --config "$run_dir/t.cfg" | head -n 1 >"$work/columns.csv" \
  || fail "wx42-export of h1.dat failed"

# whole_history WHEN: the archive against the data files, then the web's days.
whole_history() {
  local files=("$run_dir"/h?.dat)
  (cd "$run_dir" && "$bin/wx42-archive" check) >"$work/archive-check.out" 2>&1 \
    || fail "$1: wx42-archive check: $(cat "$work/archive-check.out")"
  "$bin/wx42-export" --archive "$archive" >"$work/export.csv" 2>"$work/export.err" \
    || fail "$1: wx42-export --archive: $(cat "$work/export.err")"
  check once "$work/export.csv" "${files[@]}" >"$work/check.out" 2>"$work/check.err" || fail "$1: $(cat "$work/check.err")"
  log "$1: $(cat "$work/check.out")"
  # The web server answers while wx42 waits at its first question.
  port=$(free_port)
  url=http://127.0.0.1:$port
  start_wx42 --http "127.0.0.1:$port"
  wait_until 20 "the web server" curl -sf -o /dev/null "$url/api/series"
  curl -sS --max-time 10 -o "$work/series.json" "$url/api/series" || fail "$1: curl /api/series failed"
  curl -sS --max-time 10 -o "$work/days.json" "$url/api/days?from=1970&to=2100" || fail "$1: curl /api/days failed"
  check days "$work/columns.csv" "$work/series.json" "$work/days.json" "${files[@]}" >"$work/check.out" 2>"$work/check.err" \
    || fail "$1: $(cat "$work/check.err")"
  log "$1: $(cat "$work/check.out")"
}

whole_history "three runs"
cp "$work/days.json" "$work/days-before.json"

# ---------------------------------------------------------------- the page

year=$(date +%F)
browser --window-size=1280,1400 --dump-dom "$url/#history=year:$year" >"$work/page.html" \
  || fail "chromium --dump-dom: status $?"
check page "$work/page.html" >"$work/check.out" 2>"$work/check.err" || fail "the year view: $(cat "$work/check.err")"
log "$(cat "$work/check.out")"
shots=${E2E_SCREENSHOT_DIR:-$work}
mkdir -p "$shots"
shot=$shots/wx42_history_year.png
rm -f "$shot"
browser --window-size=1280,1400 --screenshot="$shot" "$url/#history=year:$year" >/dev/null \
  || fail "chromium --screenshot: status $?"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the screenshot is not a PNG"
log "year view at $shot"
kill -TERM "$wx_pid"
wait_exit 20

# ---------------------------------------------------------------- made anew

rm -f "$archive" "$archive-wal" "$archive-shm"
start_wx42 --test-rate 4
test_run_answers 0.05 h4.dat
wait_until 30 "the catch-up" grep -q "archive: .* lines of 3 data files caught up" "$wxlog"
wait_lines "$ram" 2 60
press_until_end s 30
[ "$wx_status" = 0 ] || fail "run 4: \"s\" ended with status $wx_status"
whole_history "archive.sqlite deleted, then a start"
kill -TERM "$wx_pid"
wait_exit 20
echo "ok: three runs, a restart and a kill -9: every line once in the archive, its days as the data files', the year view drawn; made anew after deletion"

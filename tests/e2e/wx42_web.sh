#!/usr/bin/env bash
# wx42's web server in a test run on generated data, seen by a user with curl
# and a browser: the last period's JSON and the CSV hold the data file's values
# field by field, the page (in headless Chromium) fills its table with the same
# values, and its screenshot is a real picture. Against wx42 itself also: every
# answer's headers, and an ordinary request answered within a second while 200
# slow clients hold connections.
#
#   wx42_web.sh WX42 STATIONSIM STATION_DIR   against wx42 itself
#   wx42_web.sh --stub                          against tests/net/page_stub_server.py
#   wx42_web.sh --url URL DATA_FILE             against a server already running
#
# The screenshot goes to $E2E_SCREENSHOT_DIR when set, else the work directory.
here=$(cd "$(dirname "$0")" && pwd)
mode=wx42
case "${1:-}" in
  --stub) mode=stub; set -- /bin/true /bin/true "$here/../../station" ;;
  --url) mode=url; url=${2%/} url_data=$(realpath "$3"); set -- /bin/true /bin/true "$here/../../station" ;;
esac
source "$here/wx42_lib.sh" "$@"
for tool in curl chromium python3; do
  command -v "$tool" >/dev/null || { echo "no $tool: the web server is not tested"; exit 77; }
done
export TZ=CET-1CEST,M3.5.0,M10.5.0/3

# ---------------------------------------------------------------- the server

case $mode in
  wx42)
    port=$(free_port)
    url=http://127.0.0.1:$port
    data=$run_dir/web.dat
    # 0.05-minute periods of 6 value sets at 2 a second: a period every 3 s.
    start_wx42 --test-rate 2 --http "127.0.0.1:$port"
    test_run_answers 0.05 web.dat N
    wait_lines "$data" 2 60
    ;;
  stub)
    data=$work/stub.dat
    python3 "$here/../net/page_stub_server.py" --data-file "$data" >"$work/stub.out" 2>"$work/stub.err" &
    started $!
    wait_until 20 "the stub server's port" test -s "$work/stub.out"
    url=http://127.0.0.1:$(head -n 1 "$work/stub.out")
    ;;
  url)
    data=$url_data
    ;;
esac
log "server at $url, data file $data"

# The checks, in Python for its JSON, CSV and HTML readers. Each reads the data
# file's lines as data_fields splits them: date time mean1 ... meanN wind_speed.
cat >"$work/check.py" <<'PY'
import csv, html.parser, io, json, struct, sys, zlib

NO_VALUE = "-99.9"
RETRY = 3  # the server and the data file were a period apart: ask again


def lines(path):
    return [l.split() for l in open(path, encoding="ascii") if l.strip()]


def iso(line):  # "06-01-2026", "11:59:30" -> "2026-06-01T11:59:30"
    d, t = line[0], line[1]
    return f"{d[6:10]}-{d[0:2]}-{d[3:5]}T{t}"


def bad(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def same_value(what, sent, field):
    """sent: the server's text for a value (None for null); field: the data file's."""
    if field == NO_VALUE:
        if sent is not None:
            bad(f"{what}: {sent!r} where the data file has no value")
    elif sent is None or float(sent) != float(field):
        bad(f"{what}: {sent!r}, the data file has {field}")


def current(json_path, fields_path):
    # Numbers as the text the server sent, to be compared with the data file's.
    c = json.load(open(json_path, encoding="utf-8"), parse_float=str, parse_int=str)
    rows = lines(fields_path)
    last = rows[-1]
    if c["time"][:19] != iso(last):
        sys.exit(RETRY)
    if len(c["channels"]) != len(last) - 3:
        bad(f"{len(c['channels'])} channels, the data file has {len(last) - 3}")
    for n, (ch, field) in enumerate(zip(c["channels"], last[2:-1]), 1):
        if ch["number"] != str(n):
            bad(f"channel {n} numbered {ch['number']}")
        same_value(f"channel {n} mean", ch["mean"], field)
        if ch["mean"] is not None and ch["mean"] != field:
            bad(f"channel {n} mean written as {ch['mean']}, the data file has {field}")
    same_value("wind speed", c["wind_speed"], last[-1])
    if c["wind_speed"] is not None and c["wind_speed"] != last[-1]:
        bad(f"wind speed written as {c['wind_speed']}, the data file has {last[-1]}")
    print(f"current.json: {c['time']}, {len(c['channels'])} channels and the wind speed as in the data file")


def data_csv(csv_path, before_path, after_path):
    rows = list(csv.reader(io.StringIO(open(csv_path, encoding="utf-8").read(), newline="")))
    header, rows = rows[0], rows[1:]
    after = lines(after_path)
    if not len(lines(before_path)) <= len(rows) <= len(after):
        bad(f"{len(rows)} CSV rows for {len(after)} data lines")
    if header[0] != "time" or header[-1] != "wind_speed" or len(header) != len(after[0]) - 1:
        bad(f"header {header}")
    for n, (row, line) in enumerate(zip(rows, after), 1):
        if len(row) != len(header):
            bad(f"CSV row {n} has {len(row)} cells: {row}")
        if row[0][:19] != iso(line):
            bad(f"CSV row {n} at {row[0]}, its data line at {iso(line)}")
        for column, cell, field in zip(header[1:], row[1:], line[2:]):
            same_value(f"CSV row {n} {column}", cell or None, field)
    print(f"data.csv: {len(rows)} rows, each as its data line")


class Cells(html.parser.HTMLParser):
    """The texts of the value table's cells that the page marks."""

    def __init__(self):
        super().__init__()
        self.channels, self.ids, self.into = {}, {}, None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "td" and a.get("data-channel"):
            self.into = ("channel", int(a["data-channel"]))
        elif tag == "td" and a.get("id") in ("wind-speed", "period-time"):
            self.into = ("id", a["id"])
        else:
            return
        (self.channels if self.into[0] == "channel" else self.ids)[self.into[1]] = ""

    def handle_endtag(self, tag):
        if tag == "td":
            self.into = None

    def handle_data(self, data):
        if self.into:
            (self.channels if self.into[0] == "channel" else self.ids)[self.into[1]] += data


def dom(dom_path, fields_path):
    cells = Cells()
    cells.feed(open(dom_path, encoding="utf-8").read())
    time = cells.ids.get("period-time", "").strip()
    if not time:
        bad("the page shows no period time")
    rows = lines(fields_path)
    # The browser asked some seconds before the data file was read: the page may
    # show one of the last periods, but it must be a whole one.
    shown = [l for l in rows[-5:] if iso(l) == time.replace(" ", "T")]
    if not shown:
        bad(f"the page shows the period of {time}, not one of the data file's last lines")
    line = shown[-1]
    if sorted(cells.channels) != list(range(1, len(line) - 2)):
        bad(f"value cells for channels {sorted(cells.channels)}, the data file has {len(line) - 3}")
    value = lambda text: None if text.strip() in ("\u2013", "") else text.strip()
    for n, field in enumerate(line[2:-1], 1):
        same_value(f"the page's channel {n}", value(cells.channels[n]), field)
    same_value("the page's wind speed", value(cells.ids.get("wind-speed", "")), line[-1])
    print(f"page: the table shows the period of {time} as its data line")


def png(path, width, height):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        bad(f"{path} is not a PNG")
    w, h = struct.unpack(">II", data[16:24])
    if (w, h) != (width, height):
        bad(f"{path} is {w} x {h}, not {width} x {height}")
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + size]
        pos += 12 + size
    pixels = zlib.decompress(idat)
    # A blank or one-colour page packs into a few distinct bytes.
    if len(set(pixels)) < 32:
        bad(f"{path} holds hardly anything: {len(set(pixels))} distinct bytes")
    print(f"screenshot: {w} x {h}, {len(data)} bytes")


{"current": current, "csv": data_csv, "dom": dom,
 "png": lambda p, w, h: png(p, int(w), int(h))}[sys.argv[1]](*sys.argv[2:])
PY
check() { python3 "$work/check.py" "$@"; }

# fields FILE: the data file's whole lines, split (fails on a broken line).
fields() { whole_lines "$data" >"$work/lines.dat"; data_fields "$work/lines.dat" >"$1" || fail "a broken data line"; }

# ---------------------------------------------------------------- JSON and CSV

# current.json and the data file's last line: a period may end between the two
# reads, so a mismatch of time is asked again.
matched=
for _ in $(seq 10); do
  curl -sS --max-time 10 -o "$work/current.json" -w '%{http_code}' "$url/api/current.json" >"$work/code.out" \
    || fail "curl /api/current.json failed"
  [ "$(cat "$work/code.out")" = 200 ] || fail "/api/current.json: status $(cat "$work/code.out")"
  fields "$work/fields"
  rc=0
  check current "$work/current.json" "$work/fields" >"$work/check.out" 2>"$work/check.err" || rc=$?
  [ "$rc" = 0 ] && { matched=1; break; }
  [ "$rc" = 3 ] || fail "current.json differs from the data file: $(cat "$work/check.err")"
  sleep 0.3
done
[ -n "$matched" ] || fail "current.json never showed the data file's last line"
log "$(cat "$work/check.out")"

fields "$work/before"
curl -sS --max-time 10 -o "$work/data.csv" "$url/data.csv" || fail "curl /data.csv failed"
fields "$work/after"
check csv "$work/data.csv" "$work/before" "$work/after" >"$work/check.out" 2>"$work/check.err" \
  || fail "data.csv: $(cat "$work/check.err")"
log "$(cat "$work/check.out")"

curl -sS --max-time 10 -o "$work/screen.png" -w '%{http_code} %{content_type}' "$url/screen.png" >"$work/code.out" \
  || fail "curl /screen.png failed"
[ "$(cat "$work/code.out")" = "200 image/png" ] || fail "/screen.png: $(cat "$work/code.out")"
[ "$(head -c 8 "$work/screen.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "/screen.png is not a PNG"

# ---------------------------------------------------------------- the page


browser --dump-dom "$url/" >"$work/page.html" || fail "chromium --dump-dom: status $?"
fields "$work/fields"
check dom "$work/page.html" "$work/fields" >"$work/check.out" 2>"$work/check.err" \
  || fail "the page's table: $(cat "$work/check.err")"
log "$(cat "$work/check.out")"

shots=${E2E_SCREENSHOT_DIR:-$work}
mkdir -p "$shots"
shot=$shots/wx42_web.png
rm -f "$shot"
browser --window-size=1280,1600 --screenshot="$shot" "$url/" >/dev/null || fail "chromium --screenshot: status $?"
check png "$shot" 1280 1600 >"$work/check.out" 2>"$work/check.err" || fail "screenshot: $(cat "$work/check.err")"
log "$(cat "$work/check.out") at $shot"

if [ "$mode" = wx42 ]; then
  # Every route's answer, a refusal and a miss included, says how it may be
  # used: not sniffed, no referrer, not framed, asked again each time.
  for route in / /api/current.json /data.csv /api/periods.json /screen.png /api/series /api/days \
    "/api/history?series=x" /nothing; do
    curl -sS --max-time 10 -D "$work/headers" -o /dev/null "$url$route" || fail "curl $route failed"
    tr -d '\r' <"$work/headers" >"$work/headers.txt"
    for header in 'X-Content-Type-Options: nosniff' 'Referrer-Policy: no-referrer' 'Cache-Control: no-cache'; do
      grep -qix "$header" "$work/headers.txt" || fail "$route: no \"$header\" in $(tr '\n' '|' <"$work/headers.txt")"
    done
    grep -qiE "^Content-Security-Policy: .*frame-ancestors 'none'" "$work/headers.txt" \
      || fail "$route: no Content-Security-Policy with frame-ancestors 'none'"
  done
  log "every route's answer carries nosniff, no-referrer, frame-ancestors 'none' and no-cache"

  # 200 slow clients, each holding a connection with a request it never
  # finishes (and coming back when cut off): an ordinary request still gets
  # its answer within a second.
  python3 "$here/slow_clients.py" "$port" --clients 200 --hold 3 >"$work/slow.out" 2>&1 \
    || fail "with 200 slow clients: $(cat "$work/slow.out")"
  log "$(cat "$work/slow.out")"
  curl -sf --max-time 5 -o /dev/null "$url/api/current.json" || fail "no answer after the slow clients"

  press_until_end s 30
  [ "$wx_status" = 0 ] || fail "\"s\" ended with status $wx_status"
fi
echo "ok: current.json, data.csv and the page's table hold the data file's values"

#!/usr/bin/env python3
"""A stand-in for wx42's web server, to look at and test the web page without
a station: the page as src/net/page.html holds it, and canned answers in the
server's formats (24 hours of 4-minute periods with some values missing, a
screen picture).

  page_stub_server.py [--port N] [--data-file PATH] [--advance SECONDS]
                      [--no-period] [--broken] [--log]

--port 0 (the default) takes a free port; the port is printed as the first
line of standard output once the server listens. --data-file writes the
periods as the data file's lines, so the checks that compare the server with
a data file can run against the stub. --advance adds a period (and a new
screen picture) every SECONDS. --no-period answers current.json with 503 and
periods.json with []. --broken answers every API request with 500, as a
server in trouble would.
"""
import argparse
import datetime
import hashlib
import json
import math
import os
import re
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "src", "net", "page.html")

# The example station's channels: name, unit, type letter.
CHANNELS = [
    ("Luft", "°C", "T"), ("Feucht", "%", "F"), ("Boden", "°C", "T"), ("Windr.", "°", "R"),
    ("Licht", "%", "L"), ("Innen", "°C", "T"), ("Akku", "V", "U"), ("Druck", "hPa", "D"),
]
COLUMNS = [f"{name} [{unit}]" for name, unit, _ in CHANNELS]
NO_VALUE = -99.9
PERIOD_MINUTES = 4


def page_html():
    try:
        with open(SOURCE, "rb") as f:
            return f.read()
    except OSError as e:
        sys.exit(f"{SOURCE}: {e.strerror}")


def png(width, height, pixel):
    """An RGB PNG; pixel(x, y) gives (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def screen_png(frame):
    """A 640 x 480 picture in the screen's colours: bands and a moving bar."""
    vga = [(0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0), (85, 85, 255)]
    bar = (frame * 40) % 640

    def pixel(x, y):
        if bar <= x < bar + 20:
            return (255, 255, 85)
        if y < 24 or y >= 456:
            return (170, 170, 170)
        return vga[(y - 24) // 62 % len(vga)] if x % 80 else (0, 0, 0)

    return png(640, 480, pixel)


class Run:
    """The canned run: periods as data-line fields, and what the server makes of them."""

    def __init__(self, end, count):
        self.lock = threading.Lock()
        self.periods = []  # (datetime, [8 channel values], wind speed), values rounded to 0.1
        self.frame = 0
        self.screen = screen_png(0)
        for i in range(count):
            self.add(end - datetime.timedelta(minutes=PERIOD_MINUTES * (count - 1 - i)))

    def add(self, when):
        i = len(self.periods)
        h = when.hour + when.minute / 60
        day = math.sin((h - 9) / 24 * 2 * math.pi)
        values = [
            8 + 6 * day, 70 - 20 * day, 11 + 1.5 * day, (200 + 40 * math.sin(i / 9)) % 360,
            max(0.0, 80 * day), 20 + 0.8 * day, 13.1 - 0.002 * i, 1000 + 4 * math.sin(i / 60),
        ]
        values = [round(v, 1) for v in values]
        wind = round(max(0.0, 30 + 25 * math.sin(i / 7)), 1)
        # Gaps: the soil sensor misses a stretch, the light one single periods,
        # the wind speed a few; the inside temperature is never measured.
        if 100 <= i < 130:
            values[2] = NO_VALUE
        if i % 50 == 7:
            values[4] = NO_VALUE
        if i % 90 == 3:
            wind = NO_VALUE
        values[5] = NO_VALUE
        self.periods.append((when, values, wind))

    def advance(self):
        with self.lock:
            self.add(self.periods[-1][0] + datetime.timedelta(minutes=PERIOD_MINUTES))
            self.frame += 1
            self.screen = screen_png(self.frame)

    @staticmethod
    def iso(when):
        return when.isoformat(timespec="seconds")

    @staticmethod
    def number(v):
        return "null" if v == NO_VALUE else f"{v:.1f}"

    def row_json(self, period):
        when, values, wind = period
        cells = [f'"time":{json.dumps(self.iso(when))}']
        cells += [f"{json.dumps(c, ensure_ascii=False)}:{self.number(v)}" for c, v in zip(COLUMNS, values)]
        cells.append(f'"wind_speed":{self.number(wind)}')
        return "{" + ",".join(cells) + "}"

    def periods_json(self, since):
        with self.lock:
            rows = [self.row_json(p) for p in self.periods if since is None or p[0] > since]
        return "[" + ",".join(rows) + "]"

    def current_json(self):
        with self.lock:
            when, values, wind = self.periods[-1]
            number = len(self.periods)
        channels = ",".join(
            f'{{"number":{n},"name":{json.dumps(name, ensure_ascii=False)},'
            f'"unit":{json.dumps(unit, ensure_ascii=False)},"type":"{kind}","mean":{self.number(v)}}}'
            for n, ((name, unit, kind), v) in enumerate(zip(CHANNELS, values), 1))
        return (f'{{"time":{json.dumps(self.iso(when))},"period":{number},"averaging_minutes":{PERIOD_MINUTES},'
                f'"channels":[{channels}],"wind_speed":{self.number(wind)},"wind_speed_unit":"U/min",'
                f'"derived":{{"sea_level_pressure":{values[7] + 26.3:.1f},"pressure_tendency":-0.4,'
                f'"vapour_pressure":12.1,"dew_point":null,"wind_direction":"NNO"}},'
                f'"reception":{{"value_sets":480,"rejected":2,"rejected_percent":0.41,"poor_reception_periods":0}}}}')

    def csv(self):
        def cell(v):
            return "" if v == NO_VALUE else f"{v:.1f}"
        with self.lock:
            rows = [",".join([self.iso(w)] + [cell(v) for v in vs] + [cell(wind)]) for w, vs, wind in self.periods]
        header = ",".join(["time"] + COLUMNS + ["wind_speed"])
        return "".join(r + "\n" for r in [header] + rows)

    def data_lines(self):
        with self.lock:
            return "".join(
                w.strftime("%m-%d-%Y  %H:%M:%S") + "".join(f"{v:7.1f}" for v in vs) + f"{wind:6.1f}\r\n"
                for w, vs, wind in self.periods)


def parse_since(text):
    """ISO 8601 with an optional Z or offset; without one, local time. None when bad."""
    m = re.fullmatch(r"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)(Z|[+-]\d\d:\d\d)?", text)
    if not m:
        return None
    try:
        when = datetime.datetime.fromisoformat(m.group(1) + (m.group(2) or "").replace("Z", "+00:00"))
    except ValueError:
        return None
    return when if when.tzinfo else when.astimezone()


class Handler(BaseHTTPRequestHandler):
    server_version = "page-stub"

    def log_message(self, format, *args):
        if self.server.options.log:
            sys.stderr.write("%s\n" % (format % args))

    def answer(self, status, kind, body, etag=None):
        if etag and self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            return
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        if etag:
            self.send_header("ETag", etag)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def tagged(self, kind, body):
        self.answer(200, kind, body, '"' + hashlib.sha1(body).hexdigest()[:16] + '"')

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        options, run = self.server.options, self.server.run
        url = urlsplit(self.path)
        if url.path == "/":
            return self.answer(200, "text/html; charset=utf-8", page_html())
        if url.path == "/screen.png":
            with run.lock:
                picture = run.screen
            return self.tagged("image/png", picture)
        if options.broken and url.path in ("/api/current.json", "/api/periods.json", "/data.csv"):
            return self.answer(500, "text/plain", b"broken\n")
        if url.path == "/api/current.json":
            if options.no_period:
                return self.answer(503, "application/json", b'{"error":"no period yet"}')
            return self.tagged("application/json", run.current_json().encode("utf-8"))
        if url.path == "/api/periods.json":
            if options.no_period:
                return self.answer(200, "application/json", b"[]")
            since = parse_qs(url.query).get("since", [None])[0]
            when = parse_since(since) if since is not None else None
            if since is not None and when is None:
                return self.answer(400, "application/json", b'{"error":"bad since"}')
            return self.answer(200, "application/json", run.periods_json(when).encode("utf-8"))
        if url.path == "/data.csv":
            return self.answer(200, "text/csv; charset=utf-8", run.csv().encode("utf-8"))
        self.answer(404, "text/plain", b"not found\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--data-file")
    parser.add_argument("--advance", type=float, default=0)
    parser.add_argument("--no-period", action="store_true")
    parser.add_argument("--broken", action="store_true")
    parser.add_argument("--log", action="store_true", help="every request on standard error")
    options = parser.parse_args()

    page_html()  # fail at the start, not at the first request
    end = datetime.datetime.now().astimezone().replace(microsecond=0) - datetime.timedelta(minutes=1)
    run = Run(end, 24 * 60 // PERIOD_MINUTES + 1)

    def write_data():
        if options.data_file:
            tmp = options.data_file + ".tmp"
            with open(tmp, "w", encoding="ascii", newline="") as f:
                f.write(run.data_lines())
            os.replace(tmp, options.data_file)

    write_data()
    server = ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
    server.daemon_threads = True
    server.options, server.run = options, run
    print(server.server_address[1], flush=True)

    if options.advance > 0:
        def advance():
            while True:
                time.sleep(options.advance)
                run.advance()
                write_data()
        threading.Thread(target=advance, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

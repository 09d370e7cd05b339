#!/usr/bin/env python3
"""Slow clients against a web server, and one ordinary request among them.

  slow_clients.py PORT [--clients 200] [--hold SECONDS] [--target PATH]
                       [--address 127.0.0.1] [--user-source ADDR]

Opens --clients connections that each send the start of a request and then a
header line a second, never finishing it; a connection the server drops is
opened again, as a real attacker would. Once all are open (or refused), an
ordinary GET of --target is timed, from --user-source if given (another
address than the crowd's). Prints one line:

  crowd N of M open, R reopened; GET /path: status S in T s

and exits 1 when the ordinary request got no 200 within 1 s.
"""
import argparse
import selectors
import socket
import sys
import time

p = argparse.ArgumentParser()
p.add_argument("port", type=int)
p.add_argument("--clients", type=int, default=200)
p.add_argument("--hold", type=float, default=3.0, help="seconds the crowd holds on before the request")
p.add_argument("--target", default="/api/current.json")
p.add_argument("--address", default="127.0.0.1")
p.add_argument("--user-source", default=None)
p.add_argument("--limit", type=float, default=1.0, help="seconds the ordinary request may take")
args = p.parse_args()

START = b"GET / HTTP/1.1\r\nHost: station\r\nUser-Agent: slow\r\n"


class Crowd:
    def __init__(self):
        self.socks = {}  # socket -> time of its next line
        self.sel = selectors.DefaultSelector()
        self.reopened = 0

    def open_one(self):
        s = socket.socket(socket.AF_INET6 if ":" in args.address else socket.AF_INET)
        s.setblocking(False)
        try:
            s.connect((args.address, args.port))
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            return False
        self.socks[s] = None  # start sent once writable
        self.sel.register(s, selectors.EVENT_READ | selectors.EVENT_WRITE)
        return True

    def drop(self, s):
        self.sel.unregister(s)
        del self.socks[s]
        s.close()

    def step(self, timeout):
        now = time.monotonic()
        for key, ev in self.sel.select(timeout):
            s = key.fileobj
            if s not in self.socks:
                continue
            if ev & selectors.EVENT_READ:
                try:
                    data = s.recv(4096)
                except OSError:
                    data = b""
                if not data:  # dropped by the server: come back
                    self.drop(s)
                    self.reopened += 1
                    self.open_one()
                    continue
            if ev & selectors.EVENT_WRITE and self.socks[s] is None:
                try:
                    s.send(START)
                except OSError:
                    self.drop(s)
                    self.reopened += 1
                    self.open_one()
                    continue
                self.socks[s] = now + 1.0
                self.sel.modify(s, selectors.EVENT_READ)
        for s, due in list(self.socks.items()):
            if due is not None and due <= now:
                try:
                    s.send(b"X-Slow: a\r\n")
                    self.socks[s] = now + 1.0
                except OSError:
                    self.drop(s)
                    self.reopened += 1
                    self.open_one()

    def run_for(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.step(0.05)


def ordinary_request(crowd):
    """Status and seconds of one GET; the crowd keeps trickling meanwhile."""
    family = socket.AF_INET6 if ":" in args.address else socket.AF_INET
    s = socket.socket(family)
    s.setblocking(False)
    if args.user_source:
        s.bind((args.user_source, 0))
    t0 = time.monotonic()
    try:
        s.connect((args.address, args.port))
    except BlockingIOError:
        pass
    request = f"GET {args.target} HTTP/1.1\r\nHost: station\r\nConnection: close\r\n\r\n".encode()
    sent, answer = False, b""
    deadline = t0 + 15
    while time.monotonic() < deadline:
        crowd.step(0.01)
        try:
            if not sent:
                s.send(request)
                sent = True
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
            if b"\r\n\r\n" in answer:
                break
        except (BlockingIOError, InterruptedError):
            continue
        except OSError:
            break
    took = time.monotonic() - t0
    s.close()
    status = answer.split(b" ", 2)[1].decode() if answer.startswith(b"HTTP/") else "none"
    return status, took


crowd = Crowd()
for _ in range(args.clients):
    crowd.open_one()
crowd.run_for(args.hold)
status, took = ordinary_request(crowd)
print(f"crowd {len(crowd.socks)} of {args.clients} open, {crowd.reopened} reopened; "
      f"GET {args.target}: status {status} in {took:.3f} s")
for s in list(crowd.socks):
    s.close()
sys.exit(0 if status == "200" and took <= args.limit else 1)

#!/usr/bin/env bash
# Clients that misbehave do not hold up the recording: while one connection
# sends nothing, one sends a header of 1 MB, one sends a byte a second and 200
# connect at once, every period's line is written within a second of its end,
# and afterwards the server answers again.
source "$(dirname "$0")/wx42_lib.sh" "$@"

port=$(free_port)
base=http://127.0.0.1:$port
start_wx42 --test-rate 4 --http "127.0.0.1:$port"
test_run_answers 0.05 clients.dat   # 6 value sets, 1.5 s a period
track_arrivals "$ram"
wait_lines "$ram" 2 60
curl -sf --max-time 5 "$base/api/current.json" >"$work/before.json" || fail "no answer before the clients came"

python3 - "$port" >"$work/clients.out" 2>&1 <<'PY' || fail "the misbehaving clients (clients.out)"
import socket, sys, time
port = int(sys.argv[1])
def connect():
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    return s
silent = connect()                       # says nothing at all
trickle = connect()                      # a byte a second
trickle.sendall(b"G")
big = connect()                          # a header of 1 MB
answer = b""
try:
    big.sendall(b"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + b"a" * (1 << 20) + b"\r\n\r\n")
    answer = big.recv(100)
except OSError:
    pass                                 # dropped while sending: as good as an error status
if answer.startswith(b"HTTP/1.1 200"):
    sys.exit("a 1 MB header was answered with 200")
crowd = []
for _ in range(200):
    try:
        crowd.append(connect())
    except OSError:
        pass                             # refused once the limit is reached
for s in crowd:
    try:
        s.sendall(b"GET /api/current.json HTTP/1.1\r\nHost: x\r\n")   # never finished
    except OSError:
        pass
end = time.monotonic() + 8
while time.monotonic() < end:
    try:
        trickle.sendall(b"E")
    except OSError:
        break                            # dropped: the server's time limit
    time.sleep(1)
for s in crowd + [silent, trickle, big]:
    s.close()
print(f"{len(crowd)} of 200 connected; a 1 MB header got {answer[:30]!r}")
PY
log "$(tail -n 1 "$work/clients.out")"

n=$(lines "$ram")
wait_lines "$ram" $((n + 2)) 30
curl -sf --max-time 5 "$base/api/current.json" >"$work/after.json" || fail "no answer after the clients"
cmp -s "$work/before.json" "$work/after.json" && fail "current.json did not move on"
press_until_end s 30
[ "$wx_status" = 0 ] || fail "\"s\" ended with status $wx_status"
cmp -s "$ram" "$run_dir/clients.dat" || fail "the data file differs from the RAM drive"
lines_on_time "$ram" 4
log "$(lines "$ram") lines, each on time; the server answered afterwards"

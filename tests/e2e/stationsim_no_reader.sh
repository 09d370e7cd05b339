#!/usr/bin/env bash
# A station nobody reads: once the device's buffer is full stationsim waits
# for room without using the processor, also after a reader has come and gone
# (the device then reports a hang-up at once to every poll), and a reader that
# comes back gets every value set whole and in order.
STATIONSIM=$1
. "$(dirname "$0")/lib.sh"

# Processor time (user and system, in clock ticks) of a process so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# stationsim may use at most a tenth of the processor over SECONDS seconds.
check_idle() {
  local what=$1 seconds=$2 before after limit
  before=$(ticks "$station_pid")
  sleep "$seconds"
  after=$(ticks "$station_pid")
  limit=$(( $(getconf CLK_TCK) * seconds / 10 ))
  echo "$what: $((after - before)) ticks in $seconds s"
  [ $((after - before)) -le "$limit" ] || fail "$what: $((after - before)) clock ticks in $seconds s (at most $limit)"
}

# 600 value sets a second fill the device's buffer (about 20 kB) in a few seconds.
start_station --seed 3 --rate 300
sleep 4
check_idle "never opened" 3

# A reader opens the device and goes away without reading.
python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK))' "$work/com1"
sleep 1
check_idle "left by its reader" 3

# The reader comes back and reads for two seconds: from the first byte sent on,
# value set k carries k in its counter (position 12) and the station's fixed
# bytes in positions 9 and 10.
python3 - "$work/com1" >"$work/read.txt" <<'PY' || fail "the bytes read back are not the value sets in order"
import os, select, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
data = bytearray()
end = time.monotonic() + 2
while time.monotonic() < end:
    if select.select([fd], [], [], 0.1)[0]:
        data += os.read(fd, 65536)
sets = len(data) // 14
print(f"{len(data)} bytes, {sets} value sets")
for k in range(sets):
    s = data[14 * k:14 * k + 14]
    if s[8] not in (170, 171) or s[9] != 85 or s[11] != k % 256:
        print(f"value set {k}: {list(s)}")
        sys.exit(1)
sys.exit(0 if sets > 1000 else 1)  # more than the buffer held
PY
cat "$work/read.txt"
kill -TERM "$station_pid"
wait "$station_pid" || true
if grep -q "lost" "$work/station.err"; then fail "bytes were lost: $(cat "$work/station.err")"; fi
echo "PASS: no processor time while nobody reads, every value set in order afterwards"

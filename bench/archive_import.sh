#!/usr/bin/env bash
# The archive's import of a long data file: LINES data lines (default 1 000 000)
# of 4-minute periods with the example station's eight channels and the wind
# speed, generated here, imported by wx42-archive into a new archive; the wall
# time and peak memory (/usr/bin/time -v) beside `wc -l` on the same file, and
# the archive's size per line. Repeated MEASURE_RUNS times (default 3), medians.
#
#   bench/archive_import.sh [BUILD_DIR] [LINES]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-1000000}
runs=${MEASURE_RUNS:-3}
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wx42-import.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Local time without daylight saving, so that every generated time exists once.
export TZ=UTC

python3 - "$scratch/long.dat" "$count" <<'PY'
import math, sys, time
path, count = sys.argv[1], int(sys.argv[2])
start = 1577836800  # 2020-01-01 00:00:00
with open(path, "w", newline="") as f:
    for i in range(count):
        t = start + 240 * i
        day, year = 2 * math.pi * (t % 86400) / 86400, 2 * math.pi * (t % 31557600) / 31557600
        v = [10 - 8 * math.cos(year) - 5 * math.cos(day), 70 + 20 * math.cos(day), 8 - 4 * math.cos(year),
             (i * 7) % 360, max(0.0, 50 - 50 * math.cos(day)), -99.9, 13.1, 950 + 12 * math.sin(i / 500), 3.5 + math.sin(i / 50)]
        f.write(time.strftime("%m-%d-%Y  %H:%M:%S", time.gmtime(t)) + "".join(f"{x:7.1f}" for x in v[:-1]) +
                f"{v[-1]:6.1f}\r\n")
PY

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
seconds() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s }' "$1"; }
cpu() { awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$1"; }
kib() { awk -F': ' '/Maximum resident/ { print $2 }' "$1"; }

: >"$scratch/import" >"$scratch/cpu" >"$scratch/wc" >"$scratch/rss" >"$scratch/size"
for _ in $(seq "$runs"); do
  rm -f "$scratch/a.sqlite"*
  /usr/bin/time -v wc -l "$scratch/long.dat" >/dev/null 2>"$scratch/time"
  seconds "$scratch/time" >>"$scratch/wc"
  /usr/bin/time -v "$build/bin/wx42-archive" --archive "$scratch/a.sqlite" --config "$top/station/t.cfg" --anemometer 0 \
    import "$scratch/long.dat" >"$scratch/out" 2>"$scratch/time"
  seconds "$scratch/time" >>"$scratch/import"
  cpu "$scratch/time" >>"$scratch/cpu"
  kib "$scratch/time" >>"$scratch/rss"
  stat -c %s "$scratch/a.sqlite" >>"$scratch/size"
done
cat "$scratch/out"
lines=$(wc -l <"$scratch/long.dat")
t=$(median <"$scratch/import")
printf 'lines: %d (%d bytes)\n' "$lines" "$(stat -c %s "$scratch/long.dat")"
printf 'import: %.2f s median of %d (%.0f lines/s), CPU time %.2f s, peak RSS %d KiB\n' "$t" "$runs" \
  "$(echo "$lines / $t" | bc -l)" "$(median <"$scratch/cpu")" "$(median <"$scratch/rss")"
printf 'load average before and after: %s\n' "$load_before / $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'wc -l: %.2f s median of %d\n' "$(median <"$scratch/wc")" "$runs"
printf 'archive: %d bytes, %.1f bytes per line\n' "$(median <"$scratch/size")" "$(echo "$(median <"$scratch/size") / $lines" | bc -l)"

#!/usr/bin/env bash
# Replays one recorded case through stationsim and wx42 and compares what wx42
# wrote with the case's expected files:
#   run_case.sh [--update] CASE [WX42 STATIONSIM STATION_DIR]
# CASE is a folder name under cases/ (or a path to one). With --update the
# expected files are replaced by this run's (after a deliberate change; review
# the difference with git diff before committing). The programs default to the
# ones in build/bin, the station to station/. Status 0 when all files match,
# 1 with a diff -u of every difference.
set -uo pipefail
export LC_ALL=C.UTF-8
# The periods' JSON carries the offset of the local time zone: one with summer
# time, whatever the machine's own.
export TZ=Europe/Berlin

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
update=
if [ "${1:-}" = "--update" ]; then update=1; shift; fi
[ $# = 1 ] || [ $# = 4 ] || { echo "usage: $0 [--update] CASE [WX42 STATIONSIM STATION_DIR]" >&2; exit 2; }
case_dir=$1
[ -d "$case_dir" ] || case_dir=$here/cases/$1
[ -f "$case_dir/bytes.bin" ] || { echo "$1: no such replay case (no bytes.bin)" >&2; exit 2; }
case_dir=$(cd "$case_dir" && pwd)
name=$(basename "$case_dir")
WX42=$(realpath "${2:-$root/build/bin/wx42}")
STATIONSIM=$(realpath "${3:-$root/build/bin/stationsim}")
STATION_DIR=$(realpath "${4:-$root/station}")

work=$(mktemp -d "${TMPDIR:-/tmp}/replay-$name.XXXXXX")
run_dir=$work/station   # wx42's current directory
out=$work/out           # what is compared: the data file and the screens
link=$work/com1
mkdir -p "$run_dir" "$out"
cp "$STATION_DIR"/*.cfg "$STATION_DIR"/*.tab "$run_dir"/
[ -d "$case_dir/station" ] && cp "$case_dir"/station/* "$run_dir"/

sim_pid=
wx_pid=
cleanup() {
  local p
  for p in $wx_pid $sim_pid; do kill -TERM "$p" 2>/dev/null; done
  for p in $wx_pid $sim_pid; do wait "$p" 2>/dev/null; done
  if [ -n "${KEEP_REPLAY:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "FAIL [replay $name]: $*" >&2
  local f
  for f in "$work"/*.err "$work/wx42.log"; do
    [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}

# The case's own options: a line "stationsim ..." and a line "wx42 ...".
sim_options=$(sed -n 's/^stationsim\( \|$\)//p' "$case_dir/options")
wx_options=$(sed -n 's/^wx42\( \|$\)//p' "$case_dir/options")

# stationsim first, so the device is there when wx42 opens it; it sends its
# first byte only once wx42 has the device open, so every run reads the same
# value sets from the same first byte.
# shellcheck disable=SC2086
"$STATIONSIM" --link "$link" --wait-reader --replay "$case_dir/bytes.bin" $sim_options \
  >"$work/station.out" 2>"$work/station.err" &
sim_pid=$!
for _ in $(seq 200); do
  [ -e "$link" ] && break
  kill -0 "$sim_pid" 2>/dev/null || fail "stationsim ended at its start"
  sleep 0.05
done
[ -e "$link" ] || fail "stationsim did not put its link up within 10 s"

# The answers come through a FIFO held open, as a person would type them:
# wx42 ends at the end of its input, so a plain file would end the run.
mkfifo "$work/in"
exec {feed}<>"$work/in"
# shellcheck disable=SC2086
(cd "$run_dir" && exec "$WX42" --display headless --com1 "$link" --ramdrive "$work/ram" --log "$work/wx42.log" \
   --snapshot "$out/screen.txt" --snapshot-series --period-json "$out/periods.jsonl" $wx_options <"$work/in" >"$work/wx42.out" 2>"$work/wx42.err") &
wx_pid=$!
cat "$case_dir/answers.txt" >&"$feed"

# The replay ends when stationsim does: it removes its device, and wx42 ends
# with a failure when it cannot open it again, after its last period.
# A case at the station's own pace takes its time: 0.5 s a value set.
limit=$((60 + $(stat -c %s "$case_dir/bytes.bin") / 14 / 2))
deadline=$((SECONDS + limit))
while kill -0 "$sim_pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "stationsim did not finish the replay within $limit s"
  kill -0 "$wx_pid" 2>/dev/null || fail "wx42 ended before the replay did"
  sleep 0.05
done
wait "$sim_pid"
sim_pid=
deadline=$((SECONDS + 10))
while kill -0 "$wx_pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "wx42 did not end within 10 s of its device going away"
  sleep 0.05
done
wx_status=0
wait "$wx_pid" || wx_status=$?
wx_pid=
exec {feed}>&-
echo "$wx_status" >"$out/status"
# Its last word, with the temporary directory's name taken out.
sed "s|$work|TMP|g" "$work/wx42.err" >"$out/stderr.txt"
[ -f "$run_dir/replay.dat" ] && cp "$run_dir/replay.dat" "$out/data.dat"
cmp -s "$work/ram" "$out/data.dat" || fail "the data file differs from the RAM drive"

if [ -n "$update" ]; then
  rm -rf "$case_dir/expected"
  cp -r "$out" "$case_dir/expected"
  echo "replay $name: expected files written ($(ls "$out" | wc -l) files)"
  exit 0
fi
[ -d "$case_dir/expected" ] || fail "no expected files; make them with: $0 --update $name"
if ! diff -ru "$case_dir/expected" "$out" >"$work/diff"; then
  # Paths inside the temporary directory mean nothing to a reader.
  sed "s|$out|actual|g; s|$case_dir/||g" "$work/diff" >&2
  fail "the outputs differ from the expected files (above)"
fi
echo "replay $name: $(ls "$out" | wc -l) files as expected"

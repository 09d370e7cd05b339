#!/usr/bin/env bash
# wx42-export against the plainest readers of the same file: its time on a data
# file of 1 000 000 lines (84 MB) beside `awk '{print $1}'` and `wc -l`, each
# pair run one after the other, so a load that comes and goes weighs on both;
# and its peak resident memory (`/usr/bin/time`, maxresident) on 1 000 000 and
# 10 000 000 lines. The files come from bench/data_file.py, in TZ=Europe/Berlin
# (so they hold both nights of every change of summer time).
#
#   bench/export.sh BUILD_DIR [OLD_BUILD_DIR]
#
# With OLD_BUILD_DIR, its wx42-export is timed beside the new one as well.
# Environment: MEASURE_RUNS [5] pairs of each; MEASURE_LARGE [1] 0 leaves out
# the 10 000 000 lines (840 MB, two minutes to write).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
old=${2:+$(cd "$2" && pwd)}
runs=${MEASURE_RUNS:-5}
# shellcheck source=bench/lib.sh
source "$top/bench/lib.sh"
export TZ=Europe/Berlin LC_ALL=C

small=$scratch/1m.dat
python3 "$top/bench/data_file.py" 1000000 "$small"
files=("$small")
if [ "${MEASURE_LARGE:-1}" != 0 ]; then
  python3 "$top/bench/data_file.py" 10000000 "$scratch/10m.dat"
  files+=("$scratch/10m.dat")
fi

seconds() {  # COMMAND...: wall seconds, output thrown away
  local t0=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
med() { printf '%s\n' "$@" | median; }

new=$build/bin/wx42-export
declare -a csv json awk_s wc_s r_csv r_json r_wc old_csv r_old
for _ in $(seq "$runs"); do
  a=$(seconds awk '{print $1}' "$small")
  c=$(seconds "$new" "$small")
  j=$(seconds "$new" --format json "$small")
  w=$(seconds wc -l "$small")
  awk_s+=("$a") csv+=("$c") json+=("$j") wc_s+=("$w")
  r_csv+=("$(ratio "$c" "$a")") r_json+=("$(ratio "$j" "$a")") r_wc+=("$(ratio "$c" "$w")")
  if [ -n "$old" ]; then
    o=$(seconds "$old/bin/wx42-export" "$small")
    old_csv+=("$o") r_old+=("$(ratio "$o" "$c")")
  fi
done

echo "| what (1 000 000 lines, 84 MB; median of $runs) | seconds | ratio |"
echo "|---|---|---|"
printf "| \`awk '{print \$1}'\` | %.3f | |\n" "$(med "${awk_s[@]}")"
printf "| \`wc -l\` | %.3f | |\n" "$(med "${wc_s[@]}")"
printf "| \`wx42-export\` (CSV) | %.3f | %.2f × awk, %.1f × wc -l |\n" "$(med "${csv[@]}")" "$(med "${r_csv[@]}")" \
  "$(med "${r_wc[@]}")"
printf "| \`wx42-export --format json\` | %.3f | %.2f × awk |\n" "$(med "${json[@]}")" "$(med "${r_json[@]}")"
[ -n "$old" ] && printf "| \`wx42-export\` (CSV) of %s | %.3f | %.1f × the new one |\n" "$old" \
  "$(med "${old_csv[@]}")" "$(med "${r_old[@]}")"

echo
echo "| peak resident memory (maxresident, /usr/bin/time) | CSV | JSON |"
echo "|---|---|---|"
for f in "${files[@]}"; do
  kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
  printf "| %s lines (%s MB) | %.1f MB | %.1f MB |\n" "$(wc -l <"$f")" "$(($(stat -c %s "$f") / 1000000))" \
    "$(awk -v k="$(kb "$new" "$f")" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$(kb "$new" --format json "$f")" 'BEGIN { print k / 1024 }')"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Fuzzes every target of a -DWX_FUZZ=ON build for a bounded time, each on a copy
# of its seed corpus (so the repository stays as it is), as many at a time as
# there are cores. The targets (fuzz/*_fuzz.cpp, seeds in fuzz/corpus/<target>)
# cover what reaches the programs from outside: the station's configuration and
# tables, the item reader, device texts, typed and filed answers, data lines
# read back, dates and times (options, the web's since/from/to), the command
# line. Fails when any target finds a crash, a hang (an input taking more than
# 5 s), a leak or a sanitizer report; the input that did it is kept.
#
#   fuzz/run.sh BUILD_DIR [SECONDS]      e.g. fuzz/run.sh build-fuzz 40
#
# A kept input replays with: BUILD_DIR/bin/<target>_fuzz FILE
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-40}
jobs=${WX_FUZZ_JOBS:-$(nproc)}
kept="$build/fuzz-findings"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

targets=()
for bin in "$build"/bin/*_fuzz; do
  [ -x "$bin" ] && targets+=("$(basename "$bin" _fuzz)")
done
if ((${#targets[@]} == 0)); then
  echo "fuzz/run.sh: no fuzz targets in $build/bin (build the 'fuzzers' target)" >&2
  exit 1
fi

fuzz_one() {
  local name=$1 dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/findings"
  [ -d "$here/corpus/$name" ] && cp "$here/corpus/$name"/* "$dir/corpus/"
  set +e
  "$build/bin/${name}_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1
  echo $? >"$dir/status"
}

running=0
for name in "${targets[@]}"; do
  fuzz_one "$name" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

printf '%-16s %10s %9s %6s %7s %8s  %s\n' target runs execs/s cov features corpus result
failed=0
for name in "${targets[@]}"; do
  dir="$work/$name"
  status=$(cat "$dir/status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")
  # The last status line: "#N ... cov: C ft: F corp: U/S ..."
  last=$(grep -E '^#[0-9]+.*cov: ' "$dir/log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  result=ok
  if [ "$status" != 0 ]; then
    result="FAILED (status $status)"
    failed=1
  fi
  printf '%-16s %10s %9s %6s %7s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done

if ((failed)); then
  mkdir -p "$kept"
  for name in "${targets[@]}"; do
    dir="$work/$name"
    [ "$(cat "$dir/status")" = 0 ] && continue
    echo
    echo "== $name: end of its log"
    grep -v -E '^#[0-9]+' "$dir/log" | tail -n 40
    for f in "$dir/findings"/*; do
      [ -e "$f" ] || continue
      cp "$f" "$kept/${name}-$(basename "$f")"
      echo "kept: $kept/${name}-$(basename "$f")"
    done
  done
  exit 1
fi

# What the measuring scripts of bench/ share. Sourced after `top` is set: a
# scratch directory removed at the exit, with the processes listed in `pids`
# (also stopped ones) ended first; medians; CPU ticks of a process; a copy of
# the example station.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wx42-bench.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
station() {
  local dir=$scratch/$1
  mkdir -p "$dir"
  cp "$top"/station/*.cfg "$top"/station/*.tab "$dir"/
  echo "$dir"
}

#!/usr/bin/env bash
# A user's plain configure (`cmake -S . -B build`, no options) builds the
# programs alone: no test or benchmark target (whose libraries a user need not
# have) and no -Werror (a newer compiler's new warning must not break it).
# Configures only, in a scratch directory.
#
# Usage: user_build.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wx42-user-build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake -S "$source_dir" -B "$scratch" -G Ninja >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "a plain configure"; }
targets=$(ninja -C "$scratch" -t targets all | sed 's/:.*//')
for program in bin/wx42 bin/brismon bin/stationsim bin/wx42-export; do
  grep -qx "$program" <<<"$targets" || fail "a plain build does not make $program"
done
if extra=$(grep -E '^bin/(test_|wx_bench)' <<<"$targets"); then
  fail "a plain build makes tests or benchmarks: $(tr '\n' ' ' <<<"$extra")"
fi
if grep -q -- '-Werror' "$scratch/build.ninja" "$scratch"/CMakeFiles/rules.ninja 2>/dev/null; then
  fail "a plain build compiles with -Werror"
fi
echo "ok: a plain configure builds the four programs, without tests, benchmarks or -Werror"

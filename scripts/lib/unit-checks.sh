# Shared by scripts/check-install and scripts/check-package, sourced: the
# way they report, and the checks of the installed systemd unit.

failures=0
ok() { echo "ok: $*"; }
bad() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
skip() { echo "skipped: $*"; }
# show FILE: a tool's output under the line that reports it
show() { sed 's/^/    /' "$1" >&2; }

# verify_unit UNIT ROOT BINDIR MANDIR WORK: systemd-analyze verify on the unit
# installed at UNIT below the scratch root ROOT, whose program is
# ROOT/BINDIR/wx42 and whose man pages are in ROOT/MANDIR; WORK a directory
# of its own.
verify_unit() {
  local unit=$1 root=$2 bindir=$3 mandir=$4 verify=$5 rc
  if ! command -v systemd-analyze >/dev/null; then
    skip "systemd-analyze verify: no systemd-analyze here (Debian package systemd)"
    return
  fi
  mkdir -p "$verify"
  # The unit as installed, but running the program from the scratch root, so
  # that systemd-analyze finds it; man:wx42(1) is looked up in the scratch root.
  sed "s#^ExecStart=$bindir/#ExecStart=$root$bindir/#" "$unit" >"$verify/wx42@check.service"
  # A unit that verifies anywhere systemd-analyze works: if even it fails, the
  # failure is this machine's (no systemd, a container that forbids what
  # systemd-analyze tries), not the unit's.
  printf '[Unit]\nDescription=minimal\n\n[Service]\nExecStart=%s --version\n' "$root$bindir/wx42" \
    >"$verify/wx42-minimal@check.service"
  rc=0
  SYSTEMD_LOG_COLOR=0 systemd-analyze verify --man=no "$verify/wx42-minimal@check.service" >"$verify/minimal.out" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    skip "systemd-analyze verify cannot run here: a minimal unit fails as well (status $rc):"
    sed 's/^/    /' "$verify/minimal.out"
    return
  fi
  rc=0
  MANPATH=$root$mandir SYSTEMD_LOG_COLOR=0 systemd-analyze verify --man=yes "$verify/wx42@check.service" \
    >"$verify/unit.out" 2>&1 || rc=$?
  # Lines the minimal unit gets too are this machine's; any other line, a
  # warning included, is about the unit.
  sed 's/wx42-minimal@check/wx42@check/g' "$verify/minimal.out" >"$verify/machine.out"
  grep -vxF -f "$verify/machine.out" "$verify/unit.out" >"$verify/own.out" || true
  if [ "$rc" -ne 0 ] || [ -s "$verify/own.out" ]; then
    bad "systemd-analyze verify wx42@.service (status $rc):"
    show "$verify/unit.out"
  else
    ok "systemd-analyze verify wx42@.service: no error, no warning, man:wx42(1) found ($(systemd-analyze --version | head -n 1))"
  fi
}

# start_pre_command UNIT ROOT DATADIR: the shell command of the unit's
# ExecStartPre=/bin/sh -c '...' as sh runs it, with the example station taken
# from below the scratch root ROOT; empty when the unit has none.
start_pre_command() {
  sed -n "s/^ExecStartPre=\/bin\/sh -c '\(.*\)'$/\1/p" "$1" | sed 's/\$\$/$/g' | sed "s#$3/#$2$3/#g"
}

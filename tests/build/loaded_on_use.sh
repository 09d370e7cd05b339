#!/usr/bin/env bash
# The libraries wx42 loads only when a feature needs them (the window and
# sound, the web server, MQTT, the archive, pictures of the screen) must not be
# linked into it, or every start pays for loading them and all they pull in.
# Usage: loaded_on_use.sh PROGRAM...
set -uo pipefail
status=0
for program in "$@"; do
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for lib in libSDL2 libX11 libmicrohttpd libmosquitto libsqlite3 libpng16; do
    if grep -q "^$lib[.-]" <<<"$needed"; then
      echo "$(basename "$program") is linked with $lib: it should load it when it first needs it" >&2
      status=1
    fi
  done
done
exit $status

#!/usr/bin/env bash
# Checks the web page as HTML with HTML Tidy: no error and no warning but the
# one the page means (the screen's <img> has no src until the script gives it
# the first picture). Empty elements the script fills, such as the values'
# <tbody>, are kept rather than reported. Exits 77 (skipped) without tidy.
#
#   check_page_html.sh PAGE
set -uo pipefail
page=$1
command -v tidy >/dev/null || { echo "tidy is not installed: skipped"; exit 77; }
[ -r "$page" ] || { echo "$page: cannot be read" >&2; exit 1; }

rc=0
out=$(tidy -quiet -errors --mute-id yes --drop-empty-elements no "$page" 2>&1) || rc=$?
left=$(grep -v '^line [0-9]* column [0-9]* - Warning: <img> lacks "src" attribute (MISSING_ATTRIBUTE)$' <<<"$out" |
  grep -v '^$')
if [ "$rc" -ge 2 ] || [ -n "$left" ]; then
  echo "$page: tidy (status $rc):" >&2
  echo "$left" >&2
  exit 1
fi
echo "$page: HTML Tidy finds nothing to report"

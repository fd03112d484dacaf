#!/bin/sh
# The desktop program started where there is no display: --help and
# --version answer on the console, and a plain start says that a display is
# needed, with status 1, instead of aborting inside Qt.
# Usage: desktop_without_display_test.sh PROGRAM
set -u
program=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT

fail() {
  echo "FAIL: $*" >&2
  cat "$out" >&2
  exit 1
}

run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$out" 2>&1
}

run --help || fail "--help ended with $?"
grep -q "Použitie: vastor-backup" "$out" || fail "--help prints no usage"
run --version || fail "--version ended with $?"
grep -q "^vastor-backup [0-9]" "$out" || fail "--version prints no version"
grep -q "3.00" "$out" || fail "--version leaves out the archive version"
run
status=$?
[ "$status" -eq 1 ] || fail "a start without display ended with $status, not 1"
grep -q "grafické prostredie" "$out" || fail "a start without display does not say it needs one"
echo "answers without a display"

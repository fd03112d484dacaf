#!/usr/bin/env bash
# Starts the desktop program from a build folder; says plainly when there is no display.
set -euo pipefail
build=${1:-build}
app="$build/bin/vastor-backup"
if [ ! -x "$app" ]; then
  "$build/bin/bck" --help
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "vastor-backup needs a graphical desktop: no DISPLAY or WAYLAND_DISPLAY is set." >&2
  echo "Start it from a desktop session, or run it under Xvfb (xvfb-run $app)." >&2
  exit 1
fi
exec "$app" "$@"

#!/usr/bin/env bash
# Runs the tests of the Windows build under Wine, headless: a fresh Wine
# prefix in the build folder with a persistent server, the scratch drives T:
# and U: of the tests linked into it, CTest, then the checks of archives
# between bck.exe and the Linux build (scripts/windows-checks.sh).
#   scripts/test-windows.sh BUILD_WIN LINUX_BCK
set -euo pipefail
build_win=$(realpath "$1")
linux_bck=$(realpath "$2")
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wine" ] || { echo "wine64 is missing (package wine64)" >&2; exit 1; }

export WINEPREFIX="$build_win/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
# A zone without summer time: a FAT date-time then converts with the same
# bias on every date, under Wine as on Linux.
export TZ=UTC
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot -i >/dev/null 2>&1

drives="$build_win/test-drives"
mkdir -p "$drives/drive_c" "$drives/drive_a"
ln -sfn "$drives/drive_c" "$WINEPREFIX/dosdevices/t:"
ln -sfn "$drives/drive_a" "$WINEPREFIX/dosdevices/u:"
export VASTOR_TEST_DRIVES="Z:${drives//\//\\}"

ctest --test-dir "$build_win" --output-on-failure -LE slow
"$(dirname "$0")/windows-checks.sh" "$build_win/bin/bck.exe" "$linux_bck"

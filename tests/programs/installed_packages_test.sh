#!/bin/sh
# Builds the two Debian packages from this build, unpacks them into a scratch
# root as dpkg would install them, and runs the programs from there.
# Usage: installed_packages_test.sh BUILD_DIR
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack -B "$scratch/packages" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
for package in bck vastor-backup; do
  deb=$(ls "$scratch"/packages/${package}_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || fail "no package $package"
  dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "$package names no library it links"
  dpkg -x "$deb" "$scratch/root"
done
dpkg-deb -f "$scratch"/packages/bck_*.deb Depends | grep -qi qt && fail "bck depends on Qt"

root=$scratch/root
for file in usr/bin/bck usr/bin/vastor-backup usr/share/man/man1/bck.1 \
  usr/share/bash-completion/completions/bck usr/share/applications/vastor-backup.desktop \
  usr/share/icons/hicolor/scalable/apps/vastor-backup.svg; do
  [ -e "$root/$file" ] || fail "$file is not installed"
done

"$root/usr/bin/bck" --help | grep -q "restore" || fail "bck --help"
"$root/usr/bin/bck" --version | grep -q "^engine 3.00" || fail "bck --version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/vastor-backup" --version |
  grep -q "vastor-backup" || fail "vastor-backup --version"
echo "installed packages run"

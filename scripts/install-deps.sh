#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those
# missing; given package names, installs those instead.
set -euo pipefail
packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=(
  build-essential cmake pkg-config ccache file
  zlib1g-dev libgtest-dev libgmock-dev
  libcli11-dev libinih-dev libdeflate-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  attr
  clang libclang-rt-14-dev clang-format
  scdoc
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/bin/sh
# Runs a make target on a fresh Debian machine: installs make itself when it
# is missing; the Makefile installs everything else it needs.
set -e
cd "$(dirname "$0")"
if ! command -v make >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends make
fi
exec make "$@"

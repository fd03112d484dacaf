#!/usr/bin/env bash
# Installs the archivers the benchmark compares with, strace that counts
# system calls, and the plotting package its chart needs, only those missing.
exec "$(dirname "$0")/../scripts/install-deps.sh" zip unzip pigz gzip tar time strace python3 \
  python3-matplotlib

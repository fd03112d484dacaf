#!/usr/bin/env bash
# Installs the archivers the benchmark compares with, only those missing.
exec "$(dirname "$0")/../scripts/install-deps.sh" zip unzip pigz gzip tar time python3

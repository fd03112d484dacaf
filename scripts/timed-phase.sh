#!/usr/bin/env bash
# Runs one phase of `make test` and keeps its time, so that the run can end
# with the time of each phase and the total.
#   scripts/timed-phase.sh LOG NAME COMMAND...   runs COMMAND, adds "NAME<TAB>seconds" to LOG
#   scripts/timed-phase.sh LOG --report          prints LOG as a table with the total
# A phase that fails prints the table so far, marked, and exits with its status.
set -uo pipefail
log=${1:?log file}
shift

report() {
  local total=0 name seconds
  echo
  echo "Time of each phase of make test:"
  while IFS=$'\t' read -r name seconds; do
    printf '  %-44s %5d s  (%d:%02d)\n' "$name" "$seconds" $((seconds / 60)) $((seconds % 60))
    total=$((total + seconds))
  done <"$log"
  printf '  %-44s %5d s  (%d:%02d)\n' "total" "$total" $((total / 60)) $((total % 60))
}

if [ "${1:-}" = --report ]; then
  report
  exit 0
fi

name=${1:?phase name}
shift
mkdir -p "$(dirname "$log")"
start=$(date +%s)
"$@"
status=$?
printf '%s\t%d\n' "$name$([ $status -eq 0 ] || echo ' (FAILED)')" $(($(date +%s) - start)) >>"$log"
if [ $status -ne 0 ]; then
  report
fi
exit $status

#!/usr/bin/env bash
# Runs every fuzz target for a while and prints its executions and findings.
#
#   fuzz/run.sh BUILD SECONDS   BUILD: a build folder configured with
#                               VASTOR_FUZZ=ON; SECONDS: time per target
#
# Each target starts from its seeds in fuzz/corpus/<target> (only read) and
# keeps what it learns in BUILD/fuzz/<target>/corpus; what it finds (crash,
# leak, timeout, memory) goes to BUILD/fuzz/<target>/findings. The limits
# hold every input to bounded work and memory: one allocation may not reach
# a megabyte (a chunk is 16 or 32 KB), and one input may not take seconds.
# Exits 1 when a target found something.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:?seconds per target}
status=0
for target in lzrw_decompress extract_file_data restore inspect readers_agree inflate_agree; do
  case $target in
    lzrw_decompress) max_len=33000 ;;
    extract_file_data | inflate_agree) max_len=16384 ;;
    restore | inspect | readers_agree) max_len=8192 ;;
  esac
  work=$build/fuzz/$target
  mkdir -p "$work/corpus" "$work/findings"
  log=$work/last.log
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -max_len=$max_len \
    -timeout=10 -malloc_limit_mb=1 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "fuzz/corpus/$target" >"$log" 2>&1
  code=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  findings=$(find "$work/findings" -type f | wc -l)
  echo "fuzz $target: ${runs:-?} executions in ${seconds}s, $findings findings"
  if [ $code -ne 0 ] || [ "$findings" -ne 0 ]; then
    status=1
    grep -E "^(==[0-9]+==ERROR|SUMMARY|FINDING)|Test unit written" "$log" | head -5
    echo "  log: $log"
  fi
done
exit $status

#!/usr/bin/env bash
# Runs every fuzz target for a while and prints its executions and findings.
#
#   fuzz/run.sh BUILD SECONDS [JOBS]   BUILD: a build folder configured with
#                                      VASTOR_FUZZ=ON; SECONDS: time per
#                                      target; JOBS: targets run at once
#                                      (default: the number of cores)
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
jobs=${3:-$(nproc)}
targets=(lzrw_decompress extract_file_data restore inspect readers_agree inflate_agree)

# One target: runs it, then writes its line of the summary to its work folder.
run_target() {
  local target=$1 max_len work log code runs findings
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
  {
    echo "fuzz $target: ${runs:-?} executions in ${seconds}s, $findings findings"
    if [ $code -ne 0 ] || [ "$findings" -ne 0 ]; then
      grep -E "^(==[0-9]+==ERROR|SUMMARY|FINDING)|Test unit written" "$log" | head -5
      echo "  log: $log"
    fi
  } >"$work/summary"
  [ $code -eq 0 ] && [ "$findings" -eq 0 ]
}

status=0
running=0
for target in "${targets[@]}"; do
  rm -f "$build/fuzz/$target/summary"
  run_target "$target" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
for target in "${targets[@]}"; do
  cat "$build/fuzz/$target/summary"
done
exit $status

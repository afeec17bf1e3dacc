#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given number of seconds, as many at once as
# there are jobs (one core each), each with the input size its format needs, and prints
# executions, coverage, new inputs and crashes per target. Crashing inputs are left
# in BUILD/fuzz-artifacts/TARGET/ until the next run; copy them to tests/fuzz/regressions/TARGET/ once fixed.
# usage: run_fuzzers.sh BUILD-DIR SECONDS JOBS [TARGET...]
set -uo pipefail
build=$1 seconds=$2 jobs=$3
shift 3
# One core per target, and never more than twelve at once on a shared machine.
[ "$jobs" -gt 12 ] && jobs=12
here=$(cd "$(dirname "$0")" && pwd)
# name:max_len of every target the build has.
read -r -a known < "$build/fuzz_targets.txt"
declare -A max_len
for entry in "${known[@]}"; do max_len[${entry%%:*}]=${entry##*:}; done
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for entry in "${known[@]}"; do targets+=("${entry%%:*}"); done
fi
for t in "${targets[@]}"; do
  [ -n "${max_len[$t]:-}" ] || { echo "no fuzz target $t" >&2; exit 2; }
done

seeds=$build/fuzz-seeds
rm -rf "$seeds"
"$build/tests/fuzz/vxq_fuzz_seeds" "$seeds" "$here/../../help/vxqinst_help.txt" || exit 1

run_one() {
  local t=$1
  local corpus=$build/fuzz-corpus/$t artifacts=$build/fuzz-artifacts/$t
  rm -rf "$artifacts"  # what an earlier run found is in its log
  mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs"
  local extra=()
  [ -d "$here/regressions/$t" ] && extra+=("$here/regressions/$t")
  [ -d "$here/seeds/$t" ] && extra+=("$here/seeds/$t")
  [ -d "$seeds/$t" ] && extra+=("$seeds/$t")
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${extra[@]}" \
    > "$build/fuzz-logs/$t.log" 2>&1
  echo "$t exit $?" >> "$build/fuzz-logs/$t.log"
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-16s %8s %12s %8s %8s %8s %s\n' target max_len executions cov ft new crashes
for t in "${targets[@]}"; do
  log=$build/fuzz-logs/$t.log
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}')
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | awk '{print $2}')
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | awk '{print $2}')
  # Inputs the run added to the corpus for new coverage.
  new=$(grep -cE '^#[0-9]+[[:space:]]+NEW' "$log")
  crashes=$(find "$build/fuzz-artifacts/$t" -type f | wc -l)
  [ "$crashes" -gt 0 ] && status=1
  printf '%-16s %8s %12s %8s %8s %8s %s\n' "$t" "${max_len[$t]}" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "$new" "$crashes"
done
exit $status

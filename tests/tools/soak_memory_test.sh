#!/usr/bin/env bash
# The soak's memory verdict (tools/soak_memory.awk) on made-up runs: a table
# of resident memory per cycle and whether the soak must fail on it. The
# spreads are those of real runs under ASan: flat runs wander by some 50 MB.
#
#   tests/tools/soak_memory_test.sh [SOURCE_DIR]
set -uo pipefail
top=${1:-$(dirname "$0")/../..}
rule=$top/tools/soak_memory.awk
WARM=3
LIMIT=32
CYCLES=20

# The resident memory of cycle $1 for each kind of run.
flat() { echo $((1000 + ($1 * 37) % 50)); }
one_spike() { if [[ $1 -eq 18 ]]; then echo 1090; else flat "$1"; fi; }
settles_in_warm_up() { if [[ $1 -le WARM ]]; then echo $((400 + $1 * 200)); else flat "$1"; fi; }
no_reading_once() { if [[ $1 -eq 9 ]]; then echo 0; else flat "$1"; fi; }
steady_growth() { echo $((1000 + $1 * 5)); }
growth_behind_early_spike() { if [[ $1 -eq 5 ]]; then echo 1150; else steady_growth "$1"; fi; }
slow_growth_long_run() { echo $((1000 + $1 * 2)); }

# name, function, cycles, expected exit status
cases=(
  "flat flat $CYCLES 0"
  "one_noisy_cycle one_spike $CYCLES 0"
  "growth_during_warm_up settles_in_warm_up $CYCLES 0"
  "a_cycle_without_a_reading no_reading_once $CYCLES 0"
  "too_few_cycles_to_judge steady_growth 5 0"
  "steady_growth steady_growth $CYCLES 1"
  "growth_behind_an_early_spike growth_behind_early_spike $CYCLES 1"
  "slow_growth_over_a_long_run slow_growth_long_run 60 1"
)

failures=0
for row in "${cases[@]}"; do
  read -r name fn cycles expected <<<"$row"
  input=$(for ((c = 1; c <= cycles; ++c)); do echo "$c $($fn "$c")"; done)
  output=$(awk -v warm=$WARM -v limit=$LIMIT -f "$rule" <<<"$input")
  status=$?
  verdict=ok
  if [[ $status -ne $expected ]]; then
    verdict="FAILED: exit status $status, expected $expected"
  elif [[ $expected -ne 0 && $output != *FAIL:* ]]; then
    verdict="FAILED: no FAIL line"
  elif [[ $output != memory:* ]]; then
    verdict="FAILED: no memory line"
  fi
  printf '%-32s %s\n    %s\n' "$name" "$verdict" "${output//$'\n'/$'\n'    }"
  [[ $verdict == ok ]] || failures=$((failures + 1))
done
exit $((failures > 0))

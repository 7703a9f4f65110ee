#!/usr/bin/env bash
# Runs every fuzz program of a build for a bounded time each, at the lowest priority.
#   scripts/run-fuzzers.sh BUILD_DIR [SECONDS [NAME...]]
# With names, only those fuzz programs run (in that order), e.g. after a fix to one parser.
# Each starts from its seeds in fuzz/corpus/<name> and keeps what it learns in
# BUILD_DIR/fuzz-corpus/<name> (the tree's corpus only grows by hand, with the cases worth
# keeping). An input that breaks a parser is saved as BUILD_DIR/fuzz-findings/<name>-crash-*;
# fix the fault, then copy the input into fuzz/corpus/<name> so the tests replay it.
set -euo pipefail

build=${1:?build folder}
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
root=$(cd "$(dirname "$0")/.." && pwd)
status=0

mkdir -p "$build/fuzz-findings"
programs=()
if [ $# -gt 0 ]; then
  for name in "$@"; do programs+=("$build/fuzz/fuzz_$name"); done
else
  programs=("$build"/fuzz/fuzz_*)
fi
for program in "${programs[@]}"; do
  if [ ! -f "$program" ] || [ ! -x "$program" ]; then
    [ $# -gt 0 ] && { echo "fuzz: no program $program" >&2; status=1; }
    continue
  fi
  name=${program##*/fuzz_}
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  echo "fuzz: $name for ${seconds}s"
  if ! LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
      nice -n 19 "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-findings/$name-" "$work" "$root/fuzz/corpus/$name" \
      > "$build/fuzz-findings/$name.log" 2>&1; then
    echo "fuzz: $name found a fault; see $build/fuzz-findings/$name.log" >&2
    status=1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
    "$build/fuzz-findings/$name.log" | sed "s/^/  $name /" || true
  grep -E 'cov: [0-9]+' "$build/fuzz-findings/$name.log" | tail -1 | sed "s/^/  $name /" || true
done
exit $status

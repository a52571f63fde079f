#!/usr/bin/env bash
# Runs the fuzz target for a bounded time, seeded with the project's fixtures.
# A failing input is left as crash-*, leak-* or timeout-* beside the target:
# commit it under tests/fuzz/regressions.
set -uo pipefail
target=$(realpath "$1"); seconds=${2:-${FUZZ_SECONDS:-60}}
here=$(cd "$(dirname "$0")" && pwd)
work=$(dirname "$target")
mkdir -p "$work/corpus" "$work/seeds"
cp "$here"/../fixtures/netlib/afiro.mps "$here"/../fixtures/bad/*.mps "$work/seeds"/
find "$here/regressions" -type f ! -name README.md -exec cp {} "$work/seeds"/ \;
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$work"
"$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
  -dict="$here/mps.dict" corpus seeds > fuzz.log 2>&1
rc=$?
grep -E "stat::number_of_executed_units|stat::peak_rss_mb|^Done" fuzz.log
if [ $rc -ne 0 ]; then
  tail -n 40 fuzz.log
  echo "the fuzzer found a failing input (exit $rc): see $work"
  exit 1
fi
echo "fuzzing ran clean for ${seconds}s"

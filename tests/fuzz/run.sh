#!/usr/bin/env bash
# Runs the fuzz target for a bounded time, seeded with the project's fixtures
# (plain, and two of them gzipped and bzip2-compressed) and small hostile files.
# A failing input is left as crash-*, leak-* or timeout-* beside the target:
# commit it under tests/fuzz/regressions.
set -uo pipefail
target=$(realpath "$1"); seconds=${2:-${FUZZ_SECONDS:-60}}
here=$(cd "$(dirname "$0")" && pwd)
work=$(dirname "$target")
mkdir -p "$work/corpus" "$work/seeds"
cp "$here"/../fixtures/netlib/afiro.mps "$here"/../fixtures/bad/*.mps "$work/seeds"/
find "$here/regressions" "$here/seeds" -type f ! -name README.md -exec cp {} "$work/seeds"/ \;
# Compressed copies of a valid file and a cut-short one, so that the fuzzer
# starts inside the gzip and bzip2 input paths rather than having to find them.
for fixture in netlib/afiro.mps bad/no_endata.mps; do
  name=$(basename "$fixture" .mps)
  gzip -9 -n -c "$here/../fixtures/$fixture" > "$work/seeds/$name.mps.gz"
  bzip2 -9 -c "$here/../fixtures/$fixture" > "$work/seeds/$name.mps.bz2"
done
# Small files of the hostile classes (bench/hostile_inputs.py --small), plain
# and bzip2ed: repeated FR bounds on one column, a long comment line, a long
# number, an unsorted column, row names that collide in the name hash.
hostile="fr_bounds comment_line long_number unsorted_column colliding_names"
if command -v python3 > /dev/null; then
  python3 "$here/../../bench/hostile_inputs.py" "$work/seeds" --small --only $hostile > /dev/null &&
    python3 "$here/../../bench/hostile_inputs.py" "$work/seeds" --small --bzip2 --only $hostile > /dev/null ||
    { echo "bench/hostile_inputs.py failed"; exit 1; }
else
  echo "no python3: the hostile seeds are left out"
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$work"
echo "fuzzing the reading for ${seconds} s (FUZZ_SECONDS sets another time); its log: $work/fuzz.log"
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

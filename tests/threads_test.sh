#!/usr/bin/env bash
# The threads change no answer: bench/same_answers.sh --threads compares the
# reading on one thread with the reading on 8 and on 3 (other chunk
# boundaries), root call and --mps, on the crafted files of threads_files.py,
# the given LPs (Netlib, fixtures) and, with --large, generated files at the
# capacities and at twice them.
#   threads_test.sh [--large] COMMAND SOURCE FILE...
set -u
large=0
if [ "${1:-}" = --large ]; then large=1; shift; fi
command=$1; source=$2; shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$source/tests/threads_files.py" "$work/crafted" || exit 1
files=("$work"/crafted/*.mps)
for file in "$@"; do [ -e "$file" ] && files+=("$file"); done
if [ $large -eq 1 ]; then
  /usr/bin/python3 "$source/bench/generate_mps.py" --capacity "$work/capacity.mps" || exit 1
  /usr/bin/python3 "$source/bench/generate_mps.py" --rows 119998 --columns 240000 --entries 3600000 \
    "$work/twice.mps" || exit 1
  files+=("$work/capacity.mps" "$work/twice.mps")
fi
# The two counts at once, each into its own log: the test takes the time
# of one.
# The BOUNDS files once more with bounds standard, which applies the types
# the root call ignores.
pids=()
for threads in 8 3; do
  "$source/bench/same_answers.sh" --threads $threads "$command" "${files[@]}" >"$work/log$threads" 2>&1 &
  pids+=($!)
done
"$source/bench/same_answers.sh" --file-form "--bounds standard" --threads 4 "$command" \
  "$work"/crafted/bounds_*.mps >"$work/log_bounds" 2>&1 &
pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
cat "$work/log8" "$work/log3" "$work/log_bounds"
exit $status

#!/usr/bin/env bash
# The extended reading is a superset of the root call: bench/same_answers.sh
# --extended on the real LPs, every fixture and a generated file (with
# ranges, bounds and free columns) finds the same exit codes, trails and MAT
# bytes wherever the root call stages the file.
#   same_answers_extended_test.sh COMMAND SOURCE NETLIB
set -u
command=$1; source=$2; netlib=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$source/bench/generate_mps.py" --rows 20000 --columns 50000 --entries 600000 --free 2000 \
  "$work/generated.mps" || exit 1
mapfile -t fixtures < <(find "$source/tests/fixtures" -type f -name '*.mps*' | sort)
files=("$netlib"/*.mps.gz "$netlib"/*.mps "${fixtures[@]}" "$work/generated.mps")
existing=()
for file in "${files[@]}"; do [ -e "$file" ] && existing+=("$file"); done
"$source/bench/same_answers.sh" --extended "$command" "${existing[@]}"

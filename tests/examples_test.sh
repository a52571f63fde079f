#!/usr/bin/env bash
# The user's examples work as the README shows them: read vtpbase (which has
# free variables) from a file, solve it in Octave and in Python, find its
# optimum and map the solution back to the file's 203 variables; without a
# file, both solve the bundled afiro.
set -u
build=$1; source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gzip -dc "$source/tests/fixtures/netlib/vtpbase.mps.gz" > "$work/vtpbase.mps"
export LPSTAGE_COMMAND="$build/lpstage" PYTHONPATH="$source/python"
failed=0
expect() {  # what, output, text it must hold
  if printf '%s\n' "$2" | grep -qF "$3"; then echo "ok $1"; else echo "FAIL $1: $2"; failed=1; fi
}
octave() {
  octave-cli --no-gui --norc --quiet --eval "addpath('$build'); $1 run('$source/examples/solve_octave.m')" \
    2> >(grep -v 'ignoring const execution_exception&' >&2)
}
mapped="347 columns in equality form: 143 slack, 203 MPS variables, 1 free pairs"
out=$(octave "file = '$work/vtpbase.mps';")
expect "Octave example" "$out" "VTP.BASE: optimum 129831.46"
expect "Octave example, mapped back" "$out" "$mapped"
expect "Octave example, afiro" "$(octave "")" "AFIRO: optimum -464.753"
out=$(/usr/bin/python3 "$source/examples/solve_python.py" "$work/vtpbase.mps")
expect "Python example" "$out" "VTP.BASE: optimum 129831.46"
expect "Python example, mapped back" "$out" "$mapped"
out=$(/usr/bin/python3 "$source/examples/solve_python.py" "$source/tests/fixtures/netlib/vtpbase.mps.gz")
expect "Python example, gzipped" "$out" "$mapped"
expect "Python example, afiro" "$(/usr/bin/python3 "$source/examples/solve_python.py")" "AFIRO: optimum -464.753"
exit $failed

#!/usr/bin/env bash
# The user's examples work as the README shows them: stage vtpbase (which has
# free variables), solve it in Octave and in Python, find its optimum and
# map the solution back to the file's 203 variables.
set -u
build=$1; source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/tmp"
gzip -dc "$source/tests/fixtures/netlib/vtpbase.mps.gz" > "$root/tmp/in.mps"
failed=0
octave=$(octave-cli --no-gui --norc --quiet \
           --eval "addpath('$build'); root = '$root'; run('$source/examples/solve_octave.m')" \
           2> >(grep -v 'ignoring const execution_exception&' >&2))
mapped="347 columns in equality form: 143 slack, 203 MPS variables, 1 free pairs"
if printf '%s\n' "$octave" | grep -q "VTP.BASE: optimum 129831.46" && printf '%s\n' "$octave" | grep -qF "$mapped"
then echo "ok Octave example"
else echo "FAIL Octave example: $octave"; failed=1; fi
python=$(/usr/bin/python3 "$source/examples/solve_python.py" "$root")
if printf '%s\n' "$python" | grep -q "VTP.BASE: optimum 129831.46" && printf '%s\n' "$python" | grep -qF "$mapped"
then echo "ok Python example"; else echo "FAIL Python example: $python"; failed=1; fi
exit $failed

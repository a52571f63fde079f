#!/usr/bin/env bash
# The user's examples work as the README shows them, run from the
# repository's root with relative paths (plain and gzipped): each reads with
# names, solves, maps the solution back with lpstage_solution and prints the
# optimum in the file's own sense and the nonzero variables by name. Rows
# typed ' LN' (an N row) and ' EG' (a G row) count as the reader takes them;
# without a file, both solve the bundled afiro.
#   examples_test.sh BUILD SOURCE
set -u
build=$(realpath "$1"); source=$(realpath "$2")
cd "$source" || exit 1
# As written: addpath('build') and no settings for Python, when this is the
# repository's own build folder (and no installed lpstage module is found
# first); else the build's folder and command.
octave_build=$build python_env=(env PYTHONPATH="$build/python")
if [ "$build" = "$source/build" ]; then
  octave_build=$build  # run() changes folder: a relative build would be lost
  (cd / && /usr/bin/python3 -c "import lpstage" 2>/dev/null) || python_env=(env -u PYTHONPATH)
fi
failed=0
expect() {  # what, output, text it must hold
  if printf '%s\n' "$2" | grep -qF -- "$3"; then echo "ok $1"; else echo "FAIL $1: $2"; failed=1; fi
}
octave() {
  octave-cli --no-gui --norc --quiet --eval "addpath('$octave_build'); $1 run('examples/solve_octave.m')" \
    2> >(grep -v 'ignoring const execution_exception&' >&2)
}
python() { "${python_env[@]}" /usr/bin/python3 examples/solve_python.py "$@"; }

netlib=tests/fixtures/netlib names=tests/fixtures/names
vtpbase="347 columns in equality form: 143 slack, 203 MPS variables, 1 free pairs"
rows="4 columns in equality form: 2 slack, 2 MPS variables, 0 free pairs"

out=$(octave "file = '$netlib/afiro.mps';")
expect "Octave, afiro" "$out" "AFIRO: optimum -464.753"
expect "Octave, afiro by name" "$out" "X01 = 80"
out=$(octave "file = '$netlib/vtpbase.mps.gz';")
expect "Octave, vtpbase gzipped" "$out" "VTP.BASE: optimum 129831.46"
expect "Octave, vtpbase mapped back" "$out" "$vtpbase"
expect "Octave, LN and EG rows" "$(octave "file = '$names/fixed_rows.mps';")" "$rows"
expect "Octave, OBJSENSE MAX" "$(octave "file = '$names/objsense_max.mps';")" "MAXDEMO: optimum 11"
expect "Octave, bundled afiro" "$(octave "")" "AFIRO: optimum -464.753"
# As a program, the file its argument: no run(), so no folder lost from the path.
out=$(octave-cli --no-gui --norc --quiet --path "$build" examples/solve_octave.m "$netlib/afiro.mps" 2>&1)
expect "Octave, the file as the argument" "$out" "AFIRO: optimum -464.753"
check_no_warning=$(printf '%s\n' "$out" | grep -c '^warning:')
expect "Octave, the file as the argument: no warning" "warnings: $check_no_warning" "warnings: 0"

out=$(python "$netlib/boeing1.mps.gz")
expect "Python, boeing1 gzipped" "$out" "BOEING1  (FLAPINTL): optimum -335.2135675"
expect "Python, vtpbase mapped back" "$(python "$netlib/vtpbase.mps.gz")" "$vtpbase"
out=$(python "$names/fixed_rows.mps")
expect "Python, LN and EG rows" "$out" "$rows"
expect "Python, a UTF-8 name" "$out" "Größe = 1"
out=$(python "$names/long_names_free.mps")
expect "Python, long names, a free variable below 0" "$out" "stock_change_which_may_be_of_either_sign = -2"
expect "Python, PROFIT" "$(python "$names/profit.mps")" "MAXDEMO: optimum 11"
expect "Python, bundled afiro" "$(python)" "AFIRO: optimum -464.753"
exit $failed

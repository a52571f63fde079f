#!/usr/bin/env bash
# Runs an Octave test script with the built module on the path. The script
# prints "ok ..." and "FAIL ..." lines and ends with exit(1) on any failure.
# Only stdout and the exit status decide; stderr is shown as it is, less the
# "ignoring const execution_exception&" line Octave 7 may print at exit.
set -u
build=$1; script=$2; shift 2
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
out=$(cd "$build" && octave-cli --no-gui --norc --quiet \
        --eval "addpath('$build'); addpath('$(dirname "$script")'); run('$script')" "$@" 2>"$errors")
rc=$?
printf '%s\n' "$out"
grep -v 'ignoring const execution_exception&' "$errors" >&2
if [ $rc -ne 0 ] || printf '%s\n' "$out" | grep -q '^FAIL'; then exit 1; fi
printf '%s\n' "$out" | grep -q '^ok' || { echo "FAIL: no check ran"; exit 1; }

#!/usr/bin/env bash
# bench/same_answers.sh refuses what is no command or no file (its callers
# once gave it build folders and read DIFFERENT for every file), and finds a
# command the same as itself; so does its --extended form, which only reports
# the files the root call stops on.
set -u
script=$1; command=$2; fixtures=$3
failed=0
expect() {  # expect STATUS WHAT ARGS...
  local want=$1 what=$2; shift 2
  "$script" "$@" > /dev/null 2>&1; local got=$?
  if [ $got -eq "$want" ]; then echo "ok $what"; else echo "FAIL $what: exit $got, not $want"; failed=1; fi
}
expect 2 "a folder as the old command" "$(dirname "$command")" "$command" "$fixtures/netlib/afiro.mps"
expect 2 "a folder as the new command" "$command" "$(dirname "$command")" "$fixtures/netlib/afiro.mps"
expect 2 "no files" "$command" "$command"
expect 2 "a folder as a file" "$command" "$command" "$fixtures/netlib"
expect 0 "the same command gives the same answers" "$command" "$command" \
  "$fixtures/netlib/afiro.mps" "$fixtures/netlib/sc50b.mps.gz" "$fixtures/bad/empty.mps"
expect 2 "--extended: a folder as the command" --extended "$(dirname "$command")" "$fixtures/netlib/afiro.mps"
expect 2 "--extended: no files" --extended "$command"
expect 2 "--extended: a folder as a file" --extended "$command" "$fixtures/netlib"
expect 0 "--extended: a file the root call stops on is only reported" --extended "$command" \
  "$fixtures/netlib/afiro.mps" "$fixtures/bad/empty.mps"
exit $failed

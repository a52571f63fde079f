#!/usr/bin/env bash
# Ctrl-C in Octave stops a reading that would never end: s = lpstage(root) on
# a FIFO fed blank lines without end, SIGINT to octave-cli. The call ends as
# Ctrl-C ends any function, soon, with its message, and nothing is written.
# usage: interrupt_test.sh BUILD
set -u
build=$(realpath "$1")
work=$(mktemp -d)
writer=""; octave=""
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; [ -n "$octave" ] && kill -KILL "$octave" 2>/dev/null; rm -rf "$work"' EXIT
failed=0
check() { if eval "$1"; then echo "ok $2"; else echo "FAIL $2"; failed=1; fi; }

mkdir -p "$work/root/tmp"
mkfifo "$work/root/tmp/in.mps"
yes '' > "$work/root/tmp/in.mps" 2>/dev/null & writer=$!
(cd "$work" && exec octave-cli --no-gui --norc --quiet --eval "addpath('$build'); printf('started\n'); fflush(stdout);
  s = lpstage('$work/root'); printf('returned %d\n', s);") > "$work/out" 2> "$work/err" & octave=$!

for _ in $(seq 1 300); do grep -q '^started' "$work/out" && break; sleep 0.1; done
sleep 1  # well inside the reading
check 'kill -0 $octave 2>/dev/null' "still reading after a second"
kill -INT "$octave"
ended=""
for tenth in $(seq 1 100); do
  if ! kill -0 "$octave" 2>/dev/null; then ended=$tenth; break; fi
  sleep 0.1
done
check '[ -n "$ended" ]' "octave-cli ends after SIGINT (in ${ended:-more than 100} tenths of a second)"
wait "$octave"; rc=$?; octave=""
kill "$writer" 2>/dev/null; writer=""
check '[ $rc -ne 0 ] && ! grep -q returned "$work/out"' "the call ends as Ctrl-C ends any function (exit $rc)"
check 'grep -qF " lpstage : interrupted; nothing is written STATUS NONZERO" "$work/out"' "the module says it stopped"
check '[ $(grep -o "Did not find expected word" "$work/out" | wc -l) -eq 1000 ]' "a thousand copies of the skipped line's message"
check '[ "$(ls -A "$work/root/tmp")" = in.mps ]' "nothing written, nothing left beside the input"
[ $failed -eq 0 ] || { echo "stderr:"; grep -v 'ignoring const execution_exception&' "$work/err"; }
exit $failed

#!/usr/bin/env bash
# A result larger than the file size limit (ulimit -f), in both hosts: the
# write is refused with "File too large" instead of the process being killed
# by SIGXFSZ, the call answers -1, the earlier file stays byte for byte and no
# temporary file is left. The host lives on after the call.
#   file_size_limit_test.sh COMMAND FIXTURES [BUILD_WITH_OCTAVE_MODULE]
set -u
command=$1; fixtures=$2; build=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() { if eval "$1"; then echo "ok $2"; else echo "FAIL $2"; failed=1; fi; }

mkdir -p "$work/tmp"
cp "$fixtures/netlib/afiro.mps" "$work/tmp/in.mps"   # a result of 3,656 bytes
"$command" "$work" >/dev/null || { echo "FAIL afiro does not stage"; exit 1; }
cp "$work/tmp/default.mat" "$work/earlier.mat"
message=" reading done  lpstage : cannot write $work/tmp/default.mat: File too large STATUS NONZERO"
untouched() {
  cmp -s "$work/earlier.mat" "$work/tmp/default.mat" &&
    [ "$(ls "$work/tmp")" = "$(printf "default.mat\nin.mps")" ]
}

# 2 KiB: the header and the first variables fit, A does not.
out=$(ulimit -f 2; exec "$command" "$work" 2>&1); rc=$?
check '[ $rc -eq 3 ]' "command: exit status 3 (read, not written) under ulimit -f 2 (got $rc)"
check '[[ $out == *"$message" ]]' "command: the message names default.mat and the reason: $out"
check 'untouched' "command: the earlier file is untouched and no temporary file is left"

if [ -n "$build" ] && [ -e "$build/lpstage.mex" ]; then
  out=$(ulimit -f 2; cd "$build" && exec octave-cli --no-gui --norc --quiet \
          --eval "addpath('$build'); s = lpstage('$work'); printf('\n%d\n', s); printf('alive\n')" 2>/dev/null)
  rc=$?
  check '[ $rc -eq 0 ]' "Octave: the process lives on (exit status $rc)"
  want="$message"$'\n'"-1"$'\n'"alive"
  check '[[ $out == *"$want" ]]' "Octave: -1 and the message: $out"
  check 'untouched' "Octave: the earlier file is untouched and no temporary file is left"
fi
exit $failed

#!/usr/bin/env bash
# A result that does not fit on the disk: a small tmpfs, filled up. The call
# must answer -1 with a message naming default.mat, print no " lpstage done ",
# keep the earlier file byte for byte and leave no temporary file.
# Exits 77 (skipped) where no file system can be mounted.
set -u
command=$1; fixtures=$2
disk=$(mktemp -d)
if ! mount -t tmpfs -o size=128k tmpfs "$disk" 2>/dev/null; then
  echo "skipped: cannot mount a tmpfs here (needs root)"; rmdir "$disk"; exit 77
fi
trap 'umount "$disk"; rmdir "$disk"' EXIT
failed=0
check() { if eval "$1"; then echo "ok $2"; else echo "FAIL $2"; failed=1; fi; }

mkdir -p "$disk/tmp"
cp "$fixtures/netlib/afiro.mps" "$disk/tmp/in.mps"
"$command" "$disk" >/dev/null
saved=$(mktemp); cp "$disk/tmp/default.mat" "$saved"
dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null
out=$("$command" "$disk"); rc=$?
check '[ $rc -eq 3 ]' "status -1 on a full disk: exit 3 (got $rc)"
check '[[ $out == *" reading done  lpstage : cannot write $disk/tmp/default.mat: No space left on device "* ]]' "a message naming the file and the reason: $out"
check '[[ $out != *" lpstage done "* ]]' "no lpstage done"
check 'cmp -s "$saved" "$disk/tmp/default.mat"' "the earlier file is untouched"
check '[ "$(ls "$disk/tmp")" = "$(printf "default.mat\nin.mps")" ]' "no temporary file is left"
rm -f "$disk/filler" "$saved"
check '"$command" "$disk" >/dev/null' "with room again, the write succeeds"
exit $failed

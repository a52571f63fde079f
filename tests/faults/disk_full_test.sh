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

# A large result, whose tables get their blocks allocated before they are
# written: on a disk too small for it the same stop, and with room the same
# bytes as on any disk.
big=$(mktemp -d)
trap 'umount "$disk"; rmdir "$disk"; rm -rf "$big"' EXIT
/usr/bin/python3 "$(dirname "$0")/../../bench/generate_mps.py" --capacity "$big/capacity.mps" >/dev/null
"$command" --mps "$big/capacity.mps" --out "$big/large.mat" >/dev/null
mount -o remount,size=16m "$disk"
out=$("$command" --mps "$big/capacity.mps" --out "$disk/large.mat"); rc=$?
check '[ $rc -ne 0 ]' "a large result on a full disk fails (exit $rc)"
check '[[ $out == *" lpstage : cannot write $disk/large.mat: No space left on device "* ]]' "its message: $out"
check '[ -z "$(ls -A "$disk" | grep large)" ]' "no large file and no temporary file is left"
mount -o remount,size=64m "$disk"
"$command" --mps "$big/capacity.mps" --out "$disk/large.mat" >/dev/null
check 'cmp -s "$big/large.mat" "$disk/large.mat"' "with room, the same bytes as on the other disk"
exit $failed

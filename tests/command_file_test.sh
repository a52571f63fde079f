#!/usr/bin/env bash
# lpstage --mps FILE --out MAT: the bytes and the mode of the root form, the
# exit codes, MAT untouched after any failure, and nothing left in TMPDIR or
# beside MAT.
set -u
command=$(realpath "$1"); fixtures=$(realpath "$2")
work=$(mktemp -d)
scratch="$work/scratch"   # TMPDIR of every call: must be empty after each
mkdir -p "$work/root/tmp" "$scratch"
disk=""
trap '[ -n "$disk" ] && umount "$disk"; rm -rf "$work"' EXIT
failed=0
check() { if eval "$1"; then echo "ok $2"; else echo "FAIL $2"; failed=1; fi; }
stage() { TMPDIR="$scratch" "$command" "$@" > "$work/out" 2> "$work/err"; }
nothing_in_tmpdir() { [ -z "$(ls -A "$scratch")" ]; }

umask 027
afiro="$fixtures/netlib/afiro.mps"
cp "$afiro" "$work/root/tmp/in.mps"
"$command" "$work/root" > "$work/root.out"

stage --mps "$afiro" --out "$work/a.mat"; rc=$?
check '[ $rc -eq 0 ] && cmp -s "$work/a.mat" "$work/root/tmp/default.mat"' "same bytes as the root form"
check 'cmp -s "$work/out" "$work/root.out"' "same console"
check '[ "$(stat -c %a "$work/a.mat")" = "$(stat -c %a "$work/root/tmp/default.mat")" ] &&
       [ "$(stat -c %a "$work/a.mat")" = 640 ]' "the mode of a new default.mat"
check nothing_in_tmpdir "nothing left in TMPDIR after a written file"

(cd "$work" && TMPDIR="$scratch" "$command" --out b.mat --mps "$afiro" > /dev/null)
check 'cmp -s "$work/b.mat" "$work/a.mat"' "options in either order, relative MAT"
for format in auto fixed free; do
  (cd "$work" && TMPDIR="$scratch" "$command" --format $format --out f.mat --mps "$afiro" > /dev/null)
  check 'cmp -s "$work/f.mat" "$work/a.mat"' "--format $format first: the same bytes (afiro is free-format MPS too)"
  rm -f "$work/f.mat"
done
mkdir "$work/rel" && cp "$afiro" "$work/rel/afiro.mps"
(cd "$work/rel" && TMPDIR="$scratch" "$command" --mps afiro.mps --out ../c.mat > /dev/null)
check 'cmp -s "$work/c.mat" "$work/a.mat"' "relative FILE"

# A MAT that is replaced keeps its permission bits.
for mode in 600 444; do
  cp "$work/a.mat" "$work/m.mat" && chmod "$mode" "$work/m.mat"
  stage --mps "$afiro" --out "$work/m.mat"; rc=$?
  check '[ $rc -eq 0 ] && cmp -s "$work/m.mat" "$work/a.mat" && [ "$(stat -c %a "$work/m.mat")" = $mode ]' \
        "a replaced MAT keeps mode $mode"
  check '[ "$(ls "$work" | grep -c "^m.mat")" = 1 ]' "no temporary file beside a replaced MAT"
  rm -f "$work/m.mat"
done

# Failures: exit code, message, MAT as it was, nothing left anywhere.
cp "$work/a.mat" "$work/keep.mat"
while IFS='|' read -r what code message args; do
  eval "set -- $args"
  cp "$work/keep.mat" "$work/e.mat"
  stage "$@"; rc=$?
  check '[ $rc -eq $code ]' "$what: exit $code (got $rc)"
  check 'grep -qF -- "$message" "$work/out" "$work/err"' "$what: says \"$message\""
  check 'cmp -s "$work/e.mat" "$work/keep.mat"' "$what: MAT untouched"
  check nothing_in_tmpdir "$what: nothing left in TMPDIR"
done <<EOF
stopped reading|1|the reading of $fixtures/bad/empty.mps stopped; the messages above say why|--mps "$fixtures/bad/empty.mps" --out "$work/e.mat"
stopped reading's own message|1|end of file|--mps "$fixtures/bad/empty.mps" --out "$work/e.mat"
missing file|1|cannot read $work/none.mps: No such file or directory|--mps "$work/none.mps" --out "$work/e.mat"
a folder as FILE|1|Is a directory|--mps "$work" --out "$work/e.mat"
no folder for MAT|1|cannot write $work/no/e.mat|--mps "$afiro" --out "$work/no/e.mat"
MAT a folder|1|cannot replace $work/rel: it is a folder|--mps "$afiro" --out "$work/rel"
no --out|2|see lpstage --help|--mps "$afiro"
no MAT|2|see lpstage --help|--mps "$afiro" --out
--mps twice|2|see lpstage --help|--mps "$afiro" --mps "$afiro"
unknown option|2|see lpstage --help|--mps "$afiro" --mat "$work/e.mat"
one argument too many|2|see lpstage --help|--mps "$afiro" --out "$work/e.mat" x
empty FILE|2|see lpstage --help|--mps "" --out "$work/e.mat"
unknown format|2|see lpstage --help|--mps "$afiro" --out "$work/e.mat" --format bogus
--format without a word|2|see lpstage --help|--mps "$afiro" --out "$work/e.mat" --format
--format twice|2|see lpstage --help|--mps "$afiro" --format free --out "$work/e.mat" --format free
--names twice|2|see lpstage --help|--names --mps "$afiro" --out "$work/e.mat" --names
a lone --mps is a root|1|cannot open input file --mps/tmp/in.mps|--mps
EOF

# A MAT that cannot be completed (a full disk) leaves the old file whole.
disk="$work/disk"; mkdir "$disk"
if mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  head -c 1000 /dev/zero > "$disk/full.mat"
  dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null
  stage --mps "$afiro" --out "$disk/full.mat"; rc=$?
  check '[ $rc -eq 1 ] && grep -q "cannot write $disk/full.mat: No space left on device" "$work/err"' \
        "a full disk: exit 1 and the reason"
  check '[ "$(stat -c %s "$disk/full.mat")" = 1000 ] && [ "$(ls "$disk")" = "$(printf "filler\nfull.mat")" ]' \
        "a full disk: the old MAT whole, no half file"
  check nothing_in_tmpdir "a full disk: nothing left in TMPDIR"
else
  umount "$disk" 2>/dev/null; disk=""
  echo "skipped: a full disk (cannot mount a tmpfs here)"
fi

help=$("$command" --help)
check '[[ $help == *"lpstage --mps FILE --out MAT"* && $help == *"Exit status"* ]]' "--help gives both forms"
exit $failed

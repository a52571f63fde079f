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
for threads in 1 3; do
  (cd "$work" && TMPDIR="$scratch" "$command" --threads $threads --out t.mat --mps "$afiro" > "$work/t.out")
  check 'cmp -s "$work/t.mat" "$work/a.mat" && cmp -s "$work/t.out" "$work/root.out"' \
    "--threads $threads: the same bytes and console"
  rm -f "$work/t.mat"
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
a character device as FILE|1|cannot read /dev/zero: it is a device, not a file to read|--mps /dev/zero --out "$work/e.mat" --format free
no folder for MAT|3|cannot write $work/no/e.mat|--mps "$afiro" --out "$work/no/e.mat"
MAT a folder|3|cannot replace $work/rel: it is a folder|--mps "$afiro" --out "$work/rel"
no --out|2|error: --out MAT is missing|--mps "$afiro"
no --mps|2|error: --mps FILE is missing|--out "$work/e.mat" --names
no MAT|2|error: --out wants MAT after it|--mps "$afiro" --out
--mps twice|2|error: --mps is given twice|--mps "$afiro" --mps "$afiro"
unknown option|2|error: unknown option "--mat"|--mps "$afiro" --mat "$work/e.mat"
a misspelt option first|2|error: unknown option "--fromat"|--fromat free --mps "$afiro" --out "$work/e.mat"
a short option|2|error: unknown option "-o"|--mps "$afiro" -o "$work/e.mat"
one argument too many|2|error: unexpected argument "x"|--mps "$afiro" --out "$work/e.mat" x
no count of threads|2|error: --threads "0" is no count of threads from 1 to 256|--mps "$afiro" --out "$work/e.mat" --threads 0
threads not a number|2|error: --threads "many" is no count of threads from 1 to 256|--mps "$afiro" --out "$work/e.mat" --threads many
two roots|2|error: unexpected argument "$work"|"$work" "$work"
empty FILE|2|error: --mps is given an empty FILE|--mps "" --out "$work/e.mat"
unknown format|2|error: --format "bogus" is none of auto, fixed, free|--mps "$afiro" --out "$work/e.mat" --format bogus
--format without a word|2|error: --format wants auto, fixed or free after it|--mps "$afiro" --out "$work/e.mat" --format
--format twice|2|error: --format is given twice|--mps "$afiro" --format free --out "$work/e.mat" --format free
--names twice|2|error: --names is given twice|--names --mps "$afiro" --out "$work/e.mat" --names
the usage line after the error|2|usage: lpstage --mps FILE --out MAT [--format auto|--mps "$afiro" --mat "$work/e.mat"
no argument at all|2|lpstage wants a folder ROOT (it stages ROOT/tmp/in.mps as ROOT/tmp/default.mat) or an MPS file|
a lone --mps is a root|1|cannot open input file --mps/tmp/in.mps|--mps
EOF

# A MAT that cannot be completed (a full disk) leaves the old file whole.
disk="$work/disk"; mkdir "$disk"
if mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  head -c 1000 /dev/zero > "$disk/full.mat"
  dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null
  stage --mps "$afiro" --out "$disk/full.mat"; rc=$?
  check '[ $rc -eq 3 ] && grep -q "cannot write $disk/full.mat: No space left on device" "$work/err"' \
        "a full disk: exit 3 (read, not written) and the reason"
  check '[ "$(stat -c %s "$disk/full.mat")" = 1000 ] && [ "$(ls "$disk")" = "$(printf "filler\nfull.mat")" ]' \
        "a full disk: the old MAT whole, no half file"
  check nothing_in_tmpdir "a full disk: nothing left in TMPDIR"
else
  umount "$disk" 2>/dev/null; disk=""
  echo "skipped: a full disk (cannot mount a tmpfs here)"
fi

# A file size limit: read, not written, in both forms (as root, which a
# folder's permissions do not stop, this is the write that fails).
cp "$work/keep.mat" "$work/e.mat"
(ulimit -f 2; exec "$command" --mps "$afiro" --out "$work/e.mat" > "$work/out" 2> "$work/err"); rc=$?
check '[ $rc -eq 3 ] && grep -q "cannot write $work/e.mat: File too large" "$work/err" && cmp -s "$work/e.mat" "$work/keep.mat"' \
      "--mps under ulimit -f 2: exit 3 (got $rc), MAT as it was"
(ulimit -f 2; exec "$command" "$work/root" > "$work/out" 2> "$work/err"); rc=$?
check '[ $rc -eq 3 ] && grep -q "File too large" "$work/out"' "ROOT under ulimit -f 2: exit 3 (got $rc)"
# A folder the result cannot be created in (not as root, whom its mode does not stop).
if [ "$(id -u)" != 0 ]; then
  mkdir "$work/shut" && chmod 555 "$work/shut"
  stage --mps "$afiro" --out "$work/shut/e.mat"; rc=$?
  check '[ $rc -eq 3 ] && grep -q "cannot create $work/shut/e.mat: Permission denied" "$work/err"' \
        "an unwritable folder: exit 3 (got $rc)"
  chmod 755 "$work/shut"
fi
# Result names of 249 to 255 bytes are written (the temporary name is cut to
# fit the folder's limit); one of 256 bytes is refused before the reading.
for length in 249 252 255; do
  long="$work/$(head -c $((length - 4)) /dev/zero | tr '\0' x).mat"
  stage --mps "$afiro" --out "$long"; rc=$?
  check '[ $rc -eq 0 ] && cmp -s "$long" "$work/a.mat"' "a result name of $length bytes: written (exit $rc)"
  rm -f "$long"
done
long="$work/$(head -c 252 /dev/zero | tr '\0' x).mat"
stage --mps "$afiro" --out "$long"; rc=$?
check '[ $rc -eq 3 ] && grep -q "File name too long" "$work/err" && ! grep -q "NAME done" "$work/out"' \
      "a result name of 256 bytes: refused before the reading (exit $rc)"
check '[ -z "$(ls "$work" | grep xxxxxxxx)" ]' "long result names: nothing left beside them"
# A message that names a long path keeps its reason: the path is shortened in
# the middle to fit the console's 1 KiB per message.
deep="$work/deep"; for i in $(seq 12); do deep="$deep/$(head -c 200 /dev/zero | tr '\0' d)"; done
mkdir -p "$deep" && cp "$fixtures/bad/empty.mps" "$deep/empty.mps"
stage --mps "$deep/empty.mps" --out "$work/e.mat"; rc=$?
message=$(head -c 1100 "$work/out")
check '[ $rc -eq 1 ] && [[ $message == " rdmps : end of file $work/deep/ddd"*"..."*"ddd/empty.mps after line 0 while looking for NAME "* ]]' \
      "a path of 2,400 bytes: shortened in the middle, the reason whole: ${message:0:60}...${message: -80}"
rm -rf "$work/deep"
# A FIFO stays readable as free format (read once, never read again).
mkfifo "$work/pipe.mps"
cat "$afiro" > "$work/pipe.mps" &
stage --mps "$work/pipe.mps" --out "$work/p.mat" --format free; rc=$?
wait
check '[ $rc -eq 0 ] && cmp -s "$work/p.mat" "$work/a.mat"' "a FIFO as FILE with --format free: read (exit $rc)"

help=$("$command" --help)
check '[[ $help == *"lpstage --mps FILE --out MAT"* && $help == *"Exit status"* ]]' "--help gives both forms"
exit $failed

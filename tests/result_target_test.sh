#!/usr/bin/env bash
# What stands at the result's name, through the command: a device (made with
# mknod in a private folder, as root only), a FIFO or a folder is refused and
# left as it was; the input is never replaced, under its own name, a hard
# link or the file its link leads to; a symbolic link is replaced itself.
# The root form (lpstage ROOT) or the file form (lpstage --mps FILE --out MAT),
# which checks MAT before it reads. The root form also keeps its result when
# nobody reads its console (SIGPIPE).
# usage: result_target_test.sh COMMAND FIXTURES root|file
set -u
command=$(realpath "$1"); fixtures=$(realpath "$2"); form=$3
work=$(mktemp -d)  # 0700: the device node is in a private folder
trap 'rm -rf "$work"' EXIT
failed=0
check() { if eval "$1"; then echo "ok $2"; else echo "FAIL $2"; failed=1; fi; }
afiro="$fixtures/netlib/afiro.mps"
said() { grep -qF -- "$1" "$work/out" "$work/err"; }
kind() { stat -c '%F %t:%T %i' "$1"; }

# The reference result.
mkdir -p "$work/ref/tmp" && cp "$afiro" "$work/ref/tmp/in.mps"
"$command" "$work/ref" > /dev/null
reference="$work/ref/tmp/default.mat"

# A root holding afiro, and how the form under test writes to TARGET.
fresh_root() { rm -rf "$work/root" && mkdir -p "$work/root/tmp" && cp "$afiro" "$work/root/tmp/in.mps"; }
run() {  # run TARGET [INPUT]: the root form writes ROOT/tmp/default.mat, which TARGET must be
  if [ "$form" = root ]; then
    timeout 60 "$command" "$work/root" > "$work/out" 2> "$work/err"
  else
    timeout 60 "$command" --mps "${2:-$work/root/tmp/in.mps}" --out "$1" > "$work/out" 2> "$work/err"
  fi
}
target() { if [ "$form" = root ]; then echo "$work/root/tmp/default.mat"; else echo "$work/root/tmp/$1"; fi; }

# Refused kinds: exit 3 (read, or for the file form not read, but not written), the message, the thing as it was, nothing beside it.
for what in device FIFO folder; do
  fresh_root; t=$(target out.mat)
  case $what in
    device) if [ "$(id -u)" != 0 ]; then echo "skipped: a device (mknod needs root)"; continue; fi
            mknod "$t" c 1 3 ;;  # the device /dev/null is
    FIFO) mkfifo "$t" ;;
    folder) mkdir "$t" ;;
  esac
  before=$(kind "$t")
  run "$t"; rc=$?
  check '[ $rc -eq 3 ]' "$what as the result: exit 3 (got $rc)"
  check 'said "cannot replace $t: it is a $what"' "$what as the result: says so"
  check '[ "$(kind "$t")" = "$before" ]' "$what as the result: left as it was"
  check '[ "$(ls -A "$work/root/tmp" | wc -l)" = 2 ]' "$what as the result: nothing left beside it"
  [ "$form" = file ] && check '! grep -q "NAME done" "$work/out"' "$what as the result: refused before the reading"
done
if [ "$form" = file ]; then
  fresh_root
  run "$work/none/x.mat"; rc=$?
  check '[ $rc -eq 3 ] && said "cannot write $work/none/x.mat" && ! grep -q "NAME done" "$work/out"' \
        "no folder for the result: refused before the reading"
fi

# The input under another name: refused, every byte of it kept.
fresh_root; in="$work/root/tmp/in.mps"
if [ "$form" = root ]; then
  ln "$in" "$work/root/tmp/default.mat"
  run; rc=$?
  check '[ $rc -eq 3 ] && said "it is the input file" && cmp -s "$in" "$afiro"' "default.mat a hard link to in.mps: refused, input kept"
else
  run "$in"; rc=$?
  check '[ $rc -eq 3 ] && said "it is the input file" && cmp -s "$in" "$afiro"' "--out the same as --mps: refused, input kept"
  ln "$in" "$work/root/tmp/hard.mat"
  run "$work/root/tmp/hard.mat"; rc=$?
  check '[ $rc -eq 3 ] && said "it is the input file" && cmp -s "$in" "$afiro"' "--out a hard link to --mps: refused, input kept"
  ln -s "$in" "$work/root/tmp/link.mps"
  run "$in" "$work/root/tmp/link.mps"; rc=$?
  check '[ $rc -eq 3 ] && said "it is the input file" && cmp -s "$in" "$afiro"' "--out the file --mps links to: refused, input kept"
fi

# A symbolic link to the input is replaced itself; the input stays.
fresh_root; t=$(target soft.mat)
ln -s "$in" "$t"
run "$t"; rc=$?
check '[ $rc -eq 0 ] && [ ! -L "$t" ] && cmp -s "$t" "$reference" && cmp -s "$in" "$afiro"' \
      "a link to the input as the result: the link replaced, the input kept"

# SIGPIPE: a console that nobody reads any more does not stop the job.
if [ "$form" = root ]; then
  fresh_root
  { yes x | head -n 2500; cat "$afiro"; } > "$work/root/tmp/in.mps"  # some 28 KB of console
  { sleep 0.3; "$command" "$work/root"; } | true
  rc=${PIPESTATUS[0]}
  check '[ $rc -eq 0 ] && cmp -s "$work/root/tmp/default.mat" "$reference"' "console closed before the first write: exit 0 (got $rc), result written"
  rm "$work/root/tmp/default.mat"
  "$command" "$work/root" | head -c 10 > /dev/null
  rc=${PIPESTATUS[0]}
  check '[ $rc -eq 0 ] && cmp -s "$work/root/tmp/default.mat" "$reference"' "lpstage ROOT | head -c 10: exit 0 (got $rc), result written"
fi
exit $failed

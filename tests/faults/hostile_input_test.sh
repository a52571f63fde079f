#!/usr/bin/env bash
# Hostile input through lpstage --mps: memory stays bounded by the input
# (a comment line of any length is never copied, a line or a number past its
# limit stops), memory that runs out is a clean stop, and TAB-indented
# records are never read as fixed-format records. Each stop: exit 1, its
# message, and MAT left as it was, with nothing beside it.
#   hostile_input_test.sh COMMAND
set -u
command=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() { if eval "$1"; then echo "ok $2"; else echo "FAIL $2"; failed=1; fi; }
echo "an earlier result" > "$work/keep.mat"
# stage FILE LIMIT_KB [OPTIONS...]: the command under ulimit -v LIMIT_KB.
stage() {
  local file=$1 limit=$2; shift 2
  cp "$work/keep.mat" "$work/out.mat"
  (ulimit -v "$limit"; exec "$command" --mps "$file" --out "$work/out.mat" "$@") > "$work/out" 2> "$work/err"
}
stopped() {  # WHAT MESSAGE [EXIT CODES, 1 unless given]
  want=$2; codes=${3:-1}
  check 'case " $codes " in *" $rc "*) true ;; *) false ;; esac && grep -qF -- "$want" "$work/out"' \
    "$1: exit $codes (got $rc) and \"$2\": $(head -c 300 "$work/out")"
  check 'cmp -s "$work/out.mat" "$work/keep.mat" && [ "$(ls "$work" | grep -c "^out.mat")" = 1 ]' \
    "$1: MAT untouched, nothing beside it"
}
body=$'ROWS\n N COST\n L R1\nCOLUMNS\n X1 COST 1 R1 1\nRHS\n B R1 1\nENDATA\n'

# A file of NUL bytes and no line end (what /dev/zero gives), 4 GiB, sparse:
# the free reading stops at the line limit instead of copying it whole.
truncate -s 4G "$work/zeros.mps"
stage "$work/zeros.mps" 500000 --format free; rc=$?
stopped "4 GiB without a line end" " rdmps : line 1 of $work/zeros.mps : a line longer than 1048576 characters"

# A comment line of 1.5 GiB is passed over, never copied: the file stages in
# far less memory than the line.
printf 'NAME X\n*' > "$work/comment.mps"
truncate -s 1536M "$work/comment.mps"
printf '\n%s' "$body" >> "$work/comment.mps"
stage "$work/comment.mps" 500000 --format free; rc=$?
check '[ $rc -eq 0 ] && grep -q "STATUS = 0" "$work/out"' "a 1.5 GiB comment line under ulimit -v 500000: $(head -c 300 "$work/out")"

# A number of a million digits stops at its limit.
{ printf 'NAME X\nROWS\n N COST\n L R1\nCOLUMNS\n X1 COST '; head -c 1000000 /dev/zero | tr '\0' 7; printf ' R1 1\n'; } \
  > "$work/digits.mps"
stage "$work/digits.mps" 500000 --format free; rc=$?
stopped "a million digits" " rdmps : line 6 of $work/digits.mps : field 3 holds a number of 1000000 characters, more than 1024"

# Memory that runs out is a clean stop, wherever it runs out: a million rows
# and one column of a million entries in reverse row order (the tables, the
# name index's work space, the sort's room, the way back and the writer of
# --names in turn), under ever larger limits. Each run stages or stops.
/usr/bin/python3 - "$work/unsorted.mps" <<'PY'
import sys
n = 1_000_000
with open(sys.argv[1], "w") as f:
    f.write("NAME X\nROWS\n N COST\n")
    f.writelines(f" L R{i}\n" for i in range(1, n + 1))
    f.write("COLUMNS\n")
    f.writelines(f" X R{i} 1\n" for i in range(n, 0, -1))
    f.write("RHS\n B R1 1\nENDATA\n")
PY
stops=0
for limit in 80000 100000 120000 140000 160000 180000 200000 220000 250000 300000; do
  stage "$work/unsorted.mps" $limit --format free --names; rc=$?
  if [ $rc -ne 0 ]; then
    # Out of memory in the reading (1) or, once it has read, in the write (3).
    stopped "a long unsorted column under ulimit -v $limit" " out of memory " "1 3"
    stops=$((stops + 1))
  fi
done
check '[ $stops -ge 4 ]' "memory ran out in $stops of the runs"
stage "$work/unsorted.mps" 4000000 --format free --names; rc=$?
check '[ $rc -eq 0 ]' "the long unsorted column stages with memory enough (exit $rc)"

# TAB-indented records: format auto reads the file again as free format and
# gives its answer; format fixed stops.
printf 'NAME          TABBED\nROWS\n N  COST\n L  R1\nCOLUMNS\n\tX1\tCOST\t1\tR1\t1\n\tX2\tR1\t1\nRHS\n\tB\tR1\t4\nENDATA\n' \
  > "$work/tabbed.mps"
"$command" --mps "$work/tabbed.mps" --out "$work/free.mat" --format free > /dev/null
stage "$work/tabbed.mps" 4000000; rc=$?
check '[ $rc -eq 0 ] && cmp -s "$work/out.mat" "$work/free.mat" &&
       grep -qF "line 6 of $work/tabbed.mps : a TAB in column 1: not fixed-format MPS; reading" "$work/out"' \
  "TAB-indented records, format auto: the free-format answer: $(cat "$work/out")"
stage "$work/tabbed.mps" 4000000 --format fixed; rc=$?
stopped "TAB-indented records, format fixed" " rdmps : line 6 of $work/tabbed.mps : a TAB in column 1: not fixed-format MPS "
exit $failed

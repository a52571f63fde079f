#!/usr/bin/env bash
# A call killed at any moment, also in the middle of writing, never leaves a
# half file under the name default.mat: it holds the earlier result or the
# complete new one.
set -u
command=$1; fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
# A large model (about 40 MB of MPS), so that writing takes a while.
/usr/bin/python3 - "$work/big.mps" <<'PY'
import sys
rows, cols = 20000, 60000
with open(sys.argv[1], "w") as f:
    f.write("NAME          BIG\nROWS\n N  COST\n")
    f.writelines(f" E  R{i:07d}\n" for i in range(rows))
    f.write("COLUMNS\n")
    for j in range(cols):
        for k in range(0, 10, 2):
            f.write(f"    C{j:07d}  R{(j * 7 + k * 131) % rows:07d}  {k + 1:12d}   "
                    f"R{(j * 7 + k * 131 + 1) % rows:07d}  {k + 2:12d}\n")
    f.write("RHS\nENDATA\n")
PY
cp "$work/big.mps" "$work/tmp/in.mps"
start=$(date +%s.%N)
"$command" "$work" >/dev/null || { echo "FAIL the large model does not stage"; exit 1; }
took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
mv "$work/tmp/default.mat" "$work/new.mat"
cp "$fixtures/netlib/afiro.mps" "$work/tmp/in.mps"
"$command" "$work" >/dev/null
mv "$work/tmp/default.mat" "$work/old.mat"
cp "$work/big.mps" "$work/tmp/in.mps"

failed=0; midwrite=0
# Kills spread over the whole run, most of them near its end, where it writes.
for share in 0.1 0.3 0.5 0.7 0.8 0.85 0.88 0.9 0.92 0.94 0.95 0.96 0.97 0.98 0.99 1.0; do
  delay=$(awk -v t="$took" -v s="$share" 'BEGIN { print t * s }')
  cp "$work/old.mat" "$work/tmp/default.mat"
  "$command" "$work" >/dev/null & pid=$!
  sleep "$delay"; kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null
  if ! cmp -s "$work/tmp/default.mat" "$work/old.mat" && ! cmp -s "$work/tmp/default.mat" "$work/new.mat"; then
    echo "FAIL killed after ${delay}s: default.mat is neither the old nor the new result"; failed=1
  fi
  if ls "$work/tmp" | grep -q '^default\.mat\..'; then midwrite=$((midwrite + 1)); rm -f "$work"/tmp/default.mat.*; fi
done
echo "ok 16 kills, $midwrite of them while writing: default.mat was always whole"
exit $failed

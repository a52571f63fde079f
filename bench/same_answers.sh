#!/usr/bin/env bash
# Stages every given MPS file (plain or .gz) with two builds of the command
# and compares their console trails, exit codes and MAT-files byte for byte:
# the proof that a change for speed changed no answer.
#   same_answers.sh OLD_COMMAND NEW_COMMAND FILE...
# OLD_COMMAND and NEW_COMMAND are the two lpstage commands (for example
# old/lpstage build/lpstage), not their build folders.
set -u
usage="usage: same_answers.sh OLD_COMMAND NEW_COMMAND FILE..."
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
old=$1; new=$2; shift 2
for command in "$old" "$new"; do
  if [ -d "$command" ] || [ ! -x "$command" ]; then
    echo "same_answers.sh: $command is no command (give the lpstage file, not its folder)" >&2
    echo "$usage" >&2; exit 2
  fi
done
for file in "$@"; do
  [ -f "$file" ] || { echo "same_answers.sh: $file is no file" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/tmp" "$work/b/tmp"
same=0; differ=0
for file in "$@"; do
  case $file in
    *.gz) gzip -dc "$file" > "$work/a/tmp/in.mps" ;;
    *) cp "$file" "$work/a/tmp/in.mps" ;;
  esac
  cp "$work/a/tmp/in.mps" "$work/b/tmp/in.mps"
  rm -f "$work"/a/tmp/default.mat "$work"/b/tmp/default.mat
  "$old" "$work/a" > "$work/a.out" 2>&1; ra=$?
  "$new" "$work/b" > "$work/b.out" 2>&1; rb=$?
  sed -i "s|$work/a|ROOT|g" "$work/a.out"; sed -i "s|$work/b|ROOT|g" "$work/b.out"
  if [ $ra -eq $rb ] && cmp -s "$work/a.out" "$work/b.out" &&
     { [ ! -e "$work/a/tmp/default.mat" ] && [ ! -e "$work/b/tmp/default.mat" ] ||
       cmp -s "$work/a/tmp/default.mat" "$work/b/tmp/default.mat"; }; then
    same=$((same + 1))
  else
    differ=$((differ + 1)); echo "DIFFERENT: $file"
  fi
done
echo "$same files give the same answers, $differ differ"
[ $differ -eq 0 ]

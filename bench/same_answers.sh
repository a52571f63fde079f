#!/usr/bin/env bash
# Stages every given MPS file (plain, .gz or .bz2) with two builds of the command
# and compares their console trails, exit codes and MAT-files byte for byte:
# the proof that a change for speed changed no answer.
#   same_answers.sh OLD_COMMAND NEW_COMMAND FILE...
# OLD_COMMAND and NEW_COMMAND are the two lpstage commands (for example
# old/lpstage build/lpstage), not their build folders.
#
#   same_answers.sh --file-form "OPTIONS" OLD_COMMAND NEW_COMMAND FILE...
# compares the two builds' file form instead, `lpstage --mps FILE --out MAT
# OPTIONS` (OPTIONS such as "--names" or "--format free"; "" for none).
#
#   same_answers.sh --extended COMMAND FILE...
# compares instead, in one build, the root call (`lpstage ROOT`, the file as
# ROOT/tmp/in.mps) with the extended reading (`lpstage --mps FILE --out MAT`):
# exit codes, trails (the file's name made the same) and MAT bytes must agree
# for every file the root call stages; the extended reading's one message of
# its own, the count of the bound types it ignored (" lpstage: 2 PL bounds
# ignored; bounds standard applies them "), is left out of its trail. A file
# the root call stops on is only reported, with what the extended reading
# made of it: it may read what the root call refuses.
#
#   same_answers.sh --threads N COMMAND FILE...
# compares, in one build, the reading on one thread (LPSTAGE_THREADS=1) with
# the reading on N threads (LPSTAGE_THREADS=N): the root call and the
# extended reading (`--mps FILE --out MAT --names`, so that the names and
# the way back are compared too) each give the same exit code, trail and MAT
# bytes on both. With --file-form "OPTIONS" before it, the extended reading
# takes OPTIONS as well (such as "--bounds standard").
set -u
usage="usage: same_answers.sh OLD_COMMAND NEW_COMMAND FILE...
       same_answers.sh --file-form \"OPTIONS\" OLD_COMMAND NEW_COMMAND FILE...
       same_answers.sh --extended COMMAND FILE...
       same_answers.sh [--file-form \"OPTIONS\"] --threads N COMMAND FILE..."
extended=0
file_form=0
form_options=""
threads=0
if [ "${1:-}" = --file-form ]; then
  file_form=1; form_options=${2-}; shift 2 || { echo "$usage" >&2; exit 2; }
fi
if [ "${1:-}" = --threads ]; then
  threads=${2:-}
  case $threads in ''|*[!0-9]*) echo "$usage" >&2; exit 2 ;; esac
  shift 2
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  old=$1; new=$1; shift
elif [ "${1:-}" = --extended ]; then
  extended=1; shift
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  old=$1; new=$1; shift
else
  [ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
  old=$1; new=$2; shift 2
fi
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

# The trail in $1 with the file's name $2, and the private root's name for
# it, written FILE.
same_name() {
  local text
  text=$(<"$1")
  text=${text//"$2"/FILE}
  printf '%s\n' "$text" | sed -E 's#[^ ]*/lpstage-[A-Za-z0-9]{6}/tmp/in\.mps#FILE#g' > "$1"
}

same=0; differ=0; stops=0
for file in "$@"; do
  case $file in
    *.gz) gzip -dc "$file" > "$work/a/tmp/in.mps" ;;
    *) cp "$file" "$work/a/tmp/in.mps" ;;
  esac
  rm -f "$work"/a/tmp/default.mat "$work"/b/tmp/default.mat "$work/a.mat" "$work/b.mat"
  if [ $extended -eq 1 ]; then
    "$old" "$work/a" > "$work/a.out" 2> /dev/null; ra=$?
    "$new" --mps "$file" --out "$work/b.mat" > "$work/b.out" 2> /dev/null; rb=$?
    same_name "$work/a.out" "$work/a/tmp/in.mps"; same_name "$work/b.out" "$file"
    sed -i -E 's/ lpstage: [0-9A-Z, ]+ bounds? ignored; bounds standard applies them //' "$work/b.out"
    if [ $ra -ne 0 ]; then
      stops=$((stops + 1)); echo "ROOT CALL STOPS: $file (the extended reading: exit $rb)"
      continue
    fi
    mat_a="$work/a/tmp/default.mat"; mat_b="$work/b.mat"
  elif [ $file_form -eq 1 ] && [ $threads -eq 0 ]; then
    # shellcheck disable=SC2086 # the options are words of their own
    "$old" --mps "$file" --out "$work/a.mat" $form_options > "$work/a.out" 2> /dev/null; ra=$?
    # shellcheck disable=SC2086
    "$new" --mps "$file" --out "$work/b.mat" $form_options > "$work/b.out" 2> /dev/null; rb=$?
    mat_a="$work/a.mat"; mat_b="$work/b.mat"
  elif [ $threads -gt 0 ]; then
    # The root call, then the extended reading, on 1 and on N threads.
    cp "$work/a/tmp/in.mps" "$work/b/tmp/in.mps"
    LPSTAGE_THREADS=1 "$old" "$work/a" > "$work/a.out" 2>&1; ra=$?
    LPSTAGE_THREADS=$threads "$new" "$work/b" > "$work/b.out" 2>&1; rb=$?
    sed -i "s|$work/a|ROOT|g" "$work/a.out"; sed -i "s|$work/b|ROOT|g" "$work/b.out"
    # shellcheck disable=SC2086 # the options are words of their own
    LPSTAGE_THREADS=1 "$old" --mps "$file" --out "$work/a.mat" --names $form_options >> "$work/a.out" 2>&1
    ra=$((ra * 256 + $?))
    # shellcheck disable=SC2086
    LPSTAGE_THREADS=$threads "$new" --mps "$file" --out "$work/b.mat" --names $form_options >> "$work/b.out" 2>&1
    rb=$((rb * 256 + $?))
    mat_a="$work/a/tmp/default.mat"; mat_b="$work/b/tmp/default.mat"
    if [ -e "$work/a.mat" ] || [ -e "$work/b.mat" ] && ! cmp -s "$work/a.mat" "$work/b.mat"; then
      differ=$((differ + 1)); echo "DIFFERENT: $file (the --mps MAT-files)"
      rm -f "$work/a.mat" "$work/b.mat"; continue
    fi
    rm -f "$work/a.mat" "$work/b.mat"
  else
    cp "$work/a/tmp/in.mps" "$work/b/tmp/in.mps"
    "$old" "$work/a" > "$work/a.out" 2>&1; ra=$?
    "$new" "$work/b" > "$work/b.out" 2>&1; rb=$?
    sed -i "s|$work/a|ROOT|g" "$work/a.out"; sed -i "s|$work/b|ROOT|g" "$work/b.out"
    mat_a="$work/a/tmp/default.mat"; mat_b="$work/b/tmp/default.mat"
  fi
  if [ $ra -ne $rb ]; then why="exit $ra and $rb"
  elif ! cmp -s "$work/a.out" "$work/b.out"; then why="the trails"
  elif [ -e "$mat_a" ] || [ -e "$mat_b" ] && ! cmp -s "$mat_a" "$mat_b"; then why="the MAT-files"
  else why=""
  fi
  if [ -z "$why" ]; then
    same=$((same + 1))
  else
    differ=$((differ + 1)); echo "DIFFERENT: $file ($why)"
  fi
done
if [ $extended -eq 1 ]; then
  echo "$same files give the same answers, $differ differ, the root call stops on $stops"
else
  echo "$same files give the same answers, $differ differ"
fi
[ $differ -eq 0 ]

#!/usr/bin/env bash
# Every real LP stages with the standalone command (under the sanitizers in
# the sanitizer build), read as it is stored (gzipped or plain); a second
# staging writes the same bytes, and so does the other form (the text of a
# .gz file, the gzipped text of a plain one), with the same trail.
set -u
command=$1; netlib=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
passed=0; failed=0
for source in "$netlib"/*.mps.gz "$netlib"/*.mps; do
  [ -e "$source" ] || continue
  name=$(basename "${source%.gz}" .mps)
  cp "$source" "$work/tmp/in.mps"
  if "$command" "$work" > "$work/trail" && cp "$work/tmp/default.mat" "$work/first.mat" &&
     "$command" "$work" > /dev/null && cmp -s "$work/first.mat" "$work/tmp/default.mat"; then
    case $source in
      *.gz) gzip -dc "$source" > "$work/tmp/in.mps" ;;
      *) gzip -c "$source" > "$work/tmp/in.mps" ;;
    esac
    if "$command" "$work" > "$work/other-trail" && cmp -s "$work/trail" "$work/other-trail" &&
       cmp -s "$work/first.mat" "$work/tmp/default.mat"; then
      passed=$((passed + 1))
    else
      echo "FAIL $name: gzipped and plain differ: $(cat "$work/other-trail")"; failed=$((failed + 1))
    fi
  else
    echo "FAIL $name: $(cat "$work/trail")"; failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ] && [ $passed -gt 0 ]

#!/usr/bin/env bash
# scripts/install-deps.sh --dry-run TARGET on a machine with none of the
# packages (a dpkg-query that finds nothing): each target names its
# packages, each once.
#   install_deps_test.sh SOURCE
set -u
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() { if eval "$1"; then echo "ok $2"; else echo "FAIL $2"; failed=1; fi; }
printf '#!/bin/sh\nexit 1\n' > "$work/dpkg-query" && chmod +x "$work/dpkg-query"
for target in demo check fuzz test bench; do
  out=$(PATH="$work:$PATH" "$source/scripts/install-deps.sh" --dry-run $target)
  words=$(printf '%s\n' ${out#would install: } | sort)
  check '[ "$words" = "$(printf "%s\n" "$words" | sort -u)" ]' "$target: each package once: $out"
  check '[[ $out == "would install: g++ cmake make "* ]]' "$target: the demo's packages first"
done
out=$(PATH="$work:$PATH" "$source/scripts/install-deps.sh" --dry-run test)
check '[[ $out == *libgtest-dev* && $out == *clang-14* && $out == *bzip2* ]]' "test: check's and fuzz's packages"
exit $failed

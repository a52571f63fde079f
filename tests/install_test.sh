#!/usr/bin/env bash
# After the install, Octave finds the module from any folder without an
# addpath of the caller's: the install puts a PKG_ADD into Octave's site
# folder, which Octave puts on its path (with every folder under it) at
# startup. Installed here into a scratch prefix and a scratch site folder,
# added to the path as Octave adds its own (the real one is a system folder,
# which a test does not write); the default site folder for the prefix
# /usr/local is checked under DESTDIR.
#   install_test.sh BUILD FIXTURES
set -u
build=$(realpath "$1"); fixtures=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() { if eval "$1"; then echo "ok $2"; else echo "FAIL $2"; failed=1; fi; }
[ -e "$build/lpstage.mex" ] || { echo "skipped: no Octave module in $build"; exit 77; }

prefix="$work/prefix" site="$work/site"
cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DLPSTAGE_OCTAVE_SITE_DIR="$site" -P "$build/cmake_install.cmake" > "$work/log"
check '[ "$(cat "$site/lpstage/PKG_ADD")" = "addpath('"'"'$prefix/share/lpstage/octave'"'"');" ]' \
      "the PKG_ADD adds the installed module's folder"

# From a folder that holds nothing of lpstage's, as docs/names.md calls it.
mkdir -p "$work/elsewhere/examples/afiro/tmp" && cp "$fixtures/netlib/afiro.mps" "$work/elsewhere/examples/afiro/tmp/in.mps"
out=$(cd "$work/elsewhere" && octave-cli --no-gui --norc --quiet --eval "addpath(genpath('$site')); \
  lp = lpstage_read('examples/afiro/tmp/in.mps', 'names', true); \
  printf('%d %d %s\n', size(lp.A), which('lpstage_read'))" 2>&1)
check '[[ $out == *"27 51 $prefix/share/lpstage/octave/lpstage_read.m"* ]]' "lpstage_read found from any folder: $out"
check '! grep -q "^warning" <<< "$out"' "no warning"

# The prefix /usr/local: Octave's own site folder (under DESTDIR here).
own=$(mkoctfile -p LOCALFCNFILEDIR)
DESTDIR="$work/dest" cmake -DCMAKE_INSTALL_PREFIX=/usr/local -P "$build/cmake_install.cmake" > "$work/log"
check '[ "$(cat "$work/dest$own/lpstage/PKG_ADD")" = "addpath('"'"'/usr/local/share/lpstage/octave'"'"');" ]' \
      "for /usr/local: the PKG_ADD in Octave's site folder $own"
# Another prefix, with no site folder named: none written, the log says how.
cmake -DCMAKE_INSTALL_PREFIX="$work/other" -P "$build/cmake_install.cmake" > "$work/log"
check 'grep -q "addpath('"'"'$work/other/share/lpstage/octave'"'"')" "$work/log" && ! grep -q PKG_ADD "$work/log"' \
      "another prefix: no PKG_ADD, the addpath to use"
exit $failed

#!/usr/bin/env bash
# Writes the Octave package (for `pkg install`): the module's C++ sources
# with a src/Makefile that builds the MEX files by mkoctfile, and the m-files
# that go beside the module.
#   make-package.sh TARBALL VERSION SOURCE_DIR MFILE...
set -euo pipefail
tarball=$1; version=$2; source=$3; shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
top=$work/lpstage-$version
mkdir -p "$top/src" "$top/inst"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u +%Y-%m-%d)/" "$source/package/DESCRIPTION" > "$top/DESCRIPTION"
cp "$source/package/COPYING" "$source/package/post_install.m" "$top/"
cp "$source/package/Makefile" "$top/src/Makefile"
for folder in lpstage result host mex mex/entries; do
  mkdir -p "$top/src/$folder"
  find "$source/src/$folder" -maxdepth 1 \( -name "*.cpp" -o -name "*.h" \) -exec cp -t "$top/src/$folder/" {} +
done
{
  echo "lpstage >> Stage linear programs"
  echo "Reading MPS files"
  for mfile in "$@"; do echo " $(basename "$mfile" .m)"; cp "$mfile" "$top/inst/"; done
} > "$top/INDEX"

mkdir -p "$(dirname "$tarball")"
tar -C "$work" -czf "$tarball.part" "lpstage-$version"
mv "$tarball.part" "$tarball"
echo "wrote $tarball"

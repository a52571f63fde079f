#!/usr/bin/env bash
# The Octave module links only the C++ runtime and the libraries the module
# names: MATLAB ships its own HDF5 and more, and a module that pulls in a
# second copy of one of them fails to load there.
#   module_libraries_test.sh MODULE ALLOWED...    (library names without lib and .so)
set -u
module=$1; shift
failed=0
for needed in $(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[lib\([^.]*\)\.so.*/\1/p'); do
  allowed=false
  for name in "$@"; do [ "$needed" = "$name" ] && allowed=true; done
  if $allowed; then echo "ok links lib$needed"; else echo "FAIL links lib$needed"; failed=1; fi
done
exit $failed

#!/usr/bin/env bash
# Installs the Debian packages a make target needs that are missing, without
# the packages they only recommend; safe to run again. As root it runs
# apt-get; otherwise it prints the command to run.
#   install-deps.sh demo     build the command and the Octave module, run the demo
#   install-deps.sh check    also what make check's tests use (GoogleTest, bzip2)
#   install-deps.sh fuzz     the demo's and clang 14 with its fuzzer and sanitizer runtimes
#   install-deps.sh test     check and fuzz together (make test)
#   install-deps.sh bench    the demo's and the readers the benchmark compares with
#   install-deps.sh --dry-run TARGET   only print what would be installed
set -euo pipefail

dry_run=false
if [ "${1:-}" = --dry-run ]; then dry_run=true; shift; fi
target=${1:-test}

# The compiler, CMake, the libraries the module links, and Octave's mkoctfile
# (octave-dev; bookworm's liboctave-dev is only a transitional name for it).
# The demo's summary reads the MAT-file with scipy; the Python module is
# built with pybind11 against python3's and numpy's headers.
demo=(g++ cmake make zlib1g-dev libbz2-dev octave-dev python3-scipy pybind11-dev python3-pybind11 python3-dev python3-numpy)
# make check: GoogleTest, and the bzip2 command that makes the compressed
# test inputs (no package above depends on it); Octave and NumPy, which the
# demo's packages bring already, are named for the tests that run them.
check=(libgtest-dev octave python3-numpy bzip2)
# The fuzz build: clang with its libFuzzer and sanitizer runtimes
# (libclang-rt-14-dev, which clang-14 only recommends); bzip2 for its seeds.
fuzz=(clang-14 libclang-rt-14-dev bzip2)
bench=(coinor-libcoinutils-dev libglpk-dev)

case $target in
  demo) packages=("${demo[@]}") ;;
  check) packages=("${demo[@]}" "${check[@]}") ;;
  fuzz) packages=("${demo[@]}" "${fuzz[@]}") ;;
  test) packages=("${demo[@]}" "${check[@]}" "${fuzz[@]}") ;;
  bench) packages=("${demo[@]}" "${bench[@]}") ;;
  *) echo "usage: install-deps.sh [--dry-run] demo|check|fuzz|test|bench" >&2; exit 2 ;;
esac

# Each package once (check and fuzz both name bzip2).
missing=()
for p in $(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if $dry_run; then
  if [ ${#missing[@]} -eq 0 ]; then
    echo "nothing to install for $target"
  else
    echo "would install: ${missing[*]}"
  fi
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "lpstage needs these Debian packages; please run:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The .deb files this run downloads are removed once installed, so that the
# package cache keeps no copy of them; what the cache held before stays.
cache=/var/cache/apt/archives
before=$(ls "$cache"/*.deb 2>/dev/null || true)
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
comm -13 <(printf '%s\n' "$before" | sort) <(ls "$cache"/*.deb 2>/dev/null | sort) | xargs -r rm -f --

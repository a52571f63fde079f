#!/usr/bin/env bash
# Installs the Debian packages lpstage needs that are missing; safe to run
# again. As root it runs apt-get; otherwise it prints the command to run.
#   install-deps.sh          build, demo and tests
#   install-deps.sh bench    also the readers the benchmark compares with
set -euo pipefail

packages=(g++ cmake make libgtest-dev libmatio-dev octave liboctave-dev
          python3 python3-numpy python3-scipy clang-14 libfuzzer-14-dev)
if [ "${1:-}" = bench ]; then
  packages+=(coinor-libcoinutils-dev libglpk-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "lpstage needs these Debian packages; please run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs what the build, the tests and the Windows stage need, on a fresh Debian 12 machine.
# Packages already present are not installed again.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config googletest libgtest-dev libgmock-dev libxml2-utils
      nlohmann-json3-dev libcli11-dev clang llvm lld libclang-rt-14-dev
      sox libsndfile1-dev libsoxr-dev sndfile-programs
      g++-mingw-w64-x86-64-posix wine64)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

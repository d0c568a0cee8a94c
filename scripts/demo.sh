#!/usr/bin/env bash
# Builds the library and runs one export of a built-in demo session: it writes demo media,
# calls the six entry points as a host would, and prints the OMF file it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMFX_WERROR=ON >/dev/null
cmake --build "$build" --target omfx_demo -j"$(nproc)"
if [ -x "$build/tools/demo/omfx_demo" ]; then
  out=${DEMO_DIR:-$build/demo}
  mkdir -p "$out"
  "$build/tools/demo/omfx_demo" --out "$out"
else
  echo "not yet: the demo export arrives with the conversion run"
fi

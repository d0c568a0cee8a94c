#!/usr/bin/env bash
# Builds the omfexport tool and runs its built-in demo: a short scene written as an
# OpenTimelineIO file with generated media, exported embedded to build/demo/demo.omf, and a
# summary read back from the file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMFX_WERROR=ON >/dev/null
cmake --build "$build" --target omfexport_tool -j"$(nproc)"
"$build/tools/omfexport/omfexport" --demo "${DEMO_DIR:-$build/demo}"

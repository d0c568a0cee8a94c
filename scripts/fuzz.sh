#!/usr/bin/env bash
# Builds every libFuzzer target with clang (coverage, ASan and UBSan on all code) and runs each
# for N seconds on its seed folders. Usage: scripts/fuzz.sh [seconds per target, default 30]
# Fails when a target crashes, leaks or times out; the input that did it is kept under
# <build>/fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-30}
build=${FUZZ_BUILD_DIR:-build-fuzz}
flags="-fsanitize=fuzzer-no-link"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DOMFX_WERROR=ON -DOMFX_FUZZ=ON -DOMFX_SANITIZE=ON -DOMFX_TESTS=OFF -DOMFX_TOOLS=OFF >/dev/null
cmake --build "$build" --target omfx_fuzzers -j"$(nproc)"

shopt -s nullglob
manifests=("$build"/fuzz/targets/*.txt)
if [ ${#manifests[@]} -eq 0 ]; then
  echo "no fuzz targets were registered" >&2
  exit 1
fi
failed=0
for manifest in "${manifests[@]}"; do
  exe=$(head -n 1 "$manifest")
  name=$(basename "$exe")
  seeds=()
  while IFS= read -r dir; do
    [ -n "$dir" ] && [ -d "$dir" ] && seeds+=("$dir")
  done < <(tail -n +2 "$manifest")
  corpus="$build/fuzz/corpus/$name"
  artifacts="$build/fuzz/artifacts/$name"
  log="$build/fuzz/$name.log"
  mkdir -p "$corpus" "$artifacts"
  echo "== $name: ${secs} s, seeds: ${seeds[*]:-none}"
  if "$exe" -max_total_time="$secs" -max_len=1048576 -timeout=25 -rss_limit_mb=2048 \
       -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    grep -E "^#[0-9]+.*DONE" "$log" | tail -n 1 || true
  else
    echo "!! $name failed; log: $log, inputs: $artifacts" >&2
    tail -n 40 "$log" >&2
    failed=1
  fi
done
exit $failed

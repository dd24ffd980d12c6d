#!/usr/bin/env bash
# Builds the benchmarks in Release mode and runs them (all, or those named as arguments,
# e.g. scripts/bench.sh bench_pattern). Each prints its own figures beside the reference it
# measures in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# The segmentation benchmark's corpus: Debian's Japanese manual pages (not needed by the tests).
if ! dpkg-query -W -f='${Status}' manpages-ja 2>/dev/null | grep -q 'ok installed'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends manpages-ja \
    >/dev/null || { $sudo apt-get update -qq >/dev/null &&
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        manpages-ja >/dev/null; }
fi
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVEX_BUILD_TESTS=OFF \
  -DCORVEX_BUILD_UI=OFF >/dev/null
cmake --build build-release -j2 >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for exe in build-release/bench/bench_*; do [ -x "$exe" ] && names+=("$(basename "$exe")"); done
fi
for name in "${names[@]}"; do
  echo "=== $name"
  "build-release/bench/$name"
done

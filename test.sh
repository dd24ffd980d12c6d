#!/usr/bin/env bash
# Installs what is missing, builds corvex and runs every test, a short fuzz smoke run, and the
# core tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 --timeout 900
./scripts/fuzz-smoke.sh
start=$(date +%s)
./scripts/sanitize.sh
echo "sanitizer run: $(($(date +%s) - start)) s"

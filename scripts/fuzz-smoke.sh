#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a few seconds from its seeds and
# with its dictionary: no crash, no leak, no hang, whatever the bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-5}
build=build-fuzz
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j2 >/dev/null
status=0
for exe in "$build"/*_fuzz; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  seeds="fuzz/seeds/${name%_fuzz}"
  dict="fuzz/dict/${name%_fuzz}.dict"
  options="fuzz/options/${name%_fuzz}.args"
  corpus=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0
        -artifact_prefix="$build/crash-${name%_fuzz}-")
  [ -f "$dict" ] && args+=(-dict="$dict")
  [ -f "$options" ] && read -ra extra <"$options" && args+=("${extra[@]}")
  if "$exe" "${args[@]}" "$corpus" >"$build/$name.log" 2>&1; then
    echo "fuzz $name: ok (${seconds}s)"
  else
    echo "fuzz $name: FAILED"; tail -n 40 "$build/$name.log"; status=1
  fi
  rm -rf "$corpus"
done
exit $status

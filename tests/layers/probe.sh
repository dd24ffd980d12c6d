#!/bin/bash
# Builds the layer probes generated from the layer table: each include of a library a library
# links must compile, each include of any other library must fail on exactly that include (gcc
# and clang word it differently).
# Usage: probe.sh CMAKE BUILD_DIR "KEEP_GOING_ARGS" "DOWN_PROBES" "UP_PROBES"
# (the up probes as target=header, space-separated).
set -u
cmake="$1"
build="$2"
read -r -a keep_going <<<"$3"
read -r -a down <<<"$4"
read -r -a up <<<"$5"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0

if [ ${#up[@]} -eq 0 ]; then
  echo "no forbidden pair of libraries to probe: the layer table was not read"
  exit 1
fi

if ! "$cmake" --build "$build" --parallel 2 --target "${down[@]}" >"$log" 2>&1; then
  echo "an include of a library that the including library links failed to build:"
  cat "$log"
  status=1
else
  echo "${#down[@]} includes of linked libraries build"
fi

# Every forbidden probe in one build that goes on past failures (or one build each when the
# generator cannot).
targets=()
for pair in "${up[@]}"; do targets+=("${pair%%=*}"); done
if [ ${#keep_going[@]} -gt 0 ]; then
  "$cmake" --build "$build" --parallel 2 --target "${targets[@]}" -- "${keep_going[@]}" \
    >"$log" 2>&1
else
  for t in "${targets[@]}"; do "$cmake" --build "$build" --target "$t" >>"$log" 2>&1; done
fi
refused=0
for pair in "${up[@]}"; do
  target="${pair%%=*}"
  header="${pair#*=}"
  # The compiler's line names the probe's source and the header it could not find.
  if grep -F "/$target.cpp:" "$log" | grep -F "$header" |
    grep -qE "No such file or directory|file not found"; then
    refused=$((refused + 1))
  else
    echo "$target was not refused for its include of $header:"
    grep -F "$target" "$log" || echo "(it built)"
    status=1
  fi
done
echo "$refused of ${#up[@]} includes of libraries not linked refused"
exit $status

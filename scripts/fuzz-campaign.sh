#!/usr/bin/env bash
# A fuzzing campaign (not part of ./test.sh): runs every libFuzzer target (or those named) for
# SECONDS each from its seeds, with its dictionary, keeping what it finds in a corpus of its own
# under build-fuzz/corpus/, and prints executions per second and the total per target.
#
#   scripts/fuzz-campaign.sh [SECONDS] [TARGET ...]     e.g. scripts/fuzz-campaign.sh 3600
#
# FUZZ_JOBS=N runs N targets at once (default 1; the machine may be shared). FUZZ_RUNS=N runs each
# target for N executions instead of SECONDS (a long campaign: run it under `nice -n 19`).
# FUZZ_OUT=DIR keeps the logs, corpora, crashes and the table in DIR instead of build-fuzz/.
# Crashes are kept as crash-* files and make the script fail. Besides executions per second of
# the clock, the table gives executions per second of processor time the target had, the rate
# it reaches on a machine of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz
out=${FUZZ_OUT:-$build}
runs=${FUZZ_RUNS:-}
jobs=${FUZZ_JOBS:-1}
mkdir -p "$out"
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j2 >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/*_fuzz; do [ -x "$exe" ] && targets+=("$(basename "$exe" _fuzz)"); done
fi

run_one() {
  local name=$1
  local exe="$build/${name}_fuzz" corpus="$out/corpus/$name" dict="fuzz/dict/$name.dict"
  local options="fuzz/options/$name.args" extra=()
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && cp -rn "fuzz/seeds/$name"/. "$corpus"/
  local args=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$out/crash-$name-")
  if [ -n "$runs" ]; then args+=(-runs="$runs"); else args+=(-max_total_time="$seconds"); fi
  [ -f "$dict" ] && args+=(-dict="$dict")
  [ -f "$options" ] && read -ra extra <"$options" && args+=("${extra[@]}")
  date -u +"%F %T started" >"$out/$name.campaign.status"
  if /usr/bin/time -f "%U %S" -o "$out/$name.campaign.cpu" \
       "$exe" "${args[@]}" "$corpus" >"$out/$name.campaign.log" 2>&1; then
    echo "ok" >"$out/$name.campaign.status"
  else
    echo "FAILED" >"$out/$name.campaign.status"
  fi
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

status=0
table() {
printf '%-12s %8s %14s %10s %8s %12s %8s\n' target seconds executions exec/s cpu-s exec/cpu-s result
for t in "${targets[@]}"; do
  log="$out/$t.campaign.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  [ -n "$took" ] && [ "$took" -gt 0 ] || took=$seconds
  result=$(cat "$out/$t.campaign.status")
  [ "$result" = ok ] || status=1
  cpu=$(awk '/^[0-9.]+ [0-9.]+$/ {printf "%.2f", $1 + $2}' "$out/$t.campaign.cpu")
  [ -n "$cpu" ] || cpu=0
  printf '%-12s %8s %14s %10s %8s %12s %8s\n' "$t" "$took" "${execs:-?}" \
    "$(( ${execs:-0} / took ))" "$cpu" \
    "$(awk -v e="${execs:-0}" -v c="$cpu" 'BEGIN { printf "%.0f", (c > 0 ? e / c : 0) }')" "$result"
done
}
table >"$out/campaign.table"
cat "$out/campaign.table"
exit $status

#!/usr/bin/env bash
# Builds the libFuzzer harnesses (every tests/fuzz/*_fuzz.cpp) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, and runs
# each for SECONDS (default 60), FUZZ_JOBS harnesses at a time (default:
# the number of cores, at most 4).
# Seeds come from tests/fuzz/make_seeds.sh, dictionaries from
# tests/fuzz/NAME.dict; the growing corpora stay in build-fuzz/corpus/.
# A crash, a failed property, a sanitizer report, a leak or a time-out
# fails the run; the input is saved in build-fuzz/findings/.
#   scripts/fuzz.sh [SECONDS]      BUILD_JOBS=n to limit the compilers
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$((cores < 4 ? cores : 4))}
build=${FUZZ_BUILD_DIR:-build-fuzz}
./scripts/clang-build.sh "$build" -DRIVANTO_FUZZ=ON -DRIVANTO_TESTS=OFF
tests/fuzz/make_seeds.sh "$build" "$build/seeds"
mkdir -p "$build/corpus" "$build/findings" "$build/logs"
rm -f "$build"/logs/*.rc

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {  # run_one NAME: one harness for $seconds
  local name=$1 dict=()
  [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
  mkdir -p "$build/corpus/$name" "$build/seeds/$name"
  "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$build/findings/$name-" \
    "$build/corpus/$name" "$build/seeds/$name" >"$build/logs/$name.log" 2>&1
}

names=()
for f in tests/fuzz/*_fuzz.cpp; do
  n=$(basename "$f" .cpp)
  names+=("${n%_fuzz}")
done
declare -A status
running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  (
    rc=0
    run_one "$name" || rc=$?
    echo "$rc" >"$build/logs/$name.rc"
  ) &
  running=$((running + 1))
done
wait

failed=0
printf '%-16s %12s %8s %10s  %s\n' harness executions seconds corpus result
for name in "${names[@]}"; do
  log="$build/logs/$name.log"
  rc=$(cat "$build/logs/$name.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  units=$(find "$build/corpus/$name" -type f | wc -l)
  result=ok
  if [ "$rc" != 0 ]; then
    result="FAILED (see $log)"
    failed=1
  fi
  printf '%-16s %12s %8s %10s  %s\n' "$name" "${runs:-?}" "${took:-?}" "$units" "$result"
done
if [ "$failed" != 0 ]; then
  for name in "${names[@]}"; do
    if [ "$(cat "$build/logs/$name.rc" 2>/dev/null || echo 1)" != 0 ]; then
      echo "--- $name"; grep -E "ERROR|SUMMARY|property failed|runtime error" -A3 "$build/logs/$name.log" | head -40
    fi
  done
  exit 1
fi

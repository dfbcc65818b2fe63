#!/usr/bin/env bash
# Builds the suite and its tests with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the whole test suite;
# any sanitizer report fails the run.   BUILD_JOBS=n to limit the compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SANITIZE_BUILD_DIR:-build-asan}
jobs=${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
./scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVANTO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"$(nproc 2>/dev/null || echo 2)"

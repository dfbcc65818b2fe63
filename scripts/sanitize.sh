#!/usr/bin/env bash
# Builds the suite and its tests with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the whole test suite;
# any sanitizer report fails the run.   BUILD_JOBS=n to limit the compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SANITIZE_BUILD_DIR:-build-asan}
./scripts/clang-build.sh "$build" -DRIVANTO_SANITIZE=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"$(nproc 2>/dev/null || echo 2)"

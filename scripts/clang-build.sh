#!/usr/bin/env bash
# Sets up, configures and builds the suite with clang in DIR with the given
# CMake options (the sanitizer and fuzz builds):
#   scripts/clang-build.sh DIR [-DOPTION=VALUE ...]    BUILD_JOBS=n to limit the compilers
# The compiler output goes to DIR/build.log; on failure its last 50 lines
# are shown and the status is 1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift
jobs=${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
./scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }

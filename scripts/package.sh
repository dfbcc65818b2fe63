#!/usr/bin/env bash
# Builds the Debian package of the suite (CPack) and prints its path. The
# programs are compiled and linked in build-deb/ with the flags dpkg-buildflags
# gives with every hardening option (stack protector, fortify, stack clash,
# control flow, relro, bindnow, PIE), without the tests; CPack strips them.
#   ./scripts/package.sh            then: sudo apt install ./build-deb/rivanto_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
jobs=$(nproc 2>/dev/null || echo 2)
# The build type None adds no flags of its own: only dpkg-buildflags' count.
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DRIVANTO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-deb -j"$jobs" >/dev/null
rm -f build-deb/rivanto_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/rivanto_*.deb

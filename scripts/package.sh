#!/usr/bin/env bash
# Builds the Debian package of the suite (CPack) in build/ and prints its path.
#   ./scripts/package.sh            then: sudo apt install ./build/rivanto_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
rm -f build/rivanto_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/rivanto_*.deb)
echo "$deb"

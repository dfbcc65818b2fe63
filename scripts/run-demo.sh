#!/usr/bin/env bash
# Sets up, builds and starts RIVANTO in the demo station directory.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
./scripts/make-demo.sh build/demo
cd build/demo
exec ../rivanto

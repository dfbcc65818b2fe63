#!/usr/bin/env bash
# Regenerates DEROV's outline tables (deduz/*_data.cpp): installs the npm
# packages into a temporary directory outside the repository and runs the
# generator there. Needs node and npm.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/package.json" "$work/"
(cd "$work" && npm install --no-audit --no-fund --silent)
node "$here/make_outlines.mjs" "$work/node_modules" "$repo/deduz"

#!/usr/bin/env bash
# Prepares a demo station directory: tables from cty.dat, region tables, the
# help file, a sample configuration and a small sample log.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=${1:-build/demo}
mkdir -p "$demo"
build/rivhelp data/help/rivanto_help.txt "$demo/rivanto.hlp"
build/rivtables demo --out "$demo" --cty /usr/share/hamradio-files/cty.dat --regions data/regions

#!/usr/bin/env bash
# Prepares a demo station directory: tables from cty.dat, region tables, the
# help file, a sample configuration and a small sample log.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=${1:-build/demo}
cty=${RIV_CTY_DAT:-/usr/share/hamradio-files/cty.dat}
mkdir -p "$demo"
build/rivhelp data/help/rivanto_help.txt "$demo/rivanto.hlp"
if [ ! -f "$demo/paesi.dat" ]; then
  build/rivtables countries --cty "$cty" --out "$demo" >/dev/null
fi
build/rivtables regions --src data/regions --out "$demo" >/dev/null
build/rivdemo --out "$demo"

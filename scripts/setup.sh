#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libncurses-dev            # the terminal of RIVANTO and RIVAMIG
  libgtest-dev libgmock-dev libbenchmark-dev
  libgeographiclib-dev      # independent geodesic reference for the distance tests
  hamradio-files            # cty.dat, source of the default prefix and country tables
  libsdl2-dev libpng-dev unifont   # DEROV's window, snapshots and glyphs
  libhamlib-dev libhamlib-utils    # the radio: hamlib, and rigctld for the tests
  clang libclang-rt-14-dev llvm    # sanitizer builds and libFuzzer harnesses
  dpkg-dev file                    # the Debian package (CPack)
  tmux                             # the install check drives the installed program in a pty
  locales python3                  # ... in a Latin-1 locale (localedef) behind scripts/pty-relay
  lintian desktop-file-utils       # the install check's verdict on the package and its desktop entries
  wsjtx xvfb xdotool               # the real digital-mode client of the UDP logging test
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi

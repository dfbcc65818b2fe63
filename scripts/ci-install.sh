#!/usr/bin/env bash
# Install check: installs the suite into a temporary prefix (DESTDIR), starts
# the installed rivanto in an empty station directory inside a tmux
# pseudo-terminal of 80x25, drives it to the QSO entry screen and checks the
# country of a known call there, writes the QSO and hands over to the deduz
# installed beside it; then builds the Debian package and checks its contents
# and dependencies. Runs unattended (no stdin needed).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh

tmp=$(mktemp -d)
sock="$tmp/tmux.sock"
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "ci-install: $*" >&2
  exit 1
}

# --- Install into a temporary prefix -----------------------------------------------------
root="$tmp/root"
DESTDIR="$root" cmake --install build --prefix /usr >/dev/null
bin="$root/usr/bin"
share="$root/usr/share"
for p in rivanto deduz rivamig rivtables rivlog; do
  [ -x "$bin/$p" ] || fail "$p not installed"
  # --help and --version answer without a terminal and without touching one.
  out=$("$bin/$p" --version </dev/null 2>&1) || fail "$p --version failed"
  case "$out" in "$p (RIVANTO) "*) ;; *) fail "$p --version said: $out" ;; esac
  out=$("$bin/$p" --help </dev/null 2>&1) || fail "$p --help failed"
  [ -n "$out" ] || fail "$p --help printed nothing"
  if printf '%s' "$out" | grep -q $'\e'; then fail "$p --help wrote terminal controls"; fi
  [ -f "$share/man/man1/$p.1.gz" ] || fail "man page of $p not installed"
done
for f in prefissi.dat paesi.dat province.dat contee.dat stati.dat rivanto.hlp README; do
  [ -s "$share/rivanto/$f" ] || fail "share/rivanto/$f not installed"
done
# The build's helpers answer the same way.
for p in rivhelp rivdemo; do
  out=$("build/$p" --version </dev/null 2>&1) || fail "$p --version failed"
  case "$out" in "$p (RIVANTO) "*) ;; *) fail "$p --version said: $out" ;; esac
  "build/$p" --help </dev/null >/dev/null 2>&1 || fail "$p --help failed"
done
[ ! -e "$bin/rivtests" ] && [ ! -e "$bin/rivdemo" ] || fail "test helpers installed"

# --- The installed rivanto in an empty station directory --------------------------------
station="$tmp/station"
mkdir "$station"
printf 'set -g status off\nset -g default-terminal screen\n' >"$tmp/tmux.conf"
tmux -S "$sock" -f "$tmp/tmux.conf" new-session -d -s riv -x 80 -y 25 -c "$station" \
  "env -u DISPLAY -u WAYLAND_DISPLAY RIVANTO_BELL=off RIVANTO_DRIVE_A='$tmp/a' RIVANTO_DRIVE_B='$tmp/b' '$bin/rivanto'; echo \"rivanto ended: \$?\"; sleep 30"

screen_text() { tmux -S "$sock" capture-pane -p -t riv; }
keys() { tmux -S "$sock" send-keys -t riv "$@"; }
# Waits up to 10 s for a text on the screen.
wait_for() {
  local i
  for i in $(seq 100); do
    if screen_text | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "--- screen:" >&2
  screen_text >&2
  fail "'$1' never appeared"
}
# Types a field's text and Enter, once its prompt is shown.
field() {
  keys -l "$1"
  keys Enter
}

wait_for "Premi un tasto per proseguire."
wait_for "Copiati i files predefiniti: prefissi e paesi, regioni, help."
for f in prefissi.dat paesi.dat province.dat contee.dat stati.dat rivanto.hlp; do
  cmp -s "$station/$f" "$share/rivanto/$f" || fail "$f not copied into the station directory"
done
keys x
# No rivanto.ini: the configuration is offered first.
wait_for "Configurazione"
wait_for "Nominativo ?"
field I0CI
keys Escape
wait_for "Nominativo        :  I0CI"
# The log: F, then its name.
keys f
wait_for "Nome del file da esaminare ?"
field PROVA
wait_for "File da esaminare :  PROVA.LOG"
# QSO entry, normal writing: date, time, band, mode, then the callsign.
keys s
wait_for "Premi 1 o 2 per scrivere"
keys 1
wait_for "Nuovo QSO da registrare"
field 251226
field 1200
field 14
field SSB
field I1ABC
wait_for "Italy"
screen_text | grep -qE 'PREFISSO I [^A-Za-z]*PAESE Italy [^A-Za-z]*CONT\. EU' || { screen_text >&2; fail "the country panel does not show I, Italy, EU"; }
# The rest of the QSO as offered (reports, no locator, notes, QSL): it is
# written, and the next QSO starts; ESC leaves the entry.
for k in 1 2 3 4 5 6; do keys Enter; done
wait_for "Ultimo QSO registrato nel file PROVA.LOG"
wait_for "I1ABC"
[ "$(stat -c %s "$station/PROVA.log" 2>/dev/null)" = 64 ] || fail "the QSO was not written to PROVA.log"
keys Escape
wait_for "Leggi"
# M hands over to the deduz installed beside rivanto; with no display it
# shows its VGA message and ends.
keys m
wait_for "Procedo (S/N) ?"
keys s
wait_for "Questo programma richiede una scheda grafica VGA."
wait_for "rivanto ended: 1"
[ -s "$station/rivanto.ini" ] || fail "rivanto.ini not written"

# DEROV in another empty directory copies the defaults too, says so, and
# with no display ends with its VGA message.
derov="$tmp/derov"
mkdir "$derov"
out=$(cd "$derov" && env -u DISPLAY -u WAYLAND_DISPLAY "$bin/deduz" </dev/null 2>&1) && fail "deduz ran without a display"
case "$out" in *"DEROV: Copiati i files predefiniti: prefissi e paesi, regioni, help."*) ;;
  *) fail "deduz did not say what it copied: $out" ;; esac
cmp -s "$derov/paesi.dat" "$share/rivanto/paesi.dat" || fail "deduz did not copy paesi.dat"

# --- The Debian package -----------------------------------------------------------------
deb=$(./scripts/package.sh 2>/dev/null | tail -1)
[ -f "$deb" ] || fail "no package built"
list=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/rivanto ./usr/bin/deduz ./usr/bin/rivamig ./usr/bin/rivtables ./usr/bin/rivlog \
  ./usr/share/rivanto/prefissi.dat ./usr/share/rivanto/paesi.dat ./usr/share/rivanto/province.dat \
  ./usr/share/rivanto/contee.dat ./usr/share/rivanto/stati.dat ./usr/share/rivanto/rivanto.hlp \
  ./usr/share/rivanto/README ./usr/share/man/man1/rivanto.1.gz ./usr/share/man/man1/deduz.1.gz \
  ./usr/share/man/man1/rivamig.1.gz ./usr/share/man/man1/rivtables.1.gz ./usr/share/man/man1/rivlog.1.gz; do
  printf '%s\n' "$list" | grep -qxF -- "$f" || fail "$f missing from $deb"
done
# Everything the installed tree holds is in the package, and no more.
diff <(cd "$root" && find . -type f | sort) <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort) >&2 ||
  fail "package and install differ"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libncursesw6 libsdl2 unifont hamradio-files; do
  case "$depends" in *"$d"*) ;; *) fail "Depends lacks $d: $depends" ;; esac
done
if readelf -d build/rivanto | grep -q 'libhamlib'; then
  case "$depends" in *libhamlib*) ;; *) fail "Depends lacks hamlib: $depends" ;; esac
fi
echo "ci-install: installed rivanto found I1ABC's country on the entry screen and started deduz; $deb checked"

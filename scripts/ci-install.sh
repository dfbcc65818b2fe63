#!/usr/bin/env bash
# Install check: installs the suite into a temporary prefix (DESTDIR), starts
# the installed rivanto in an empty station directory inside a tmux
# pseudo-terminal of 80x25, drives it to the QSO entry screen and checks the
# country of a known call there, writes the QSO and hands over to the deduz
# installed beside it; runs it again under LANG=C, a Latin-1 locale and UTF-8
# and on a vt220, and checks the refusals of unusable terminals; then builds
# the Debian package and checks its contents, its dependencies, its hardening,
# lintian's verdict and its desktop entries. Runs unattended (no stdin needed).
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
for p in rivhelp rivdemo rivicon; do
  out=$("build/$p" --version </dev/null 2>&1) || fail "$p --version failed"
  case "$out" in "$p (RIVANTO) "*) ;; *) fail "$p --version said: $out" ;; esac
  "build/$p" --help </dev/null >/dev/null 2>&1 || fail "$p --help failed"
done
[ ! -e "$bin/rivtests" ] && [ ! -e "$bin/rivdemo" ] && [ ! -e "$bin/rivicon" ] || fail "build helpers installed"

# --- The installed rivanto in an empty station directory --------------------------------
station="$tmp/station"
mkdir "$station"
printf 'set -g status off\nset -g default-terminal screen\n' >"$tmp/tmux.conf"
tmux -S "$sock" -f "$tmp/tmux.conf" new-session -d -s riv -x 80 -y 25 -c "$station" \
  "env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 RIVANTO_BELL=off RIVANTO_DRIVE_A='$tmp/a' RIVANTO_DRIVE_B='$tmp/b' '$bin/rivanto'; echo \"rivanto ended: \$?\"; sleep 30"

# The tmux session the helpers below work on.
win=riv
screen_text() { tmux -S "$sock" capture-pane -p -t "$win"; }
# The screen with its attributes; cells of the line-drawing set between SO and SI.
screen_escapes() { tmux -S "$sock" capture-pane -p -e -t "$win"; }
keys() { tmux -S "$sock" send-keys -t "$win" "$@"; }
# Waits up to 20 s (a busy 2-core machine) for a text on the screen.
wait_for() {
  local i
  for i in $(seq 200); do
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

# --- Every locale, a terminal without colours, unusable terminals -----------------------
# A Latin-1 locale generated into a folder of our own; tmux reads panes as
# UTF-8 only, so the program runs behind scripts/pty-relay, which converts.
locales="$tmp/locales"
mkdir -p "$locales"
localedef -i it_IT -f ISO-8859-1 "$locales/it_IT.ISO-8859-1" 2>/dev/null ||
  [ -d "$locales/it_IT.ISO-8859-1" ] || fail "localedef could not make it_IT.ISO-8859-1"
relay="$PWD/scripts/pty-relay"
n=0
# Starts the installed rivanto in a new station and session: $1 the
# environment words, $2 an optional command put before it (the relay).
start_rivanto() {
  n=$((n + 1))
  win="run$n"
  mkdir "$tmp/station$n"
  tmux -S "$sock" new-session -d -s "$win" -x 80 -y 25 -c "$tmp/station$n" \
    "env -u DISPLAY -u WAYLAND_DISPLAY RIVANTO_BELL=off $1 $2 '$bin/rivanto'; echo \"rivanto ended: \$?\"; sleep 30"
}
# From the first screen to the main menu: the configuration with a call.
configure_call() {
  wait_for "Premi un tasto per proseguire."
  keys x
  wait_for "Nominativo ?"
  field I0CI
  keys Escape
  wait_for "Nominativo        :  I0CI"
}
# ESC, S, then N to the backup question: the program ends.
leave() {
  keys Escape
  wait_for "Sicuro (S/N) ?"
  keys s
  wait_for "files .LOG (S/N) ?"
  keys n
  wait_for "rivanto ended: 0"
}
so=$'\016'
for run in "C|LANG=C LC_ALL=C|" \
  "it_IT.ISO-8859-1|LOCPATH='$locales' LANG=it_IT.ISO-8859-1 LC_ALL=it_IT.ISO-8859-1|'$relay' ISO-8859-1" \
  "C.UTF-8|LANG=C.UTF-8 LC_ALL=C.UTF-8|"; do
  IFS='|' read -r locale envs via <<<"$run"
  start_rivanto "$envs" "$via"
  wait_for "Premi un tasto per proseguire."
  top=$(screen_escapes | head -1)
  if [ "$locale" = C.UTF-8 ]; then
    case "$top" in *"╔════"*"════╗"*) ;; *) fail "$locale: no double frame on row 1: $top" ;; esac
    label="Città"
  else
    # Frames, the logo's blocks and the table lines through the line-drawing set.
    case "$top" in *"${so}lqqqq"*"qqqqk"*) ;; *) fail "$locale: no line-drawing frame on row 1: $(printf '%s' "$top" | cat -v)" ;; esac
    # tmux sends SO once per run of such cells, not again on each row.
    screen_text | sed -n 11p | grep -q "^tqqqq" || fail "$locale: no line-drawing tee on row 11"
    screen_text | sed -n 23p | grep -q "^mqqqq" || fail "$locale: no line-drawing corner on row 23"
    screen_text | sed -n 5p | grep -q "^x   00" || fail "$locale: no logo blocks on row 5"
    if [ "$locale" = C ]; then label="Citta"; else label="Città"; fi
  fi
  # The summary's accented label as the locale shows it.
  configure_call
  wait_for "$label             :"
  leave
  wait_for "Ciao , a presto e buoni DX."
  echo "ci-install: rivanto readable under $locale"
done

# vt220: no colours, no alternate screen. The menu texts are reverse video,
# their hot keys bold outside it; leaving clears the screen before the farewell.
start_rivanto "TERM=vt220 LANG=C LC_ALL=C" ""
configure_call
bar=$(screen_escapes | sed -n 25p)
case "$bar" in *"1m"*M$'\e[0;7m'*ondo*) ;;
  *) fail "vt220: the menu bar has no reverse texts with bold keys: $(printf '%s' "$bar" | cat -v)" ;; esac
leave
screen_text | grep -q "Nominativo" && fail "vt220: the old screen stayed above the farewell"
screen_text | grep -q "Ciao , a presto e buoni DX." || fail "vt220: no farewell"

# Unusable terminals: one line naming the problem, status 2, the terminal's
# modes as they were.
for term in dumb nosuchterm; do
  n=$((n + 1))
  win="run$n"
  tmux -S "$sock" new-session -d -s "$win" -x 80 -y 25 -c "$tmp" \
    "before=\$(stty -g); env TERM=$term LC_ALL=C.UTF-8 '$bin/rivanto' 2>'$tmp/err$n'; echo \"rivanto ended: \$?\"; [ \"\$(stty -g)\" = \"\$before\" ] && echo modes kept; sleep 30"
  wait_for "rivanto ended: 2"
  wait_for "modes kept"
  [ "$(wc -l <"$tmp/err$n")" = 1 ] || fail "TERM=$term: not one line: $(cat "$tmp/err$n")"
  grep -q "TERM=$term" "$tmp/err$n" || fail "TERM=$term not named: $(cat "$tmp/err$n")"
done
for p in rivanto rivamig; do
  status=0
  out=$(LC_ALL=C.UTF-8 "$bin/$p" </dev/null 2>&1) || status=$?
  [ "$status" = 2 ] || fail "$p </dev/null ended with $status, not 2"
  case "$out" in "$p: lo standard input non è un terminale"*) ;; *) fail "$p </dev/null said: $out" ;; esac
done

# --- The Debian package -----------------------------------------------------------------
deb=$(./scripts/package.sh 2>/dev/null | tail -1)
[ -f "$deb" ] || fail "no package built"
# Debian's checker: no error, no warning, and none of its hardening hints.
verdict=$(lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1) || {
  printf '%s\n' "$verdict" >&2
  fail "lintian finds errors or warnings in $deb"
}
if printf '%s\n' "$verdict" | grep -E '^[EWIP]: .*(hardening-|unneeded-section|unstripped)'; then
  fail "lintian: the programs are not hardened and stripped"
fi
pkg="$tmp/pkg"
dpkg-deb -x "$deb" "$pkg"
for d in rivanto deduz; do
  desktop-file-validate "$pkg/usr/share/applications/$d.desktop" >&2 || fail "$d.desktop is not valid"
done
grep -qx 'Terminal=true' "$pkg/usr/share/applications/rivanto.desktop" || fail "rivanto.desktop lacks Terminal=true"
for size in 16 32 48 64 128 256; do
  icon="$pkg/usr/share/icons/hicolor/${size}x${size}/apps/rivanto.png"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}x${size} icon"
done
# Hardened and stripped programs: compiled with dpkg-buildflags' flags,
# linked with relro and bindnow as PIE, no symbols left.
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$(dirname "$deb")/CMakeCache.txt")
for f in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -O2; do
  case " $flags " in *" $f "*) ;; *) fail "package build lacks $f: $flags" ;; esac
done
for p in rivanto deduz rivamig rivtables rivlog; do
  f="$pkg/usr/bin/$p"
  readelf -d "$f" | grep -q 'FLAGS.*BIND_NOW\|BIND_NOW' || fail "$p not linked with -z now"
  readelf -l "$f" | grep -q GNU_RELRO || fail "$p not linked with -z relro"
  readelf -h "$f" | grep -q 'DYN (Position-Independent' || fail "$p is not PIE"
  if readelf -S "$f" | grep -qE '\.symtab|\.debug_|\.comment'; then fail "$p not stripped"; fi
done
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
echo "ci-install: installed rivanto found I1ABC's country on the entry screen and started deduz; readable in every locale and on a vt220; unusable terminals refused; $deb accepted by lintian"

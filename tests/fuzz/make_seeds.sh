#!/usr/bin/env bash
# Writes the seed corpora of the fuzz harnesses into OUT/<harness>/, from a
# demo station made with the suite's own tools of BUILD (rivhelp, rivtables,
# rivdemo) and a few hand-written cases. Nothing here is a stored binary.
set -euo pipefail
build=$1
out=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
cty=${RIV_CTY_DAT:-/usr/share/hamradio-files/cty.dat}
station="$out/station"
rm -rf "$out"
mkdir -p "$station"
"$build/rivhelp" "$src/data/help/rivanto_help.txt" "$station/rivanto.hlp"
"$build/rivtables" countries --cty "$cty" --out "$station" >/dev/null
"$build/rivtables" regions --src "$src/data/regions" --out "$station" >/dev/null
"$build/rivdemo" --out "$station" >/dev/null

seed() {  # seed HARNESS NAME: stdin becomes one seed file
  mkdir -p "$out/$1"
  cat >"$out/$1/$2"
}
head_bytes() { head -c "$2" "$station/$1"; }
sep() { printf '|||'; }
# The first n records of the demo log cut to the 60 bytes of the old format.
old_log() {
  local i
  for ((i = 0; i < $1; i++)); do dd if="$station/DEMO.log" bs=1 skip=$((i * 64)) count=60 status=none; done
}

# Log and .dx readers.
head_bytes DEMO.log 640 | seed log_file ten
{ head_bytes DEMO.log 320; sep; cat "$station/DEMO.dx"; } | seed log_file with_dx
{ head_bytes DEMO.log 200; sep; head_bytes DEMO.dx 100; } | seed log_file partial
old_log 2 | seed log_file old
printf '' | seed log_file empty
head_bytes DEMO.log 59 | seed log_file short

# Configuration.
cat "$station/rivanto.ini" | seed config demo
{ head_bytes rivanto.ini 126; printf '../VICT\0'; } | seed config escape
{ head_bytes rivanto.ini 126; printf 'PROVA\0ZZ'; } | seed config nul
head_bytes rivanto.ini 100 | seed config short

# Tables: prefissi.dat ||| paesi.dat ||| a region table ||| callsigns.
{ head_bytes prefissi.dat 1800; sep; head_bytes paesi.dat 870; sep; head_bytes province.dat 320; sep
  printf 'I1ABC\nDL1XX\nMM0ABC\nIS0XYZ\n\nVK2/G4ABC\n'; } | seed tables demo
{ cat "$station/prefissi.dat"; sep; cat "$station/paesi.dat"; sep; cat "$station/stati.dat"; } | seed tables whole
{ head_bytes prefissi.dat 90; sep; head -c 290 /dev/zero; } | seed tables zero_countries

# Help file.
head_bytes rivanto.hlp 3200 | seed help start
dd if="$station/rivanto.hlp" bs=80 skip=220 count=30 status=none | seed help topic
printf 'RIGA\372' | seed help tiny

# RIVAMIG: an old log ||| prefissi.dat.
{ old_log 6; sep; head_bytes prefissi.dat 1800; } | seed rivamig demo
{ head_bytes DEMO.log 12; printf '2K4'; dd if="$station/DEMO.log" bs=1 skip=15 count=45 status=none; printf 'xyz'; } |
  seed rivamig band_2k4
old_log 1 | seed rivamig one

# Zones: zone.dat ||| prefissi.dat ||| callsigns.
{ head_bytes zone.dat 1600; sep; head_bytes prefissi.dat 1800; sep; printf 'W6ABC\nKH6AB/P\nI1ABC\nMM0ABC\n\n'; } | seed zones demo
{ cat "$station/zone.dat"; sep; cat "$station/prefissi.dat"; sep; printf 'VP8PJ\nR0FA\nW1AW\n'; } | seed zones whole
{ head_bytes zone.dat 40; sep; head_bytes prefissi.dat 36; } | seed zones short

# rivtables' sources: cty.dat ||| cty.csv (the start of the real ones, and a tiny pair).
csv="$(dirname "$cty")/cty.csv"
{ head -c 20000 "$cty"; sep; if [ -f "$csv" ]; then head -c 4000 "$csv"; fi; } | seed cty start
{ printf 'Italy:  15:  28:  EU:   42.82:   -12.58:    -1.0:  I:\n    I,IK(15)[28],=IK0ABC;\n'
  printf 'Sicily:  15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:\n    IT9,IW9;\n'; sep
  printf 'I,Italy,248,EU,15,28,42.82,-12.58,-1.0,I IK;\n*IT9,Sicily,248,EU,15,28,37.5,-14.0,-1.0,IT9 IW9;\n'; } |
  seed cty tiny

# Packet receive path.
printf 'DX de IK0XYZ:    14025.0  DL1ABC       CW                  1234Z\r' | seed packet_receive spot
printf '*** CONNECTED to IK0XYZ\r\7ciao\r*** DISCONNECTED\r' | seed packet_receive connect
head -c 300 /dev/zero | tr '\0' 'A' | seed packet_receive long_line
printf 'a\1b\10c\15\33[2Jd\r' | seed packet_receive controls

# ADIF files: with a header, as digital-mode software writes them, ADX.
printf 'export\n<ADIF_VER:5>3.1.4 <EOH>\n<CALL:6>DL1ABC <QSO_DATE:8>20260103 <TIME_ON:4>0912 <BAND:3>20m <MODE:3>SSB <RST_SENT:2>59 <RST_RCVD:2>57 <GRIDSQUARE:6>JO62QM <EOR>\n' |
  seed adif header
printf '<call:5>K1ABC <gridsquare:8>FN42aa11 <mode:3>FT8 <rst_sent:3>-12 <rst_rcvd:3>+05 <qso_date:8>20250101 <time_on:6>000012 <freq:8>14.07400 <eor>\r\n' |
  seed adif digital
printf '<?xml version="1.0"?><ADX><HEADER></HEADER><RECORDS><RECORD><CALL>I1ABC</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1200</TIME_ON><BAND>40m</BAND><MODE>CW</MODE></RECORD></RECORDS></ADX>' |
  seed adif adx
# A LoTW QSL report (free header, comments after values, the end tag) and an
# eQSL inbox, with the QSOs that they confirm before them.
{ printf '<CALL:6>IK0ABC <QSO_DATE:8>20240315 <TIME_ON:4>2350 <BAND:3>20m <MODE:2>CW <EOR>\n'
  printf 'ARRL Logbook of the World Status Report\nQuery:\n<PROGRAMID:4>LoTW\n<eoh>\n'
  printf '<CALL:6>IK0ABC\n<BAND:3>20M\n<MODE:4>MFSK\n<APP_LoTW_MODEGROUP:2>CW\n<QSO_DATE:8>20240316 // QSO Date\n'
  printf '<TIME_ON:6>001000 // QSO Start Time\n<QSL_RCVD:1>Y\n<eor>\n<APP_LoTW_EOF>\n'; } | seed adif lotw
{ printf 'Received eQSLs for IK0XYZ\n<PROGRAMID:21>eQSL.cc DownloadInBox\n<ADIF_Ver:1>1\n<EOH>\n'
  printf '<call:6>DL1ABC<qso_date:8>20240315<time_on:4>1215<band:3>20m<mode:3>SSB<gridsquare:4>JO40<eor>\n'; } |
  seed adif eqsl

# dxcc.dat.
printf '1 246 Sov Mil Order of Malta\n2 260 Monaco\r\n3 0\nx 1 bad\n' | seed dxcc hand
if [ -f "$station/dxcc.dat" ]; then head_bytes dxcc.dat 2000 | seed dxcc built; fi

# MASTER.SCP.
printf '# comment\nVER20230502\nDL1ABC\r\nk1abc\nEA8/DL2DXA/P\n9A/S57GM\n\n' | seed scp hand

# Network node: telnet negotiation and spot lines.
printf '\377\373\001\377\375\030login: \r\nDX de K1TTT:   10368887.0  F5XYZ        ms      1201Z JN\r\n' | seed telnet node

# Records and character set.
head_bytes DEMO.log 64 | seed codec record
printf 'citt\205 \352 \033[31m\0\377' | seed codec cp437

# Digital-mode programs' UDP messages: a QSO Logged and a Logged ADIF.
hdr() { printf '\255\274\313\332\0\0\0\2\0\0\0'"$1"'\0\0\0\6WSJT-X'; }
{ hdr '\5'; printf '\0\0\0\0\0\045\0\004\0\0\0\0\1\0\0\0\6DL1ABC\0\0\0\4JO62\0\0\0\0\0\326\267\200\0\0\0\3FT8\0\0\0\3-12\0\0\0\3+05'
  printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\045\0\004\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0'; } | seed wsjtx logged
{ hdr '\14'; printf '\0\0\0\125<eoh><call:6>DL1ABC <mode:3>FT8 <qso_date:8>20270103 <time_on:4>2358 <band:3>20m<eor>'; } |
  seed wsjtx adif

rm -rf "$station"

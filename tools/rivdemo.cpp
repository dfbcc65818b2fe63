// rivdemo: fills a demo station directory with a sample configuration and a
// small sample log (with its .dx file), for trying the programs out. Files
// already there are left alone, so the demo keeps what the user did in it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/guarded_main.h"
#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "common/qso_record.h"
#include "common/version.h"

namespace fs = std::filesystem;

namespace {
// Turns a fixed table of contacts into a station directory holding a configuration and a log
// called DEMO. Each Sample row becomes one QsoRecord: its texts are copied in, a country number is
// looked up from the callsign and date, and the record is written under the next number. The log
// is written before its .dx file is created. The configuration and the log are checked for
// separately, so deleting one of them and running again recreates just that one.
struct Sample {
  // The rows of kSamples fill these by position, and all of them are plain strings, so swapping
  // two fields here would still compile and put texts in the wrong place. Dates are day first, as
  // "17.01.26" shows.
  const char *date, *time, *band, *mode, *call, *rst_s, *rst_r, *loc, *notes;
  char qsl_s, qsl_r;
};

// A season of a station in Rome: HF DX, VHF and UHF contacts with locators.
constexpr Sample kSamples[] = {
    {"03.01.26", "0912", "14", "SSB", "DL1ABC", "59", "57", "------", "HANS", 'I', 'R'},
    {"03.01.26", "0925", "14", "SSB", "F5XYZ", "59", "59", "------", "PIERRE", 'I', '-'},
    {"03.01.26", "1002", "14", "CW ", "OH2BH", "599", "599", "------", "MARTTI", 'I', 'R'},
    {"10.01.26", "1530", "21", "SSB", "K1ABC", "57", "55", "------", "JOHN", 'S', 'R'},
    {"10.01.26", "1544", "21", "SSB", "W6XYZ", "55", "55", "------", "BOB", '-', '-'},
    {"10.01.26", "1610", "21", "CW ", "VE3ABC", "579", "589", "------", "------------", 'I', '-'},
    {"17.01.26", "0640", "7", "CW ", "JA1ABC", "559", "449", "------", "TAKE", 'I', 'R'},
    {"17.01.26", "0715", "7", "SSB", "VK2ABC", "55", "44", "------", "LONG PATH", '-', '-'},
    {"24.01.26", "1200", "28", "SSB", "LU1ABC", "59", "59", "------", "CARLOS", 'I', '-'},
    {"24.01.26", "1215", "28", "SSB", "PY2ABC", "59", "58", "------", "------------", '-', '-'},
    {"24.01.26", "1250", "28", "RTY", "ZS6ABC", "599", "599", "------", "RTTY", 'I', 'R'},
    {"07.02.26", "2010", "3.5", "SSB", "IS0ABC", "59", "59", "------", "GIOVANNI", 'I', 'R'},
    {"07.02.26", "2030", "3.5", "SSB", "IT9XYZ", "59", "59", "------", "SALVO", 'I', '-'},
    {"07.02.26", "2045", "3.5", "SSB", "I2XYZ", "59", "59", "------", "*MI", '-', '-'},
    {"14.02.26", "1100", "18", "CW ", "4X4ABC", "599", "599", "------", "------------", '-', '-'},
    {"14.02.26", "1120", "18", "SSB", "5B4ABC", "59", "59", "------", "------------", 'I', '-'},
    {"01.03.26", "0800", "144", "SSB", "I0XYZ", "59", "59", "JN61GW", "*RM", 'I', 'R'},
    {"01.03.26", "0815", "144", "SSB", "IK6ABC", "59", "57", "JN63KN", "------------", '-', '-'},
    {"01.03.26", "0840", "144", "CW ", "I8ABC", "599", "579", "JN70FU", "------------", 'I', '-'},
    {"01.03.26", "0900", "144", "FM ", "IZ0ABC", "59", "59", "JN61HT", "------------", '-', '-'},
    {"01.03.26", "0930", "432", "SSB", "IW5ABC", "59", "55", "JN53PJ", "------------", '-', '-'},
    {"05.04.26", "1400", "50", "SSB", "EA7ABC", "59", "59", "IM76TX", "ES", 'I', 'R'},
    {"05.04.26", "1420", "50", "CW ", "9H1ABC", "599", "599", "JM75FV", "------------", 'I', '-'},
    {"05.04.26", "1510", "1K3", "CW ", "IK0ZZZ", "599", "599", "JN61FU", "------------", '-', '-'},
    {"12.05.26", "1830", "10", "CW ", "G3ABC", "579", "579", "------", "$ESS", 'I', 'R'},
    {"12.05.26", "1850", "10", "CW ", "EI7ABC", "599", "599", "------", "------------", '-', '-'},
    {"20.06.26", "0500", "24", "SSB", "KH6ABC", "55", "55", "------", "ALOHA", 'I', '-'},
    {"20.06.26", "0530", "24", "SSB", "VP2EAA", "57", "57", "------", "------------", '-', '-'},
    {"15.07.26", "1005", "14", "PKT", "OE1ABC", "------", "------", "------", "BBS", '-', '-'},
    {"15.07.26", "1100", "14", "SSB", "GM4ABC", "59", "59", "------", "SCOZIA", '-', '-'},
};
}  // namespace

// Returns 0 on success or after printing help or version, 2 when no directory is given, and 1 when
// a write or the .dx step fails.
static int run_main(int argc, char** argv) {
  fs::path out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf(
          "Usage: rivdemo --out DIR\n"
          "  Writes a sample rivanto.ini and a sample log DEMO.log (with DEMO.dx)\n"
          "  into DIR, unless they are already there. The country of each QSO is\n"
          "  taken from the prefix tables of DIR (build them first with rivtables).\n");
      return 0;
    }
    if (a == "--version") {
      std::printf("rivdemo (%s) %s\n", suite::kName, suite::kVersion);
      return 0;
    }
    // The bound check keeps argv[++i] inside the arguments: a trailing "--out" with no value
    // leaves out empty and ends in the usage error below. When the option is repeated, the last
    // directory wins.
    if (a == "--out" && i + 1 < argc) out = argv[++i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "rivdemo: --out DIR is required (see --help)\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(out, ec);

  if (!fs::exists(out / "rivanto.ini")) {
    ConfigRecord c;
    fixed::set(c.own_call, "IK0ABC");
    fixed::set(c.own_locator, "JN61FV");
    fixed::set(c.first_name, "MARIO");
    fixed::set(c.surname, "ROSSI");
    fixed::set(c.address, "VIA APPIA NUOVA 100");
    fixed::set(c.city, "00179 ROMA RM");
    fixed::set(c.nation, "ITALIA");
    // The same name is passed to log_path, LogFile and create_dx_file below; change them together,
    // or the configuration will name a log that this program does not create.
    fixed::set(c.current_file, "DEMO");
    c.com_port = '-';
    fixed::set(c.com_speed, "-----");
    c.start_tnc = 'N';
    c.stop_tnc = 'N';
    c.auto_reconnect = 'N';
    c.video_mode = 'C';
    c.opt_dupe_check = -1;
    c.opt_compute_qrb = -1;
    c.opt_serial_number = -1;
    fixed::set(c.contest_loc, "JN");
    fixed::set(c.contest_notes, "");
    fixed::set(c.default_loc, "");
    fixed::set(c.default_notes, "");
    // A value here means failure and holds the message, the reverse of log.write and DxResult::ok,
    // which are true on success.
    if (auto err = write_config_file(out, c)) {
      std::fprintf(stderr, "rivdemo: %s\n", err->c_str());
      return 1;
    }
  }

  // This test covers the .dx file too: with the log already there, neither is written.
  if (!fs::exists(log_path(out, "DEMO"))) {
    PrefixTablesLoad tables = load_prefix_tables(out);
    LogFile log(out, "DEMO");
    int n = 0;
    for (const Sample& s : kSamples) {
      QsoRecord q;
      fixed::set(q.qso_date, s.date);
      fixed::set(q.utc_time, s.time);
      fixed::set(q.band_code, s.band);
      fixed::set(q.mode_code, s.mode);
      fixed::set(q.callsign, s.call);
      fixed::set(q.rst_sent, s.rst_s);
      fixed::set(q.rst_rcvd, s.rst_r);
      fixed::set(q.locator, s.loc);
      fixed::set(q.notes, s.notes);
      q.qsl_sent = s.qsl_s;
      q.qsl_rcvd = s.qsl_r;
      // The date goes into the lookup along with the callsign because a prefix entry can carry an
      // old country with a date. The result is narrowed to the 16 bits of the record's field.
      q.country_no = static_cast<int16_t>(find_country(tables.prefixes, s.call, s.date, -1));
      // Called once band_code and mode_code are filled in, and before the record is written, so
      // that what it sets reaches the log.
      slot_for_band_mode(q);
      // Incrementing first makes record numbers start at 1: DL1ABC is record 1 and GM4ABC, the
      // last row, is record 30.
      if (!log.write(++n, q)) {
        std::fprintf(stderr, "rivdemo: %s\n", log.error().c_str());
        return 1;
      }
    }
    // Gets the directory and log name but none of the records, so it has to come after the last
    // write.
    DxResult r = create_dx_file(out, "DEMO");
    if (!r.ok) {
      std::fprintf(stderr, "rivdemo: %s\n", r.error.c_str());
      return 1;
    }
  }
  return 0;
}

int main(int argc, char** argv) { return suite::guarded_main("rivdemo", run_main, argc, argv); }

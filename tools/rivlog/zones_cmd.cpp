// rivlog zones: the WAZ, 5BWAZ or ITU standing of a log on standard output,
// counted by the same scan as the awards screen.
#include <cstdio>
#include <string>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "common/zone_table.h"
#include "logbook/diplomi/zone_awards.h"
#include "tools/rivlog/commands.h"
#include "tools/rivlog/station_log.h"

namespace rivlog {
namespace {

// Checks the options, reads the station's prefix and zone tables, passes the chosen log through
// one ZoneRun and prints what the run holds. Options are checked before the directory is read, and
// the log is scanned only once both tables are loaded, since each QSO is placed through the
// ZoneIndex built on them. The run goes through start, add for each QSO, then finish, and its
// counts and entries are read after that. Results are printed only after a complete scan; a QSO
// with an unknown prefix ends the command with an error instead of a partial standing.
constexpr const char* kUsage =
    "Usage: rivlog zones [--log NAME] [--award waz|5bwaz|itu] [--mode MODE] [--band MHZ] [--missing]\n"
    "Shows the standing of a zone award on log NAME (default: the log set in\n"
    "rivanto.ini) of the current station directory: WAZ (the 40 CQ zones,\n"
    "the default), 5BWAZ (each CQ zone on 3.5, 7, 14, 21 and 28 MHz) or ITU\n"
    "(the 90 ITU zones). For each zone the QSO that stands for it: the first\n"
    "confirmed, else the first with the QSL sent, else the first. MODE is a\n"
    "mode code (SSB, CW, RTY ...) or M for all modes (default); MHZ a band\n"
    "code (14, 144, 1K3 ...), default all bands (5BWAZ ignores it). With\n"
    "--missing the zones still missing are listed too. The zones come from\n"
    "zone.dat, which rivtables countries builds.\n";

const Messages kMessages{"zones"};

bool known_mode(const std::string& m) {
  for (const char* k : {"AM", "FM", "CW", "SSB", "RTY", "AMT", "STV", "PKT"})
    if (m == k) return true;
  return false;
}

// The listed codes are trimmed before comparing, so the caller passes a bare code with no padding,
// already in upper case.
bool known_band(const std::string& b) {
  for (std::string_view code : band_codes())
    if (fixed::trimmed(code) == b) return true;
  return false;
}

// Each number brings its own leading space, so the result goes straight after a colon: 3 and 17
// give "missing: 3 17", and an empty list gives "missing: none".
std::string numbers(const std::vector<int>& zones) {
  std::string out;
  for (int z : zones) out += " " + std::to_string(z);
  return out.empty() ? " none" : out;
}

}  // namespace

int run_zones(const Args& args) {
  std::string log_name, award = "waz", mode = "M", band;
  bool missing = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Captures i by reference: taking a value also moves the loop past it. The next argument is
    // taken whatever it looks like, even one starting with "--"; it returns false only when the
    // option stands last.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    // Help ends the command at once, so the arguments after it are not checked, while an error in
    // an earlier one has already been reported.
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--log" || a == "--award" || a == "--mode" || a == "--band") {
      std::string* out = a == "--log" ? &log_name : a == "--award" ? &award : a == "--mode" ? &mode : &band;
      // An empty value is refused too, so further down an empty band or log name can only mean
      // that the option was not given.
      if (!value(out) || out->empty()) return kMessages.usage_error(a + " needs a value");
    } else if (a == "--missing") {
      missing = true;
    } else {
      return kMessages.usage_error("unknown argument '" + a + "'");
    }
  }
  // The comparisons below are exact and against upper-case codes, so this has to come first; it is
  // what lets "5bwaz" or "ssb" through.
  award = upper(award);
  mode = upper(mode);
  band = upper(band);
  const ZoneAwardKind kind = award == "WAZ"     ? ZoneAwardKind::kWaz
                             : award == "5BWAZ" ? ZoneAwardKind::kFiveBandWaz
                             : award == "ITU"   ? ZoneAwardKind::kItu
                                                : ZoneAwardKind::kNone;
  if (kind == ZoneAwardKind::kNone) return kMessages.usage_error("--award is waz, 5bwaz or itu");
  // The run is given "MISTO" for all modes, so the short form M is translated before the check,
  // which lets MISTO pass although known_mode does not list it.
  if (mode == "M") mode = "MISTO";
  if (mode != "MISTO" && !known_mode(mode)) return kMessages.usage_error("unknown mode '" + mode + "'");
  if (!band.empty() && !known_band(band)) return kMessages.usage_error("unknown band '" + band + "'");

  const std::filesystem::path dir = ".";
  const ConfigRecord config = read_config_file(dir);
  // log_name is both the request and the result: it goes in as typed, or empty, and is the name
  // opened below. A non-zero return is the exit code to hand back.
  if (int refused = choose_log(kMessages, dir, config, log_name, false, &log_name)) return refused;
  const PrefixTablesLoad tables = load_prefix_tables(dir);
  if (!tables.ok()) return kMessages.fail(cp437::to_utf8(tables.error));
  const ZoneTableLoad zones = load_zone_table(dir);
  if (zones.error) return kMessages.fail(*zones.error);
  // A table without records is an error here, separate from a load error, because no QSO could be
  // given a zone from it.
  if (zones.table.empty())
    return kMessages.fail("the zones are unknown: no zone.dat (rivtables countries --import-into . --out . builds it)");
  for (const std::string& w : zones.warnings) kMessages.warn(cp437::to_utf8(w));

  const ZoneIndex index(tables.prefixes, zones.table);
  ZoneRun run;
  run.start(kind, band.empty() ? std::string(kNoBand) : band, mode);
  int unknown = 0;
  LogFile log(dir, log_name);
  // Returning false stops the scan at the first QSO with an unknown prefix, and its number is kept
  // for the message. A read failure is told apart by the scan result, tested first; unknown
  // staying 0 means every QSO was taken.
  const LogFile::Scan r = log.for_each([&](int n, const QsoRecord& q) {
    if (run.add(n, q, index, tables.countries) != AwardRun::Take::kUnknownPrefix) return true;
    unknown = n;
    return false;
  });
  if (r == LogFile::Scan::Failed) return kMessages.fail(log.error());
  if (unknown)
    return kMessages.fail("QSO " + std::to_string(unknown) +
                          " has a callsign with an unknown prefix: correct it or give it a country");
  run.finish();

  const int total = zone_award_total(kind);
  std::printf("%s, %s, mode %s: %d zones worked, %d confirmed, %d awaiting the QSL, %d QSL not sent",
              std::string(run.name()).c_str(),
              kind == ZoneAwardKind::kFiveBandWaz ? "3.5-28 MHz"
              : band.empty()                       ? "all bands"
                                                   : (band + " MHz").c_str(),
              mode.c_str(), run.entry_count(), run.confirmed_count, run.awaiting_count, run.unsent_count);
  // For 5BWAZ the total is that of a single band, so it can't be set against entries spread over
  // five; the missing count is given per band below. For WAZ, 33 zones worked out of 40 gives 7
  // missing.
  if (kind != ZoneAwardKind::kFiveBandWaz) std::printf(", %d missing", total - run.entry_count());
  if (run.without_zone > 0) std::printf(" (%d QSOs without a zone)", run.without_zone);
  std::printf("\n");
  if (kind == ZoneAwardKind::kFiveBandWaz)
    for (size_t b = 0; b < kFiveBands.size(); ++b) {
      const ZoneCounts& c = run.band_counts[b];
      std::printf("%4s MHz: %2d worked, %2d confirmed, %2d missing\n", std::string(kFiveBands[b]).c_str(), c.worked,
                  c.confirmed, total - c.worked);
    }
  for (const AwardEntry& e : run.award_entries) {
    // An entry carries the QSO number, not its fields, so the record is read again from the log. A
    // failure here ends the command after the summary, and perhaps some rows, have been printed.
    const std::optional<QsoRecord> read = log.read(e.qso);
    if (!read) return kMessages.fail(log.error());
    const QsoRecord& q = *read;
    // The temporary strings behind the c_str() calls last until the printf statement ends, so they
    // may be passed directly but not kept in pointers beforehand.
    std::printf("%s %2d  %5d  %s %s  %-4s %-10s %c%c  %s  %s\n", kind == ZoneAwardKind::kItu ? "ITU" : "CQ ",
                e.zone, e.qso, fixed::raw(q.qso_date).c_str(), fixed::raw(q.utc_time).c_str(),
                cp437::to_utf8(fixed::text(q.band_code)).c_str(), cp437::to_utf8(fixed::text(q.callsign)).c_str(),
                q.qsl_sent, q.qsl_rcvd, cp437::to_utf8(e.prefix).c_str(),
                cp437::to_utf8(tables.countries.name(e.country)).c_str());
  }
  if (missing) {
    if (kind == ZoneAwardKind::kFiveBandWaz)
      for (size_t b = 0; b < kFiveBands.size(); ++b)
        std::printf("missing on %s MHz:%s\n", std::string(kFiveBands[b]).c_str(), numbers(run.missing(b)).c_str());
    else
      std::printf("missing:%s\n", numbers(run.missing()).c_str());
  }
  return 0;
}

}  // namespace rivlog

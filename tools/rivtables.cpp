// rivtables: builds the default tables of a station directory.
//   rivtables countries --cty FILE --out DIR [--cty-csv FILE] [--import-into DIR] [--with-exact-calls] [--dxcc-only]
//   rivtables regions --src DIR --out DIR
//   rivtables lookup --dir DIR CALLSIGN [DD.MM.YY]
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/guarded_main.h"
#include "common/prefix_table.h"
#include "common/zone_table.h"
#include "common/version.h"
#include "tools/lib/table_builder.h"

namespace {

// Builds the country, zone and region tables of a station directory, or looks a callsign up in
// them. The command line is first split into an Args, with no regard to which command it is for;
// run_main then deals with errors, help and version and hands the Args to one run_ function, which
// checks the options it needs. The table builders do the work and return a result object, from
// which the run_ functions print warnings and counts. A command line that can't be parsed or names
// no known command exits with 2, a command that fails with 1.
constexpr const char* kUsage = R"(Usage:
  rivtables countries --cty FILE --out DIR [--cty-csv FILE] [--import-into DIR] [--with-exact-calls] [--dxcc-only]
      Builds prefissi.dat and paesi.dat from a cty.dat country file
      (default FILE: $RIV_CTY_DAT or /usr/share/hamradio-files/cty.dat),
      zone.dat, the CQ and ITU zone of every prefix, exact callsign and
      country (a prefix stays beside a shorter one of the same country when
      its zones differ, as W6 beside W),
      and dxcc.dat, the ADIF entity code (DXCC) of each country, from the
      cty.csv beside it or the one --cty-csv names (column 3).
      --import-into DIR  keep the country numbers of the tables in DIR: existing
                         countries keep number and record, new ones are appended,
                         vanished ones stay; prefixes with an old country and date
                         keep them and their zones; countries no longer in
                         cty.csv keep their entity code, those no longer in
                         cty.dat their zones. DIR may be the same as --out.
      --with-exact-calls write all the exact callsigns ("=" aliases) that fit in
                         10 characters; each stands for that callsign and its
                         portable forms (CALL/P) only. Without it only those of
                         the countries no prefix leads to are written, from 5
                         characters up.
      --dxcc-only        leave out the entities marked "*" in cty.dat (WAE
                         countries such as Sicily, Vienna Intl Ctr): their calls
                         then resolve to the DXCC entity.
  rivtables regions --src DIR --out DIR
      Builds province.dat, contee.dat and stati.dat from province.txt,
      contee.txt and stati.txt in DIR (the repository's data/regions).
  rivtables lookup --dir DIR CALLSIGN [DD.MM.YY]
      Shows the country and, with zone.dat, the CQ and ITU zones that the
      tables of DIR give for a callsign on a date (default today).
  rivtables --help | --version
)";

// The command line after splitting. When error is set, parsing stopped there and the other fields
// hold only what came before it, so error has to be tested first.
struct Args {
  std::string command;
  std::map<std::string, std::string> options;  // "--cty" -> value
  std::vector<std::string> flags;
  std::vector<std::string> positional;
  std::string error;
};

// Sorts each argument by exact match: an option with a value, a flag, anything else starting with
// "-" as an error, then the first plain word as the command and later ones as positional. "lookup
// --dir . CALL 05.03.31" gives the command lookup, one option and two positional words, wherever
// the option stands among them.
Args parse_args(int argc, char** argv) {
  static const std::vector<std::string> with_value = {"--cty", "--out", "--import-into", "--src", "--dir", "--cty-csv"};
  static const std::vector<std::string> flags = {"--with-exact-calls", "--dxcc-only", "--help", "-h", "--version"};
  Args a;
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    if (std::find(with_value.begin(), with_value.end(), s) != with_value.end()) {
      if (i + 1 >= argc) {
        a.error = s + " needs a value";
        return a;
      }
      // The next argument is taken as the value even if it starts with "-", so "--out --dxcc-only"
      // names a directory. An option given twice keeps its last value.
      a.options[s] = argv[++i];
    } else if (std::find(flags.begin(), flags.end(), s) != flags.end()) {
      a.flags.push_back(s);
    } else if (!s.empty() && s[0] == '-') {
      a.error = "unknown option " + s;
      return a;
    } else if (a.command.empty()) {
      a.command = s;
    } else {
      a.positional.push_back(s);
    }
  }
  return a;
}

bool has_flag(const Args& a, const std::string& f) {
  return std::find(a.flags.begin(), a.flags.end(), f) != a.flags.end();
}

// Returns the exit code 1, so that a command can print its message and leave in one statement.
int fail(const std::string& message) {
  std::cerr << "rivtables: " << cp437::terminal_text(message) << "\n";
  return 1;
}

int run_countries(const Args& a) {
  if (!a.options.count("--out")) return fail("countries: --out DIR is required");
  // string() gives both arms of the conditional the same type. A path and a std::string can each
  // convert to the other on POSIX systems, so mixing them would not compile.
  const std::filesystem::path cty = a.options.count("--cty") ? a.options.at("--cty") : default_cty_path().string();
  // Left unset when no tables are to be continued, which is different from an empty path; it also
  // decides below whether the counts about the previous tables are shown.
  std::optional<std::filesystem::path> import_dir;
  if (a.options.count("--import-into")) import_dir = a.options.at("--import-into");
  CountryBuildOptions options;
  options.with_exact_calls = has_flag(a, "--with-exact-calls");
  options.dxcc_only = has_flag(a, "--dxcc-only");
  if (a.options.count("--cty-csv")) options.cty_csv = a.options.at("--cty-csv");

  CountryBuild b = build_country_files(cty, a.options.at("--out"), import_dir, options);
  // Warnings come before the test for success, so they are shown for a failed build too, where
  // they may help explain the error.
  for (const auto& w : b.report.warnings) std::cerr << "warning: " << cp437::to_utf8(w) << "\n";
  if (!b.ok()) return fail(b.error);
  const CountryBuildReport& r = b.report;
  std::cout << "paesi.dat: " << r.countries << " countries (" << r.countries_added << " added, "
            << r.countries_kept << " kept, " << r.countries_vanished << " no longer in cty.dat, left in place)\n"
            << "  \"*\" entities: " << r.starred_included << " included, " << r.starred_left_out << " left out\n"
            << "prefissi.dat: " << r.prefixes << " prefixes (" << r.prefixes_redundant
            << " redundant dropped, " << r.exact_calls_taken << " exact callsigns taken, "
            << r.exact_calls_skipped << " left out";
  // These two counts only have a meaning against earlier tables. The parenthesis opened after the
  // prefix count stays open across this test and is closed by the line after it.
  if (import_dir)
    std::cout << ", " << r.dated_kept << " dated entries kept, " << r.previous_prefixes_dropped
              << " previous prefixes no longer present";
  std::cout << ")\n";
  std::cout << "zone.dat: " << b.zones.size() << " records (CQ and ITU zones of prefixes, exact callsigns and countries)\n";
  if (r.dxcc_written) {
    std::cout << "dxcc.dat: " << r.dxcc_mapped << " countries with an ADIF entity code";
    if (!r.dxcc_unmapped.empty()) {
      std::cout << ", " << r.dxcc_unmapped.size() << " without:";
      for (const std::string& p : r.dxcc_unmapped) std::cout << " " << cp437::to_utf8(p);
    }
    std::cout << "\n";
  }
  // The prefixes just built are added to a fresh table, in the order of the build, only to measure
  // how many entries fall outside their home slots. The capacity shown is the nominal slots less
  // the home slots.
  PrefixTable loaded;
  for (const PrefixEntry& e : b.prefixes) loaded.add(e);
  std::cout << "  overflow slots used: " << loaded.overflow_used() << " of "
            << PrefixTable::kNominalSlots - PrefixTable::kHomeSlots << "\n";
  if (!r.countries_without_prefix.empty()) {
    std::cout << "  " << r.countries_without_prefix.size() << " countries have no prefix (exact callsigns only):";
    // The first name follows the colon after a space and the others after a comma, so no separator
    // is left at the end.
    for (size_t i = 0; i < r.countries_without_prefix.size(); ++i)
      std::cout << (i ? ", " : " ") << r.countries_without_prefix[i];
    std::cout << "\n";
  }
  return 0;
}

int run_regions(const Args& a) {
  if (!a.options.count("--src") || !a.options.count("--out"))
    return fail("regions: --src DIR and --out DIR are required");
  RegionBuild b = build_region_files(a.options.at("--src"), a.options.at("--out"));
  // A region build can report several errors, so each gets its own line and the exit code is
  // returned directly instead of through fail(). The counts are printed only when the build
  // succeeded.
  for (const auto& e : b.errors) std::cerr << "error: " << cp437::terminal_text(e) << "\n";
  if (!b.ok()) return 1;
  std::cout << "province.dat: " << b.provinces << " provinces\ncontee.dat: " << b.counties
            << " counties\nstati.dat: " << b.states << " states\n";
  return 0;
}

// Prints one line, built piece by piece: the callsign and country number, then the country or the
// reason there is none, then the zones if known. An unknown prefix is an answer, not a failure, so
// the exit code is still 0.
int run_lookup(const Args& a) {
  if (!a.options.count("--dir") || a.positional.empty()) return fail("lookup: --dir DIR and CALLSIGN are required");
  PrefixTablesLoad t = load_prefix_tables(a.options.at("--dir"));
  for (const auto& w : t.warnings) std::cerr << "warning: " << cp437::to_utf8(w) << "\n";
  if (!t.ok()) return fail(cp437::to_utf8(t.error));
  std::string call = a.positional[0];
  // The cast to unsigned char comes first because plain char may be signed, and a byte from 0x80
  // up would otherwise reach upcase as a negative number.
  for (char& c : call) c = static_cast<char>(cp437::upcase(static_cast<unsigned char>(c)));
  std::string date = a.positional.size() > 1 ? a.positional[1] : "";
  // An empty date argument counts as none given. Today is taken in UTC, so around midnight it may
  // differ from the local date; day 5 of month 3 in 2031 becomes "05.03.31", the form the usage
  // text asks for.
  if (date.empty()) {
    const std::time_t now = std::time(nullptr);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d.%m.%y", std::gmtime(&now));
    date = buf;
  }
  // The result has three cases: above 0 it is a country number that can be looked up in
  // t.countries, 0 is maritime mobile, and a negative value means that no prefix fits. Only the
  // first may be used to ask for a name or continent.
  const int c = find_country(t.prefixes, call, date, -1);
  std::cout << call << ": " << c;
  if (c > 0)
    std::cout << " " << cp437::to_utf8(t.countries.primary_prefix(c)) << " "
              << cp437::to_utf8(t.countries.name(c)) << " " << t.countries.continent(c);
  else
    std::cout << (c == 0 ? " maritime mobile" : " unknown prefix");
  const ZoneTableLoad zones = load_zone_table(a.options.at("--dir"));
  // The zones are an extra here: if they are not known, the line simply ends after the country,
  // whereas rivlog zones refuses to run without a zone table. The index is a temporary, gone once
  // z has its value.
  if (const Zones z = ZoneIndex(t.prefixes, zones.table).of(call, date, c); z.known())
    std::cout << " CQ " << z.cq << " ITU " << z.itu;
  std::cout << "\n";
  return 0;
}

}  // namespace

static int run_main(int argc, char** argv) {
  Args a = parse_args(argc, argv);
  // A parse error wins over help and version: "--help --bogus" prints the error and exits with 2.
  // Help and version in turn come before the commands, so "countries --help" builds nothing.
  if (!a.error.empty()) {
    std::cerr << "rivtables: " << cp437::terminal_text(a.error) << "\n" << kUsage;
    return 2;
  }
  if (has_flag(a, "--help") || has_flag(a, "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (has_flag(a, "--version")) {
    std::cout << "rivtables (" << suite::kName << ") " << suite::kVersion << "\n";
    return 0;
  }
  if (a.command == "countries") return run_countries(a);
  if (a.command == "regions") return run_regions(a);
  if (a.command == "lookup") return run_lookup(a);
  std::cerr << (a.command.empty() ? "rivtables: no command\n" : "rivtables: unknown command " + cp437::terminal_text(a.command) + "\n")
            << kUsage;
  return 2;
}

int main(int argc, char** argv) { return suite::guarded_main("rivtables", run_main, argc, argv); }

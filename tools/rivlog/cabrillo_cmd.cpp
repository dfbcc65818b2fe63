// rivlog cabrillo: a range of QSOs of a log as a Cabrillo 3.0 contest log.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/config_record.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "common/version.h"
#include "exchange/cabrillo.h"
#include "tools/rivlog/commands.h"
#include "tools/rivlog/station_log.h"

namespace rivlog {
namespace {

namespace fs = std::filesystem;

// Upper limit on refusal reasons printed one by one; the rest become a count. With 25 refusals, 20
// are printed, then "... and 5 more".
constexpr int kMaxMessages = 20;

void help() {
  std::printf(
      "Usage: rivlog cabrillo --from N --to M --contest ID [OPTIONS]\n"
      "Writes QSOs N to M of the log as a Cabrillo 3.0 contest log.\n\n"
      "  --from N, --to M      first and last QSO number\n"
      "  --contest ID          the sponsor's contest id (CQ-WW-CW, IARU-HF ...)\n"
      "  --category-TAG VALUE  CATEGORY-TAG line; defaults: ASSISTED NON-ASSISTED,\n"
      "                        BAND the band of all QSOs or ALL, MODE their mode or\n"
      "                        MIXED, OPERATOR SINGLE-OP, POWER HIGH, STATION FIXED,\n"
      "                        TRANSMITTER ONE; TIME and OVERLAY only when given\n"
      "  --location TEXT       LOCATION line (default DX)\n"
      "  --claimed-score N     CLAIMED-SCORE line\n"
      "  --operators CALLS     OPERATORS line (default the own call)\n"
      "  --locators            own and received locators in the exchange (the\n"
      "                        default when every QSO is on 50 MHz or above)\n"
      "  --no-locators         serial numbers only\n"
      "  --log NAME            the log (default the current log of rivanto.ini)\n"
      "  -o FILE               output file (default NAME.cbr; never a .log name;\n"
      "                        - writes standard output)\n"
      "Run in the station directory. Nothing is written when a QSO cannot be.\n");
}

// Also handed to choose_log, so its messages and the ones here come from the same object.
const Messages kMessages{"cabrillo"};
int fail(const std::string& message) { return kMessages.fail(message); }
int usage_error(const std::string& message) { return kMessages.usage_error(message); }

// Accepts plain digits only, so a sign, a space or a decimal point is refused. The limit of 12
// digits keeps std::stoll within long long, so it cannot throw. On failure *out is left as it was.
bool parse_number(const std::string& s, long long* out) {
  if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = std::stoll(s);
  return true;
}

// Looks at the last four characters in upper case, so "a.log" and "A.Log" both match; a shorter
// name never does.
bool ends_with_log(const std::string& name) {
  return name.size() >= 4 && upper(name.substr(name.size() - 4)) == ".LOG";
}

}  // namespace

// Parses all options first, then picks the log, reads the range, converts it and writes last, so
// each earlier error returns before any output is made. Returns 0 on success or after the help,
// otherwise the code of the message helper or of choose_log.
int run_cabrillo(const Args& args) {
  exchange::CabrilloOptions options;
  options.created_by = std::string(suite::kName) + " " + suite::kVersion;
  long long from = 0, to = 0;
  std::string log_name, output;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string opt = args[i], val;
    bool has_value = false;
    // Splits at the first "=", so a value may itself contain one: "--location=A=B" gives "A=B".
    // Single-dash options are not split and take their value from the next argument.
    if (const size_t eq = opt.find('='); opt.rfind("--", 0) == 0 && eq != std::string::npos) {
      val = opt.substr(eq + 1);
      opt = opt.substr(0, eq);
      has_value = true;
    }
    // Uses the value after "=" if there was one, even an empty one; otherwise it consumes the next
    // argument by advancing i, whatever that looks like. False means the arguments ran out.
    auto take = [&](std::string* into) {
      if (!has_value) {
        if (i + 1 >= args.size()) return false;
        val = args[++i];
      }
      *into = val;
      return true;
    };
    std::string v;
    if (opt == "--help" || opt == "-h") {
      help();
      return 0;
    } else if (opt == "--locators" || opt == "--no-locators") {
      // The last of the two given wins; with neither, the field keeps the default of
      // CabrilloOptions.
      options.locators = opt == "--locators";
    } else if (opt == "--from" || opt == "--to" || opt == "--claimed-score") {
      long long n = 0;
      if (!take(&v)) return usage_error(opt + " needs a number");
      if (!parse_number(v, &n)) return usage_error(opt + ": '" + v + "' is not a number");
      if (opt == "--from") from = n;
      else if (opt == "--to") to = n;
      else options.claimed_score = n;
    } else if (opt == "--contest") {
      if (!take(&v)) return usage_error("--contest needs an id");
      options.contest = upper(v);
    } else if (opt == "--location") {
      if (!take(&v)) return usage_error("--location needs a text");
      options.location = upper(v);
    } else if (opt == "--operators") {
      if (!take(&v)) return usage_error("--operators needs the calls");
      options.operators = upper(v);
    } else if (opt == "--log") {
      if (!take(&log_name)) return usage_error("--log needs a name");
    } else if (opt == "-o" || opt == "--output") {
      if (!take(&output)) return usage_error(opt + " needs a file name");
    } else if (opt.rfind("--category-", 0) == 0) {
      // Dropping the two dashes leaves the tag of the line: "--category-power low" is stored as
      // CATEGORY-POWER with LOW. The tag itself is not checked here.
      if (!take(&v)) return usage_error(opt + " needs a value");
      options.categories.emplace_back(upper(opt.substr(2)), upper(v));
    } else {
      return usage_error("unknown option '" + opt + "'");
    }
  }
  // Zero doubles as "not given", so an explicit "--from 0" gets this message too. Negative numbers
  // never get past parse_number.
  if (from == 0 || to == 0) return usage_error("--from and --to are required");
  if (options.contest.empty()) return usage_error("--contest is required");
  if (to < from) return usage_error("--to is below --from");

  const fs::path dir = ".";
  const ConfigRecord config = read_config_file(dir);
  // log_name goes in as the requested name, empty without --log, and comes back as the chosen one.
  // A nonzero result is the exit code.
  if (int refused = choose_log(kMessages, dir, config, log_name, false, &log_name)) return refused;
  const LogFile log(dir, log_name);
  const int count = log.qso_count();
  // Must come before the casts below: a 12-digit number would not fit an int, but one no larger
  // than count does.
  if (to > count)
    return fail("the log holds " + std::to_string(count) + " QSOs; --to " + std::to_string(to) + " is beyond it");
  // Both ends are included: 5 to 8 reads 8 - 5 + 1 = 4 records.
  const std::vector<QsoRecord> records = log.read_range(static_cast<int>(from), static_cast<int>(to - from + 1));
  // A short read is an error, so a partial range is never exported.
  if (static_cast<long long>(records.size()) != to - from + 1)
    return fail(log.error().empty() ? "cannot read " + log.path().string() : log.error());

  const fs::path out = output.empty() ? dir / (log_name + ".cbr") : fs::path(output);
  // Keeps the export from replacing a station log. Only the file name counts, not its directories,
  // and standard output is exempt.
  if (!is_standard_stream(output) && ends_with_log(out.filename().string()))
    return fail("refusing to write a .log file: " + out.string());

  const exchange::CabrilloResult r = exchange::cabrillo_log(config, records, static_cast<int>(from), options);
  // One refused QSO is enough to stop the whole export; the reasons are listed first so they can
  // be dealt with together.
  if (!r.refused.empty()) {
    int shown = 0;
    for (const exchange::CabrilloRefusal& e : r.refused) {
      if (++shown > kMaxMessages) {
        std::fprintf(stderr, "rivlog cabrillo: ... and %d more\n", static_cast<int>(r.refused.size()) - kMaxMessages);
        break;
      }
      // A number of zero or below marks a reason that is printed without a QSO.
      if (e.qso > 0)
        std::fprintf(stderr, "rivlog cabrillo: QSO %d: %s\n", e.qso, e.reason.c_str());
      else
        std::fprintf(stderr, "rivlog cabrillo: %s\n", e.reason.c_str());
    }
    return fail("nothing written");
  }
  if (const IoError err = write_output(out.string(), r.text)) return fail(*err);
  // The stream depends on the output name, because with "-" standard output already carries the
  // contest log.
  std::fprintf(summary_stream(out.string()), "%lld QSOs written to %s\n", to - from + 1,
               output_label(out.string()).c_str());
  return 0;
}

}  // namespace rivlog

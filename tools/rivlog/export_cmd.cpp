// rivlog export: QSOs of a log of the station directory as an ADIF file.
#include <cstdio>
#include <ctime>
#include <string>

#include "common/cp437.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "exchange/adif.h"
#include "tools/rivlog/commands.h"
#include "tools/rivlog/station_log.h"

namespace rivlog {
namespace {

constexpr const char* kUsage =
    "Usage: rivlog export [--log NAME] [--from N] [--to M] [--since YYYYMMDD] [-o FILE] [--force]\n"
    "Writes QSOs N..M (default: all) of log NAME (default: the log set in\n"
    "rivanto.ini) of the current station directory as an ADIF 3.1.4 file,\n"
    "FILE (default NAME.adi; \"-\" writes standard output). An existing FILE is\n"
    "replaced only with --force. --since leaves out the QSOs before that date\n"
    "(UTC), for an upload of the new ones to LoTW, eQSL or Club Log.\n";

const Messages kMessages{"export"};
int usage_error(const std::string& message) { return kMessages.usage_error(message); }
int error(const std::string& message) { return kMessages.fail(message); }

// Accepts plain digits only, at most six, so the largest value is 999999 and v cannot overflow. A
// sign, a space or a letter is refused, and *out is left as it was.
bool to_number(const std::string& s, int* out) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// YYYYMMDD of a date that exists.
bool valid_adif_date(const std::string& s) {
  // The length and digit tests come first because std::stoi throws on text that is not a number;
  // after them the three substrings are sure to convert.
  if (s.size() != 8) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  const int year = std::stoi(s.substr(0, 4)), month = std::stoi(s.substr(4, 2)), day = std::stoi(s.substr(6, 2));
  // February is given 29 days here and the leap rule below takes the day back. 20230229 passes the
  // table but fails the last line, 20000229 passes both, and 19000229 fails because 1900 is
  // divisible by 100 and not by 400.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// The QSOs of qsos (numbered from first) on or after since (YYYYMMDD), by
// their ADIF date (a QSO stored at 2400 belongs to the next day); their
// numbers go to *numbers.
std::vector<QsoRecord> since_date(const std::vector<QsoRecord>& qsos, int first, const std::string& since,
                                  std::vector<int>* numbers) {
  std::vector<QsoRecord> out;
  for (size_t k = 0; k < qsos.size(); ++k) {
    char date[8], time[4];
    const QsoRecord& q = qsos[k];
    // A QSO whose stored date or time has no ADIF form cannot be compared with since, so it is
    // dropped. The buffers have no terminating zero, which is why date is given its length of 8
    // below.
    if (!exchange::adif_date_time_into(std::string_view(q.qso_date.data(), q.qso_date.size()),
                                       std::string_view(q.utc_time.data(), q.utc_time.size()), date, time))
      continue;
    // Both sides are eight digits with the year first, so text order is date order: "20240131"
    // sorts before "20240201". A QSO on the day of since itself stays in.
    if (std::string_view(date, 8) < since) continue;
    out.push_back(q);
    // Keeps the QSO's number in the log beside its copy. With first 101, the record at k 4 is QSO
    // 105, whatever number of earlier ones was left out.
    numbers->push_back(first + static_cast<int>(k));
  }
  return out;
}

}  // namespace

int run_export(const Args& args) {
  std::string log_name, out_name, since;
  int from = 0, to = 0;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i onto it, so the loop does not read the value
    // as an option of its own. It returns false when the option is the last argument.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--log") {
      if (!value(&log_name)) return usage_error("--log needs a name");
    } else if (a == "-o" || a == "--output") {
      if (!value(&out_name) || out_name.empty()) return usage_error(a + " needs a file name");
    } else if (a == "--from" || a == "--to") {
      // Zero is refused here because 0 in from and to stands for "not given" further down.
      if (!value(&v) || !to_number(v, a == "--from" ? &from : &to) || (a == "--from" ? from : to) < 1)
        return usage_error(a + " needs a QSO number from 1");
    } else if (a == "--since") {
      if (!value(&since) || !valid_adif_date(since)) return usage_error("--since needs a date YYYYMMDD");
    } else if (a == "--force") {
      force = true;
    } else {
      return usage_error("unknown argument '" + a + "'");
    }
  }

  const std::filesystem::path dir = ".";
  const ConfigRecord config = read_config_file(dir);
  if (int refused = choose_log(kMessages, dir, config, log_name, false, &log_name)) return refused;
  LogFile log(dir, log_name);
  const int count = log.qso_count();
  // The defaults are filled in before the checks, so one option alone is enough: --from 8 on a log
  // of 10 QSOs gives 8 to 10 and reads three records. The range is compared with the log before
  // from is compared with to, so a number past the end is reported first.
  if (from == 0) from = 1;
  if (to == 0) to = count;
  if (from > count || to > count) return error("the log holds " + std::to_string(count) + " QSOs");
  if (from > to) return usage_error("--from is after --to");
  std::vector<QsoRecord> qsos = log.read_range(from, to - from + 1);
  // A short read ends the export, so no file is written that lacks QSOs the user asked for.
  if (static_cast<int>(qsos.size()) != to - from + 1) return error(log.error().empty() ? "cannot read the log" : log.error());
  // QSO numbers of the records written, for the messages.
  std::vector<int> numbers;
  if (!since.empty()) {
    qsos = since_date(qsos, from, since, &numbers);
  } else {
    for (int n = from; n <= to; ++n) numbers.push_back(n);
  }

  // Has to come before the tables are loaded, or a station without its own would be read as having
  // none.
  copy_missing_defaults(dir);
  PrefixTablesLoad tables = load_prefix_tables(dir);
  std::vector<std::string> warnings;
  exchange::DxccMap dxcc = exchange::read_dxcc_file(station_file(dir, exchange::kDxccFileName), &warnings);
  if (dxcc.empty()) warnings.push_back("no dxcc.dat (rivtables countries builds it): QSOs leave without DXCC and COUNTRY");
  for (const std::string& w : warnings) kMessages.warn(cp437::to_utf8(w));

  // Missing country tables do not stop the export: the context gets a null pointer for them and
  // the work goes on.
  exchange::AdifExportContext ctx =
      exchange::export_context(config, tables.ok() ? &tables.countries : nullptr, &dxcc, std::time(nullptr));
  ctx.header_text = "ADIF export of log " + log_name + ", QSOs " + std::to_string(from) + "-" + std::to_string(to);
  if (!since.empty()) ctx.header_text += " since " + since;
  const ZoneTableLoad zones = load_zone_table(dir);  // CQZ and ITUZ, when the station has zone.dat
  // ctx keeps only the address of zone_index, so the index has to live until write_adif has
  // returned.
  const ZoneIndex zone_index(tables.prefixes, zones.table);
  ctx.zones = &zone_index;
  const exchange::AdifExport ex = exchange::write_adif(qsos, ctx);
  // left_out counts from 1 within qsos, not within the log. numbers turns that into the QSO number
  // the user knows: in an export from 101 without --since, k 3 is numbers[2], QSO 103.
  for (int k : ex.left_out)
    std::fprintf(stderr, "rivlog export: QSO %d left out: its date, time, band or mode cannot be written\n",
                 numbers[static_cast<size_t>(k - 1)]);

  if (out_name.empty()) out_name = log_name + ".adi";
  // Standard output is exempt from the check, as there is no file to replace. The test stands
  // before write_output because that call replaces a named file without asking.
  if (!force && !is_standard_stream(out_name) && file_length(out_name))
    return error(out_name + " already exists (--force replaces it)");
  if (IoError e = write_output(out_name, ex.bytes)) return error(*e);
  // With "-o -" the ADIF text has standard output to itself, so this line moves to standard error.
  std::fprintf(summary_stream(out_name), "%s: %d QSOs written to %s\n", log_name.c_str(), ex.written,
               output_label(out_name).c_str());
  return 0;
}

}  // namespace rivlog

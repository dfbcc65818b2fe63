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
    "Usage: rivlog export [--log NAME] [--from N] [--to M] [-o FILE] [--force]\n"
    "Writes QSOs N..M (default: all) of log NAME (default: the log set in\n"
    "rivanto.ini) of the current station directory as an ADIF 3.1.4 file,\n"
    "FILE (default NAME.adi). An existing FILE is replaced only with --force.\n";

const Messages kMessages{"export"};
int usage_error(const std::string& message) { return kMessages.usage_error(message); }
int error(const std::string& message) { return kMessages.fail(message); }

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

}  // namespace

int run_export(const Args& args) {
  std::string log_name, out_name;
  int from = 0, to = 0;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      if (!value(&v) || !to_number(v, a == "--from" ? &from : &to) || (a == "--from" ? from : to) < 1)
        return usage_error(a + " needs a QSO number from 1");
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
  if (from == 0) from = 1;
  if (to == 0) to = count;
  if (from > count || to > count) return error("the log holds " + std::to_string(count) + " QSOs");
  if (from > to) return usage_error("--from is after --to");
  const std::vector<QsoRecord> qsos = log.read_range(from, to - from + 1);
  if (static_cast<int>(qsos.size()) != to - from + 1) return error(log.error().empty() ? "cannot read the log" : log.error());

  PrefixTablesLoad tables = load_prefix_tables(dir);
  std::vector<std::string> warnings;
  exchange::DxccMap dxcc = exchange::read_dxcc_file(station_file(dir, exchange::kDxccFileName), &warnings);
  if (dxcc.empty()) warnings.push_back("no dxcc.dat (rivtables countries builds it): QSOs leave without DXCC and COUNTRY");
  for (const std::string& w : warnings) kMessages.warn(cp437::to_utf8(w));

  exchange::AdifExportContext ctx =
      exchange::export_context(config, tables.ok() ? &tables.countries : nullptr, &dxcc, std::time(nullptr));
  ctx.header_text = "ADIF export of log " + log_name + ", QSOs " + std::to_string(from) + "-" + std::to_string(to);
  const ZoneTableLoad zones = load_zone_table(dir);  // CQZ and ITUZ, when the station has zone.dat
  const ZoneIndex zone_index(tables.prefixes, zones.table);
  ctx.zones = &zone_index;
  const exchange::AdifExport ex = exchange::write_adif(qsos, ctx);
  for (int k : ex.left_out)
    std::fprintf(stderr, "rivlog export: QSO %d left out: its date, time, band or mode cannot be written\n",
                 from + k - 1);

  if (out_name.empty()) out_name = log_name + ".adi";
  const std::filesystem::path out_path = out_name;
  if (!force && file_length(out_path)) return error(out_name + " already exists (--force replaces it)");
  if (IoError e = write_file_atomic(out_path, ex.bytes)) return error(*e);
  std::printf("%s: %d QSOs written to %s\n", log_name.c_str(), ex.written, out_name.c_str());
  return 0;
}

}  // namespace rivlog

// rivlog import: the QSOs of an ADIF file appended to a log of the station
// directory, through the rules of QSO entry.
#include <cstdio>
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
    "Usage: rivlog import FILE [--log NAME] [--dry-run]\n"
    "Appends the QSOs of the ADIF file FILE (.adi, or .adx XML; \"-\" reads standard\n"
    "input) to log NAME (default: the\n"
    "log set in rivanto.ini) of the current station directory, then brings\n"
    "its .DX file up to date. Records that cannot be QSOs of the log are\n"
    "listed with the reason; QSOs already in the log (same callsign, date,\n"
    "time, band and mode) are skipped. The log gains all the new QSOs or\n"
    "none. --dry-run reports without writing.\n";

const Messages kMessages{"import"};
int error(const std::string& message) { return kMessages.fail(message); }

}  // namespace

int run_import(const Args& args) {
  FileCommandLine line;
  if (int status = parse_file_command(kMessages, args, kUsage, "ADIF file", &line); status >= 0) return status;
  const std::string& file_name = line.file;
  std::string log_name = line.log;
  const bool dry_run = line.dry_run;

  const std::filesystem::path dir = ".";
  // A missing log is started by the import; a short one is left to RIVANTO.
  if (int refused = choose_log(kMessages, dir, read_config_file(dir), log_name, true, &log_name)) return refused;
  // Passing allow_missing as true lets a log that is too short through choose_log as well, so that
  // case needs its own refusal here.
  if (classify_log(log_path(dir, log_name)) == LogFormat::TooShort)
    return error(log_name + ".LOG is shorter than one QSO: open it in RIVANTO first");

  // The log as it is now: whole records only.
  const exchange::LogSnapshot log = exchange::read_log_snapshot(dir, log_name);
  // This one snapshot goes to both plan_import, which looks for duplicates in it, and
  // commit_import, so the plan and the commit start from the same state of the log.
  if (log.error) return error(*log.error);

  const std::string label = input_label(file_name);
  const ReadResult adif = read_input(file_name);
  if (adif.error) return error(*adif.error);
  const exchange::AdiFile parsed = exchange::parse_adif(adif.bytes);
  if (!parsed.ok()) return error(label + ": " + parsed.error + "; nothing imported");

  copy_missing_defaults(dir);
  PrefixTablesLoad tables = load_prefix_tables(dir);
  for (const std::string& w : tables.warnings)
    kMessages.warn(cp437::to_utf8(w));
  // Import stops without the prefix tables, where export carries on, because plan_import needs
  // them to judge the records.
  if (!tables.ok()) return error(cp437::to_utf8(tables.error));

  // Refused records are listed on standard output in a dry run too. They do not change the exit
  // status: a file with some bad records still ends in 0 if the rest could be handled.
  const exchange::ImportPlan plan = exchange::plan_import(parsed, log.qsos, tables.prefixes);
  for (const exchange::ImportRefusal& r : plan.refused)
    std::printf("record %d refused: %s\n", r.record, r.reason.c_str());

  if (!dry_run) {
    // The commit takes in the whole plan or nothing, so after an error "nothing imported" holds
    // for the log. A .DX failure is different: the QSOs are already in, and it only warns.
    const exchange::ImportCommit c = exchange::commit_import(dir, log_name, log, plan);
    if (c.error) return error(*c.error + "; nothing imported");
    if (!c.dx_error.empty())
      kMessages.warn(log_name + ".DX not rebuilt (" + c.dx_error + "); RIVANTO builds it when the log is opened");
  }

  // The counts come from the plan, not from the commit. They hold after a real run because a
  // failed commit has already returned, and a dry run prints the same figures.
  std::printf("%s%s: %zu imported, %d duplicates, %zu refused", dry_run ? "dry run, nothing written: " : "",
              label.c_str(), plan.accepted.size(), plan.duplicates, plan.refused.size());
  if (plan.not_imported_over_limit > 0)
    std::printf(", %d not imported: the log reached %d QSOs", plan.not_imported_over_limit, kMaxQsos);
  std::printf("\n");
  // Only QSOs turned away by the size limit give status 1. Duplicates and refusals leave it at 0,
  // so importing the same file twice is not a failure.
  return plan.not_imported_over_limit > 0 ? 1 : 0;
}

}  // namespace rivlog

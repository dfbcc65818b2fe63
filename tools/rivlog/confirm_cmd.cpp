// rivlog confirm: the confirmations of an online logbook's report (LoTW,
// eQSL, Club Log, QRZ: any ADIF file) mark the QSOs of a log as QSL received.
#include <cstdio>
#include <string>

#include "common/log_file.h"
#include "exchange/adif.h"
#include "exchange/adif_confirm.h"
#include "tools/rivlog/commands.h"
#include "tools/rivlog/station_log.h"

namespace rivlog {
namespace {

constexpr const char* kUsage =
    "Usage: rivlog confirm FILE [--log NAME] [--dry-run]\n"
    "Marks as QSL received (\"R\") the QSOs of log NAME (default: the log set in\n"
    "rivanto.ini) that the ADIF file FILE confirms: a LoTW QSL report, an eQSL\n"
    "inbox, a Club Log or QRZ export. FILE \"-\" reads standard input.\n"
    "A record confirms when QSL_RCVD, LOTW_QSL_RCVD or EQSL_QSL_RCVD is Y or V.\n"
    "It matches the QSO with the same callsign, band and mode group (CW, phone,\n"
    "image, data) whose date and time are within 30 minutes of its own; of\n"
    "several, the nearest. Each QSO is rewritten alone and its .DX cell raised;\n"
    "nothing else in the log changes. The records without a QSO are listed.\n"
    "--dry-run reports without writing.\n";

const Messages kMessages{"confirm"};
int error(const std::string& message) { return kMessages.fail(message); }

}  // namespace

int run_confirm(const Args& args) {
  // -1 from parse_file_command means go on. The test is >= 0 and not nonzero because --help gives
  // 0, which must end the command as a success.
  FileCommandLine line;
  if (int status = parse_file_command(kMessages, args, kUsage, "report file", &line); status >= 0) return status;
  const std::string& file_name = line.file;
  std::string log_name = line.log;
  const bool dry_run = line.dry_run;

  const std::filesystem::path dir = ".";
  if (int refused = choose_log(kMessages, dir, read_config_file(dir), log_name, false, &log_name)) return refused;

  const std::string label = input_label(file_name);
  const ReadResult report = read_input(file_name);
  if (report.error) return error(*report.error + "; nothing confirmed");
  const exchange::AdiFile parsed = exchange::parse_adif(report.bytes);
  if (!parsed.ok()) return error(label + ": " + parsed.error + "; nothing confirmed");
  if (parsed.unterminated_record > 0)
    kMessages.warn(label + ": record " + std::to_string(parsed.unterminated_record) +
                   " has no <EOR> before the end of the file: left out");

  // The plan is made against this snapshot, while commit_confirm works on the log on disk. A QSO
  // that differs by then comes back in c.changed with its number and is left alone.
  const exchange::LogSnapshot log = exchange::read_log_snapshot(dir, log_name);
  if (log.error) return error(*log.error);
  const exchange::ConfirmPlan plan = exchange::plan_confirm(parsed, log.qsos);
  for (const exchange::ConfirmMiss& m : plan.unmatched)
    std::printf("record %d %s: not matched (%s)\n", m.record, m.call.empty() ? "-" : m.call.c_str(),
                m.reason.c_str());

  // In a dry run the summary gives the number of planned updates. After a commit it gives
  // c.written instead, which is smaller when QSOs had changed or a write failed: 10 planned with 2
  // changed reports 8.
  size_t confirmed = plan.updates.size();
  int status = 0;
  if (!dry_run) {
    const exchange::ConfirmCommit c = exchange::commit_confirm(dir, log_name, plan);
    if (c.error) return error(*c.error + "; nothing confirmed");
    confirmed = static_cast<size_t>(c.written);
    for (int n : c.changed)
      kMessages.warn("QSO " + std::to_string(n) + " changed while confirming: left as it is (run confirm again)");
    // A .DX file that could not be raised is only a warning and leaves the status at 0, since the
    // QSOs themselves are marked and the .DX can be rebuilt from the log.
    if (!c.dx_error.empty())
      kMessages.warn(log_name + ".DX not raised (" + c.dx_error + "); RIVANTO builds it when the log is opened");
    // The QSOs are written one by one, so a write error can leave some confirmed. The message says
    // how many, and the summary below is still printed. A write error is reported ahead of changed
    // QSOs, but both end in status 1, so a script can tell that another run is needed.
    if (!c.write_error.empty()) status = error(c.write_error + "; " + std::to_string(c.written) + " QSOs confirmed before it");
    else if (!c.changed.empty()) status = 1;
  }

  std::printf("%s%s: %zu confirmed now, %d already confirmed, %zu not matched, %d not confirmations\n",
              dry_run ? "dry run, nothing written: " : "", label.c_str(), confirmed, plan.already_confirmed,
              plan.unmatched.size(), plan.not_confirmations);
  return status;
}

}  // namespace rivlog

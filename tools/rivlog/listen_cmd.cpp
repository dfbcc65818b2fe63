// rivlog listen: the QSOs that the digital-mode programs announce over UDP,
// written to a log as they come, for a station that keeps RIVANTO closed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/config_record.h"
#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "logbook/core/app_state.h"
#include "logbook/core/udp_log.h"
#include "tools/rivlog/commands.h"
#include "tools/rivlog/station_log.h"

namespace rivlog {
namespace {

constexpr const char* kUsage =
    "Usage: rivlog listen [--log NAME] [--udp ADDR:PORT]\n"
    "Listens for the QSOs that WSJT-X, JTDX, JS8Call or MSHV log (their UDP\n"
    "messages \"QSO Logged\" and \"Logged ADIF\") and writes each one to log NAME\n"
    "(default: the log set in rivanto.ini) of the current station directory,\n"
    "as QSO entry writes a typed QSO, with its .DX file brought up to date.\n"
    "A QSO already in the log is not written again. One line per QSO written\n"
    "on standard output; SIGINT or SIGTERM end it. --udp (default: the\n"
    "setting RIVANTO_UDP, else 127.0.0.1:2237) is PORT or ADDR:PORT; a\n"
    "multicast group address joins the group, and the port is shared with\n"
    "other listeners. RIVANTO may listen on the same log at the same time.\n";

const Messages kMessages{"listen"};

// The handler does no more than set this flag, since little else is allowed inside a signal
// handler. volatile makes the loop in run_listen read it afresh on each turn.
volatile std::sig_atomic_t stop_requested = 0;
extern "C" void request_stop(int) { stop_requested = 1; }

// Makes a stored field printable: the padding is trimmed and the CP437 bytes become UTF-8.
std::string field(std::string_view raw) { return cp437::to_utf8(fixed::trimmed(raw)); }

}  // namespace

int run_listen(const Args& args) {
  std::string log_name, udp;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--log" || a == "--udp") {
      if (i + 1 >= args.size()) return kMessages.usage_error(a + " needs a value");
      (a == "--log" ? log_name : udp) = args[++i];
    } else {
      return kMessages.usage_error("unknown argument '" + a + "'");
    }
  }
  if (udp.empty())
    if (const char* env = std::getenv("RIVANTO_UDP")) udp = env;
  if (udp.empty()) udp = "127.0.0.1:2237";

  AppState st;
  st.dir = ".";
  // A missing log begins with its first QSO, as in QSO entry; no log chosen,
  // a bad name or a log of the old format is refused.
  if (choose_log(kMessages, st.dir, read_config_file(st.dir), log_name, true, &st.log_name)) return 1;
  std::string why;
  // Opened before copy_missing_defaults, so an address that cannot be used ends the command before
  // any default tables are put into the directory.
  std::shared_ptr<UdpListener> listener = UdpListener::open(udp, &why);
  if (!listener) return kMessages.fail("cannot listen on " + udp + ": " + why);

  copy_missing_defaults(st.dir);  // a bare station gets the installed tables, as import does
  PrefixTablesLoad tables = load_prefix_tables(st.dir);
  for (const std::string& w : tables.warnings) kMessages.warn(cp437::to_utf8(w));
  if (!tables.ok()) return kMessages.fail(cp437::to_utf8(tables.error));
  // poll is handed st, so the directory, the log name and the prefixes must be in place before the
  // loop starts.
  st.prefixes = std::move(tables.prefixes);

  // The flags stay zero, without SA_RESTART, so a signal can break off a blocking wait instead of
  // having it resumed. Until the handlers are set, either signal ends the program in the default
  // way.
  struct sigaction sa {};
  sa.sa_handler = request_stop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  // Goes to standard error, which leaves standard output to the lines of the QSOs written.
  std::fprintf(stderr, "rivlog listen: listening on port %u, log %s.LOG\n", static_cast<unsigned>(listener->port()),
               st.log_name.c_str());
  std::fflush(stderr);
  // A signal that lands between this test and the wait does not interrupt the wait, but the
  // timeout brings the loop back here to see the flag. Results already returned by poll are worked
  // through before the loop ends.
  while (!stop_requested) {
    // A signal ends the wait at once.
    if (!listener->wait(1000)) continue;
    for (const UdpQsoResult& r : listener->poll(st)) {
      switch (r.kind) {
        case UdpQsoResult::Kind::kWritten: {
          // The QSO is read back from the log by its number, so the line shows the fields as
          // stored and not as the other program sent them. If it cannot be read, the break leaves
          // only the switch: no line is printed and listening goes on.
          LogFile log(st.dir, st.log_name);
          auto q = log.read(r.qso_number);
          if (!q) break;
          std::printf("%d %s %s %s %s %s %s %s\n", r.qso_number, field(fixed::raw(q->callsign)).c_str(),
                      field(fixed::raw(q->qso_date)).c_str(), field(fixed::raw(q->utc_time)).c_str(),
                      field(fixed::raw(q->band_code)).c_str(), field(fixed::raw(q->mode_code)).c_str(),
                      field(fixed::raw(q->rst_sent)).c_str(), field(fixed::raw(q->rst_rcvd)).c_str());
          // Standard output is buffered in blocks when it is a pipe or a file. Without the flush a
          // program reading the lines would get them late and in bunches.
          std::fflush(stdout);
          break;
        }
        case UdpQsoResult::Kind::kDuplicate: break;
        case UdpQsoResult::Kind::kRefused:
          kMessages.warn((r.call.empty() ? std::string("a QSO") : r.call) + " not written: " + r.detail);
          break;
      }
    }
  }
  return 0;
}

}  // namespace rivlog

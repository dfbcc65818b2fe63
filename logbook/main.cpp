// RIVANTO, the station logbook: works in the current directory, in the
// terminal it was started from.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "common/cp437.h"
#include "common/station_defaults.h"
#include "common/guarded_main.h"
#include "logbook/core/app_state.h"
#include "logbook/core/rivanto.h"
#include "logbook/packet/packet_session.h"
#include "platform/terminal_console.h"

namespace {
std::unique_ptr<Printer> make_printer(const Settings& s, const std::filesystem::path& dir) {
  if (s.printer.rfind("cups:", 0) == 0) return std::make_unique<CupsPrinter>(s.printer.substr(5));
  if (!s.printer.empty()) return std::make_unique<SpoolPrinter>(s.printer);
  return std::make_unique<SpoolPrinter>(dir / "stampante.prn");
}
}  // namespace

constexpr const char* kHelp =
    "rivanto - the station logbook (80x25 text screen, Italian)\n"
    "Uso: rivanto [--help | --version]\n\n"
    "rivanto: il log di stazione. Si avvia nel direttorio della stazione\n"
    "(rivanto.ini, i files .log e .dat) in un terminale di almeno 80x25.\n"
    "Alla prima partenza copia nel direttorio le tabelle e l'help predefiniti.\n"
    "Vedi anche: man rivanto.\n";

// st.io holds plain pointers to the clock, shell, launcher, printer and radio below, so these
// locals must outlive run_logbook.
static int run_main(int argc, char** argv) {
  // Answered before the terminal check, so --help also works where the console would be refused.
  if (auto answered = suite::answer_bare_arguments("rivanto", kHelp, argc, argv)) return *answered;
  if (auto why = TerminalConsole::refusal()) return suite::refuse("rivanto", *why);
  AppState st;
  st.dir = std::filesystem::current_path();
  const std::filesystem::path self = program_dir(argv[0]);
  st.defaults_dir = default_data_dir(self);
  st.io.settings = Settings::from_environment();
  SystemClock clock;
  SystemShell shell;
  ExecLauncher launcher(self);
  auto printer = make_printer(st.io.settings, st.dir);
  st.io.clock = &clock;
  st.io.shell = &shell;
  st.io.launcher = &launcher;
  st.io.printer = printer.get();
  std::unique_ptr<QuietRadio> radio;
  const Settings& set = st.io.settings;
  if (auto r = open_hamlib_radio({set.rig_model, set.rig_port, set.rig_speed}))
    radio = std::make_unique<QuietRadio>(std::move(r), clock);
  // Stays null when no radio could be opened.
  st.io.radio = radio.get();
  st.modules = standard_modules();
  // The session keeps a reference to st while the hooks inside st own the session, so st must not
  // be copied or moved from here on.
  install_packet(st);
  int rc;
  {
    TerminalConsole console(st.io.settings.bell);
    st.io.console = &console;
    rc = run_logbook(st);
    // Cleared before the block ends, as the console is destroyed there and the pointer would
    // dangle.
    st.io.console = nullptr;
  }
  // Printed after the console is gone, so the lines go to the ordinary terminal output.
  for (const auto& l : st.final_lines) std::printf("%s\n", cp437::terminal_text(l).c_str());
  return rc;
}

int main(int argc, char** argv) { return suite::guarded_main("rivanto", run_main, argc, argv); }

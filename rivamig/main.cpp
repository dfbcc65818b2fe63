// RIVAMIG, the converter of old-format logs: converts every old log of the
// current directory, in the terminal it was started from.
#include <cstdio>
#include <filesystem>

#include "common/cp437.h"
#include "common/station_defaults.h"
#include "common/guarded_main.h"
#include "logbook/core/app_state.h"
#include "platform/terminal_console.h"
#include "rivamig/rivamig.h"

constexpr const char* kHelp =
    "rivamig - converts RIVANTO 2.9 logs to the 3.0 format (80x25 text screen, Italian)\n"
    "Uso: rivamig [--help | --version]\n\n"
    "rivamig: converte i files .LOG della versione 2.9 di RIVANTO nel formato 3.0.\n"
    "Si avvia nel direttorio dei files .LOG, di PREFISSI.DAT e di PAESI.DAT,\n"
    "in un terminale di almeno 80x25.\n"
    "Vedi anche: man rivamig.\n";

static int run_main(int argc, char** argv) {
  if (auto answered = suite::answer_bare_arguments("rivamig", kHelp, argc, argv)) return *answered;
  // Asked before any console exists, so a refusal leaves the terminal's modes alone and can be
  // printed as ordinary text.
  if (auto why = TerminalConsole::refusal()) return suite::refuse("rivamig", *why);
  AppState st;
  st.dir = std::filesystem::current_path();
  st.defaults_dir = default_data_dir(program_dir(argv[0]));
  st.io.settings = Settings::from_environment();
  SystemClock clock;
  st.io.clock = &clock;
  int rc;
  {
    // The block bounds the console's lifetime: it is destroyed before the final lines are printed
    // below.
    TerminalConsole console(st.io.settings.bell);
    st.io.console = &console;
    // Set only now because colours() needs a constructed console.
    st.palette = Palette::for_device('C', console.colours());
    rc = run_rivamig(st);
    // Cleared while the console still exists, so st, which outlives it, keeps no dangling pointer.
    st.io.console = nullptr;
  }
  // The lines left by the run are CP437 text, converted here for the terminal; they are printed
  // whatever rc is.
  for (const auto& l : st.final_lines) std::printf("%s\n", cp437::terminal_text(l).c_str());
  return rc;
}

int main(int argc, char** argv) { return suite::guarded_main("rivamig", run_main, argc, argv); }

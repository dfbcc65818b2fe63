// RIVAMIG, the converter of old-format logs: converts every old log of the
// current directory, in the terminal it was started from.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/station_defaults.h"
#include "common/version.h"
#include "common/cp437.h"
#include "common/guarded_main.h"
#include "logbook/core/app_state.h"
#include "platform/terminal_console.h"
#include "rivamig/rivamig.h"

static int run_main(int argc, char** argv) {
  // Answered before the terminal is touched.
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf(
        "rivamig - converts RIVANTO 2.9 logs to the 3.0 format (80x25 text screen, Italian)\n"
        "Uso: rivamig [--help | --version]\n\n"
        "rivamig: converte i files .LOG della versione 2.9 di RIVANTO nel formato 3.0.\n"
        "Si avvia nel direttorio dei files .LOG, di PREFISSI.DAT e di PAESI.DAT,\n"
        "in un terminale di almeno 80x25.\n"
        "Vedi anche: man rivamig.\n");
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--version") {
    std::printf("rivamig (%s) %s\n", suite::kName, suite::kVersion);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "rivamig: argomento sconosciuto %s (rivamig --help)\n", cp437::terminal_text(argv[1]).c_str());
    return 2;
  }
  AppState st;
  st.dir = std::filesystem::current_path();
  st.defaults_dir = default_data_dir(program_dir(argv[0]));
  st.io.settings = Settings::from_environment();
  st.palette = Palette::for_mode('C');
  SystemClock clock;
  st.io.clock = &clock;
  int rc;
  {
    TerminalConsole console(st.io.settings.bell);
    st.io.console = &console;
    rc = run_rivamig(st);
    st.io.console = nullptr;
  }
  for (const auto& l : st.final_lines) std::printf("%s\n", l.c_str());
  return rc;
}

int main(int argc, char** argv) { return suite::guarded_main("rivamig", run_main, argc, argv); }

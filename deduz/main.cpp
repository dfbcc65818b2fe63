// DEROV, the map program of worked squares and fields: works in the current
// directory (rivanto.ini and the logs) in a window of its own, and hands
// over to the logbook `rivanto` installed beside it when it is left.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "common/station_defaults.h"
#include "common/cp437.h"
#include "common/guarded_main.h"
#include "deduz/deduz.h"
#include "deduz/sdl_window.h"

namespace {
// Closes the window before the logbook takes the process over.
class CloseThenExec : public Launcher {
 public:
  CloseThenExec(std::unique_ptr<MapDevice>& device, std::filesystem::path dir) : device_(device), exec_(std::move(dir)) {}
  std::string exec_program(const std::string& program) override {
    device_.reset();
    return exec_.exec_program(program);
  }

 private:
  std::unique_ptr<MapDevice>& device_;
  ExecLauncher exec_;
};
}  // namespace

constexpr const char* kHelp =
    "deduz - DEROV, the maps of worked squares and fields (640x480 window, Italian)\n"
    "Uso: deduz [--help | --version]\n\n"
    "deduz: DEROV, le mappe dei quadrati e dei campi collegati. Si avvia nel\n"
    "direttorio della stazione (rivanto.ini e i files .log); all'uscita avvia rivanto.\n"
    "Vedi anche: man deduz.\n";

static int run_main(int argc, char** argv) {
  if (auto answered = suite::answer_bare_arguments("deduz", kHelp, argc, argv)) return *answered;
  const bool terminal = isatty(STDOUT_FILENO);
  if (terminal) std::cout << "\x1b[2J\x1b[H" << std::flush;
  DeduzState st;
  st.dir = std::filesystem::current_path();
  const std::filesystem::path self = program_dir(argv[0]);
  const std::string copied = defaults_copy_line(copy_station_defaults(default_data_dir(self), st.dir));
  if (!copied.empty()) std::cout << "DEROV: " << copied << "\n" << std::flush;
  load_deduz_config(st);
  std::string why;
  auto font = Font8x16::load(default_unifont_path(), &why);
  if (!font) {
    std::cerr << "DEROV: " << cp437::terminal_text(why) << "\n";
    return 1;
  }
  std::unique_ptr<MapDevice> device = open_sdl_window(&why);
  if (!device) {
    show_vga_message(std::cout, terminal);
    return 1;
  }
  MapScreen screen(font.get(), device.get());
  CloseThenExec launcher(device, self);
  st.screen = &screen;
  st.launcher = &launcher;
  std::string failure;
  try {
    failure = deduz_main(st);
  } catch (const MapWindowClosed&) {
    // Closing the window leaves DEROV as ESC does.
    failure = launcher.exec_program("rivanto");
  } catch (const std::exception& e) {
    device.reset();
    std::cerr << "DEROV: errore: " << cp437::terminal_text(e.what()) << "\n";
    return 1;
  }
  device.reset();
  std::cerr << "DEROV: " << cp437::terminal_text(failure) << "\n";
  return 1;
}

int main(int argc, char** argv) { return suite::guarded_main("deduz", run_main, argc, argv); }

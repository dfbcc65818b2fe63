// Cost of a full-screen redraw: building the main screen in the 80x25 text
// screen, and the terminal backend's search for the cells to send.
#include <benchmark/benchmark.h>

#include "common/fixed_text.h"
#include "logbook/core/app_state.h"
#include "logbook/core/config.h"
#include "logbook/core/rivanto.h"
#include "platform/clock.h"
#include "platform/headless_console.h"
#include "platform/screen_diff.h"

namespace {

// A program state on a headless console with a filled-in configuration.
struct BenchStation {
  VirtualClock clock{from_civil(2026, 12, 22, 10, 30, 0)};
  HeadlessConsole console{&clock};
  AppState st;
  BenchStation() {
    st.io.console = &console;
    st.io.clock = &clock;
    ConfigRecord& c = st.config;
    fixed::set(c.own_call, "I0ABC");
    fixed::set(c.own_locator, "JN61FV");
    fixed::set(c.first_name, "MARIO");
    fixed::set(c.surname, "ROSSI");
    fixed::set(c.address, "VIA ROMA 1");
    fixed::set(c.city, "00100 ROMA RM");
    fixed::set(c.nation, "ITALIA");
    fixed::set(c.current_file, "PROVA");
    c.com_port = '1';
    fixed::set(c.com_speed, "9600");
    c.video_mode = 'C';
    apply_config(st);
  }
};

// The main menu's redraw: frame, big name, configuration summary, MenuBar.
void BM_main_screen_redraw(benchmark::State& state) {
  BenchStation b;
  for (auto _ : state) {
    draw_main_screen(b.st);
    show_config_summary(b.st);
    draw_main_menu_bar(b.st);
    benchmark::DoNotOptimize(b.st.screen().memory().data());
  }
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_main_screen_redraw);

// The backend's change detection over the 4000 bytes. Arg 0: nothing
// changed (the idle key-wait loop); 1: one row (the StatusLine clock); 2:
// every cell (a module's screen replaced by the main screen).
void BM_changed_cells(benchmark::State& state) {
  BenchStation b;
  draw_main_screen(b.st);
  show_config_summary(b.st);
  draw_main_menu_bar(b.st);
  const ScreenStore before = b.st.screen().memory();
  ScreenStore after = before;
  if (state.range(0) == 1)
    for (int i = 130; i < 150; ++i) after[static_cast<size_t>(i)] ^= 1;
  if (state.range(0) == 2)
    for (auto& byte : after) byte ^= 1;
  screen_diff::CellList cells;
  int n = 0;
  for (auto _ : state) {
    n = screen_diff::changed_cells(&before, after, cells);
    benchmark::DoNotOptimize(cells.data());
    benchmark::DoNotOptimize(n);
  }
  state.counters["cells"] = n;
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_changed_cells)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

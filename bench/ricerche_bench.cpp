// Speed of the searches on a full 30000-QSO log: one scan reads the log in
// blocks, checks ESC and writes the progress for every QSO, and the console
// presents the screen only as often as it likes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "logbook/core/app_state.h"
#include "logbook/ricerche/searches.h"
#include "platform/headless_console.h"

namespace fs = std::filesystem;

namespace {

// A station directory with a 30000-QSO log over many squares and its .dx
// file, removed at exit.
struct SearchStation {
  fs::path dir;
  SearchStation() {
    std::string tmpl = (fs::temp_directory_path() / "rivbench_ricerche_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
    std::string image;
    image.reserve(static_cast<size_t>(kMaxQsos) * kQsoRecordSize);
    for (int i = 0; i < kMaxQsos; ++i) {
      QsoRecord r;
      fixed::set(r.qso_date, i % 7 ? "01.06.93" : "02.07.94");
      fixed::set(r.utc_time, "1200");
      fixed::set(r.band_code, i % 3 ? "144" : "14");
      fixed::set(r.mode_code, "SSB");
      fixed::set(r.callsign, "IK" + std::to_string(i) + "AB");
      fixed::set(r.rst_sent, "59");
      fixed::set(r.rst_rcvd, "59");
      const char loc[] = {static_cast<char>('A' + i % 18), static_cast<char>('A' + (i / 18) % 18),
                          static_cast<char>('0' + (i / 324) % 10), static_cast<char>('0' + (i / 3240) % 10), 'A', 'A'};
      fixed::set(r.locator, std::string(loc, 6));
      fixed::set(r.notes, "------------");
      r.qsl_sent = i % 5 ? '-' : 'I';
      r.qsl_rcvd = i % 11 ? '-' : 'R';
      r.country_no = static_cast<int16_t>(1 + i % 300);
      slot_for_band_mode(r);
      auto b = r.to_bytes();
      image.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    (void)write_file_atomic(log_path(dir, "BENCH"), image);
    create_dx_file(dir, "BENCH");
  }
  ~SearchStation() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

SearchStation& station() {
  static SearchStation s;
  return s;
}

struct Screen {
  VirtualClock clock;
  HeadlessConsole console{&clock};
  MemoryPrinter printer;
  AppState st;
  Screen() {
    st.dir = station().dir;
    st.io.console = &console;
    st.io.clock = &clock;
    st.io.printer = &printer;
    st.log_name = "BENCH";
    st.config.video_mode = 'C';
    fixed::set(st.config.own_locator, "JN61FV");
    st.palette = Palette::for_mode('C');
    st.home = set_home_position("JN61FV");
    st.current_band = "\xC4\xC4\xC4";
  }
  // Opens the search screen, types the keys of one search and leaves.
  void search(const std::string& keys) {
    console.type(keys).then([] {}).press(key::kEsc);
    searches(st);
  }
};

// A callsign anywhere in the field: few QSOs found.
void BM_SearchCallsign30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.search("N1234\rN");
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_SearchCallsign30000)->Unit(benchmark::kMillisecond);

// Every QSO of all bands: 30000 found, then a page from the end.
void BM_SearchAll30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.search("T");
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_SearchAll30000)->Unit(benchmark::kMillisecond);

// The distinct squares worked, each QSO in a square of its own here (the
// worst case): one entry per square, sorted at the end.
void BM_SearchSquares30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.search("U");
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_SearchSquares30000)->Unit(benchmark::kMillisecond);

// A distance range: compute_qrb for every QSO.
void BM_SearchQrbRange30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.search("R100\r2000\r");
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_SearchQrbRange30000)->Unit(benchmark::kMillisecond);

}  // namespace

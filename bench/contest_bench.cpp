// Speed of contest scoring on a full 30000-QSO log: the V-U-SHF scan with
// duplicates, squares, countries and distances, and the MARATHONA month scan
// in which every QSO qualifies; each scoring alone and through its screen
// (progress figure and ESC check after every record).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "logbook/contest/contest_score.h"
#include "logbook/contest/marathona.h"
#include "logbook/contest/vushf_contest.h"
#include "logbook/core/app_state.h"
#include "platform/headless_console.h"

namespace fs = std::filesystem;

namespace {

// A station directory with a 30000-QSO log of May '93 on 144 MHz, removed at
// exit: 5000 stations worked again and again over days 10 to 25, locators
// all over Europe, SSB and CW.
struct ContestStation {
  fs::path dir;
  ContestStation() {
    std::string tmpl = (fs::temp_directory_path() / "rivbench_contest_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
    std::string image;
    image.reserve(static_cast<size_t>(kMaxQsos) * kQsoRecordSize);
    for (int i = 0; i < kMaxQsos; ++i) {
      const int day = 10 + i * 16 / kMaxQsos;
      const std::string loc = {static_cast<char>('I' + i % 6), static_cast<char>('L' + i % 5),
                               static_cast<char>('0' + i % 10), static_cast<char>('0' + i / 10 % 10),
                               static_cast<char>('A' + i % 24), static_cast<char>('A' + i / 24 % 24)};
      QsoRecord r;
      fixed::set(r.qso_date, std::to_string(day) + ".05.93");
      fixed::set(r.utc_time, "1200");
      fixed::set(r.band_code, "144");
      fixed::set(r.mode_code, i % 3 ? "SSB" : "CW");
      fixed::set(r.callsign, "IK" + std::to_string(i % 5000) + "AB");
      fixed::set(r.rst_sent, "59");
      fixed::set(r.rst_rcvd, "59");
      fixed::set(r.locator, loc);
      fixed::set(r.notes, "------------");
      r.qsl_sent = '-';
      r.qsl_rcvd = '-';
      r.country_no = static_cast<int16_t>(1 + i % 300);
      slot_for_band_mode(r);
      auto b = r.to_bytes();
      image.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    (void)write_file_atomic(log_path(dir, "BENCH"), image);
    create_dx_file(dir, "BENCH");
  }
  ~ContestStation() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

ContestStation& station() {
  static ContestStation s;
  return s;
}

HomeStation home() { return {set_home_position("JN61FV"), "JN61FV"}; }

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
    st.current_band = "144";
  }
};

void BM_ContestScore30000(benchmark::State& state) {
  const LogFile log(station().dir, "BENCH");
  const HomeStation h = home();
  for (auto _ : state) {
    ContestRun r = scan_contest_range(log, h, {1, kMaxQsos, "144", "MISTO", true, true});
    benchmark::DoNotOptimize(r.total_qrb);
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_ContestScore30000)->Unit(benchmark::kMillisecond);

void BM_MarathonaScore30000(benchmark::State& state) {
  const LogFile log(station().dir, "BENCH");
  const HomeStation h = home();
  for (auto _ : state) {
    MarathonaRun r = scan_marathona_month(log, kMaxQsos, h, "144", "93", "05");
    benchmark::DoNotOptimize(r.total_points);
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_MarathonaScore30000)->Unit(benchmark::kMillisecond);

// The widest range the screen accepts, 3000 QSOs, from the end of the log.
void BM_ContestScreenScan3000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.console.press('O').type("27001").press(key::kEnter).type("30000").press(key::kEnter);
    s.console.type("M").press(key::kEnter).press('S').press('S');
    s.console.then([] {}).press(key::kEsc);  // not taken by the scan's ESC check
    run_vushf_contest(s.st);
  }
  state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_ContestScreenScan3000)->Unit(benchmark::kMillisecond);

void BM_MarathonaScreenScan30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.console.press('M').type("93").press(key::kEnter).type("05").press(key::kEnter);
    s.console.then([] {}).press(key::kEsc);
    run_marathona(s.st);
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_MarathonaScreenScan30000)->Unit(benchmark::kMillisecond);

}  // namespace

// Speed of the contest preparation: reading a full 30000-QSO contest log
// into the tally (callsigns, squares, countries and distances) with the
// progress window on a headless console.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/fixed_text.h"
#include "common/qso_record.h"
#include "logbook/core/app_state.h"
#include "logbook/scrivi/contest.h"
#include "platform/headless_console.h"

namespace fs = std::filesystem;

namespace {

struct ContestStation {
  fs::path dir;
  VirtualClock clock;
  HeadlessConsole console{&clock};
  AppState st;

  ContestStation() {
    std::string tmpl = (fs::temp_directory_path() / "rivbench_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
    st.dir = dir;
    st.io.console = &console;
    st.io.clock = &clock;
    st.log_name = "GARA";
    st.palette = Palette::for_mode('C');
    fixed::set(st.config.own_locator, "JN61FV");
    st.home = set_home_position("JN61FV");
    st.config.opt_dupe_check = to_flag(true);
    st.config.opt_compute_qrb = to_flag(true);
    std::ofstream out(dir / "GARA.log", std::ios::binary);
    for (int k = 0; k < kMaxQsos; ++k) {
      QsoRecord q;
      fixed::set(q.qso_date, "22.12.26");
      fixed::set(q.utc_time, "1200");
      fixed::set(q.band_code, "144");
      fixed::set(q.mode_code, "SSB");
      fixed::set(q.callsign, "I" + std::to_string(k));
      fixed::set(q.rst_sent, "59");
      fixed::set(q.rst_rcvd, "59");
      // Squares spread over JN00..JN99 and a tenth without locator.
      const std::string loc = k % 10 == 0 ? "------"
                                          : "JN" + std::to_string(k % 100 / 10) + std::to_string(k % 10) + "AA";
      fixed::set(q.locator, loc);
      fixed::set(q.notes, "------------");
      q.qsl_sent = q.qsl_rcvd = '-';
      q.country_no = static_cast<int16_t>(1 + k % 300);
      slot_for_band_mode(q);
      auto b = q.to_bytes();
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
  }
  ~ContestStation() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_ContestPreparation(benchmark::State& state) {
  static ContestStation s;
  ContestTally tally;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prepare_contest(s.st, tally));
  }
  state.counters["squares"] = static_cast<double>(tally.squares.size());
  state.counters["calls"] = static_cast<double>(tally.worked_calls.size());
}
BENCHMARK(BM_ContestPreparation)->Unit(benchmark::kMillisecond);

}  // namespace

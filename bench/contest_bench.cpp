// Speed of contest scoring on a full 30000-QSO log: the V-U-SHF scan with
// duplicates, squares, countries and distances, and the MARATHONA month scan
// in which every QSO qualifies; each scoring alone and through its screen
// (progress figure and ESC check after every record).
#include <benchmark/benchmark.h>

#include <string>

#include "common/log_file.h"
#include "logbook/contest/contest_score.h"
#include "logbook/contest/marathona.h"
#include "logbook/contest/vushf_contest.h"
#include "support/station.h"

namespace {

// May '93 on 144 MHz: 5000 stations worked again and again over days 10 to
// 25, locators all over Europe, SSB and CW.
QsoRecord contest_qso(int i) {
  const int day = 10 + i * 16 / kMaxQsos;
  const std::string loc = {static_cast<char>('I' + i % 6), static_cast<char>('L' + i % 5),
                           static_cast<char>('0' + i % 10), static_cast<char>('0' + i / 10 % 10),
                           static_cast<char>('A' + i % 24), static_cast<char>('A' + i / 24 % 24)};
  return make_qso(std::to_string(day) + ".05.93", "1200", "144", i % 3 ? "SSB" : "CW",
                  "IK" + std::to_string(i % 5000) + "AB", "59", "59", loc, "------------", '-', '-', 1 + i % 300);
}

const GeneratedLog& contest_log() {
  static const GeneratedLog log("BENCH", kMaxQsos, contest_qso, true);
  return log;
}

HomeStation home() { return {set_home_position("JN61FV"), "JN61FV"}; }

// A station on the contest log, band 144 current.
struct Screen : TestStation {
  Screen() {
    use_log(contest_log());
    st.current_band = "144";
  }
};

void BM_ContestScore30000(benchmark::State& state) {
  const LogFile log(contest_log().dir(), contest_log().name);
  const HomeStation h = home();
  for (auto _ : state) {
    ContestRun r = scan_contest_range(log, h, {1, kMaxQsos, "144", "MISTO", true, true});
    benchmark::DoNotOptimize(r.total_qrb);
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_ContestScore30000)->Unit(benchmark::kMillisecond);

void BM_MarathonaScore30000(benchmark::State& state) {
  const LogFile log(contest_log().dir(), contest_log().name);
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

// Speed of the contest preparation: reading a full 30000-QSO contest log
// into the tally (callsigns, squares, countries and distances) with the
// progress window on a headless console.
#include <benchmark/benchmark.h>

#include <string>

#include "common/config_record.h"
#include "logbook/scrivi/contest.h"
#include "support/station.h"

namespace {

// Squares spread over JN00..JN99 and a tenth without locator.
QsoRecord gara_qso(int k) {
  const std::string loc = k % 10 == 0 ? "------" : "JN" + std::to_string(k % 100 / 10) + std::to_string(k % 10) + "AA";
  return make_qso("22.12.26", "1200", "144", "SSB", "I" + std::to_string(k), "59", "59", loc, "------------", '-',
                  '-', 1 + k % 300);
}

const GeneratedLog& gara_log() {
  static const GeneratedLog log("GARA", kMaxQsos, gara_qso);
  return log;
}

void BM_ContestPreparation(benchmark::State& state) {
  TestStation s;
  s.use_log(gara_log());
  s.st.config.opt_dupe_check = to_flag(true);
  s.st.config.opt_compute_qrb = to_flag(true);
  ContestTally tally;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prepare_contest(s.st, tally));
  }
  state.counters["squares"] = static_cast<double>(tally.squares.size());
  state.counters["calls"] = static_cast<double>(tally.worked_calls.size());
}
BENCHMARK(BM_ContestPreparation)->Unit(benchmark::kMillisecond);

}  // namespace

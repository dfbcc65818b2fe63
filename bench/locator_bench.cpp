// Cost of the distance computation that contest scans run once per QSO.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/locator.h"

namespace {

const std::vector<std::string>& sample_locators() {
  static const std::vector<std::string> locs = {
      "JN61FW", "JN61GV", "JN62AA", "JN52  ", "JN45  ", "JM78  ", "JN33  ", "IO91WM",
      "KP20LE", "KM72  ", "FN31PR", "PM95VQ", "GG66  ", "LH89  ", "QF22LE", "RE78IR",
      "BE38  ", "AE69  ", "AE68FD", "AE68FC", "JN61FV", "------", "JN70AB", "KN04XX"};
  return locs;
}

// The home position is worked out once before the loop, so only compute_qrb is timed. Each pass
// handles one locator, which makes one iteration one item.
void BM_compute_qrb(benchmark::State& state) {
  const HomePosition home = set_home_position("JN61FV");
  const auto& locs = sample_locators();
  size_t i = 0;
  for (auto _ : state) {
    Qrb q = compute_qrb(home, "JN61FV", locs[i], 9999, 0);
    benchmark::DoNotOptimize(q);
    // The index wraps by comparison instead of a modulo, keeping a division out of the timed loop.
    // After the 24th locator it starts again at the first.
    if (++i == locs.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_compute_qrb);

void BM_check_locator_text(benchmark::State& state) {
  // Mixes four- and six-character squares, shorter texts, and one with trailing blanks.
  const std::vector<std::string> texts = {"JN61FV", "JN61", "2GB03E", "2GB", "JS61FW", "JN61FV  "};
  size_t i = 0;
  for (auto _ : state) {
    auto r = check_locator_text(texts[i]);
    benchmark::DoNotOptimize(r);
    if (++i == texts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_check_locator_text);

}  // namespace

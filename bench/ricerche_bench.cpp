// Speed of the searches on a full 30000-QSO log: one scan reads the log in
// blocks, checks ESC and writes the progress for every QSO, and the console
// presents the screen only as often as it likes.
#include <benchmark/benchmark.h>

#include <string>

#include "logbook/ricerche/searches.h"
#include "support/station.h"

namespace {

// Many squares, two dates, 144 and 14 MHz, some QSLs sent and received.
QsoRecord search_qso(int i) {
  const char loc[] = {static_cast<char>('A' + i % 18), static_cast<char>('A' + (i / 18) % 18),
                      static_cast<char>('0' + (i / 324) % 10), static_cast<char>('0' + (i / 3240) % 10), 'A', 'A'};
  return make_qso(i % 7 ? "01.06.93" : "02.07.94", "1200", i % 3 ? "144" : "14", "SSB",
                  "IK" + std::to_string(i) + "AB", "59", "59", std::string(loc, 6), "------------", i % 5 ? '-' : 'I',
                  i % 11 ? '-' : 'R', 1 + i % 300);
}

const GeneratedLog& search_log() {
  static const GeneratedLog log("BENCH", kMaxQsos, search_qso, true);
  return log;
}

struct Screen : TestStation {
  Screen() { use_log(search_log()); }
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

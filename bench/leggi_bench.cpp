// Speed of the log reader on a full 30000-QSO log: opening it and paging
// through it with PgDn, End and Home. Every page reads only the twenty
// records it shows.
#include <benchmark/benchmark.h>

#include <string>

#include "logbook/leggi/log_reader.h"
#include "support/station.h"

namespace {

QsoRecord reader_qso(int i) {
  return make_qso("01.06.93", "1200", "14", "SSB", "IK" + std::to_string(i) + "AB", "59", "59", "JN45AA",
                  "------------", '-', '-', 1 + i % 300);
}

const GeneratedLog& reader_log() {
  static const GeneratedLog log("BENCH", kMaxQsos, reader_qso, true);
  return log;
}

struct Reader : TestStation {
  Reader() { use_log(reader_log()); }
};

// Opening the reader and leaving it: one page.
void BM_ReaderOpen30000(benchmark::State& state) {
  Reader r;
  for (auto _ : state) {
    r.console.press(key::kEsc);
    log_reader(r.st);
  }
}
BENCHMARK(BM_ReaderOpen30000)->Unit(benchmark::kMicrosecond);

// Opening the reader and paging: PgDn pages, then End and Home, QRB shown.
void BM_ReaderPaging30000(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  Reader r;
  for (auto _ : state) {
    r.console.press('Q');
    for (int i = 0; i < pages; ++i) r.console.press(key::kPgDn);
    r.console.press(key::kEnd).press(key::kHome).press(key::kEsc);
    log_reader(r.st);
  }
  state.SetItemsProcessed(state.iterations() * (pages + 4));
  state.counters["pages_per_run"] = pages + 4;
}
BENCHMARK(BM_ReaderPaging30000)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

// Speed of the log sort on a full 30000-QSO log: one read, the Shell sort of
// the keys in memory, one write through the temporary file and its rename.
// The log is put back in its unsorted order before each run (not timed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "logbook/utility/maintenance.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A station directory for the sorted log, removed at exit.
TempDir& station() {
  static TempDir dir;
  return dir;
}

// 30000 QSOs a few minutes apart over ten years; `shuffled` mixes them all,
// otherwise one QSO in a hundred is out of place (a log with late entries).
std::string log_image(bool shuffled) {
  std::vector<int> order(kMaxQsos);
  for (int i = 0; i < kMaxQsos; ++i) order[static_cast<size_t>(i)] = i;
  std::mt19937 rng(1993);
  if (shuffled) {
    std::shuffle(order.begin(), order.end(), rng);
  } else {
    for (int i = 0; i + 100 <= kMaxQsos; i += 100) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(i + 57)]);
  }
  std::string image;
  image.reserve(static_cast<size_t>(kMaxQsos) * kQsoRecordSize);
  for (int i : order) {
    const int minutes = i * 173;  // about ten years in all
    const int day = minutes / 1440, in_day = minutes % 1440;
    QsoRecord r;
    fixed::set(r.qso_date, two(1 + day % 28) + "." + two(1 + day / 28 % 12) + "." + two((90 + day / 336) % 100));
    fixed::set(r.utc_time, two(in_day / 60) + two(in_day % 60));
    fixed::set(r.band_code, "14");
    fixed::set(r.mode_code, "SSB");
    fixed::set(r.callsign, "IK" + std::to_string(i) + "AB");
    r.country_no = 1;
    auto b = r.to_bytes();
    image.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return image;
}

void sort_full_log(benchmark::State& state, bool shuffled) {
  const std::string image = log_image(shuffled);
  const fs::path log = station().path() / "BENCH.log";
  for (auto _ : state) {
    state.PauseTiming();
    (void)write_file_atomic(log, image);
    state.ResumeTiming();
    if (IoError e = sort_log_file(station().path(), "BENCH")) state.SkipWithError(e->c_str());
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}

void BM_SortShuffledLog(benchmark::State& state) { sort_full_log(state, true); }
void BM_SortNearlySortedLog(benchmark::State& state) { sort_full_log(state, false); }

}  // namespace

BENCHMARK(BM_SortShuffledLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNearlySortedLog)->Unit(benchmark::kMillisecond);

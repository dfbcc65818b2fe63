// Speed of the tables and of the .dx build: loading the tables generated
// from the real cty.dat, the callsign lookup, and building the .dx file of a
// full 30000-QSO log.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prefix_table.h"
#include "support/station.h"
#include "tools/lib/table_builder.h"

namespace fs = std::filesystem;

namespace {

// The tables built from cty.dat in a directory kept for the whole run.
struct TablesDir {
  TempDir tmp;
  // Must stay declared after tmp: members are initialised in declaration order, and the build
  // writes into tmp's directory. When cty.dat does not exist, && stops before the build and tables
  // stays false.
  bool tables = fs::exists(default_cty_path()) &&
                build_country_files(default_cty_path(), tmp.path(), std::nullopt, {}).ok();
  const fs::path& path() const { return tmp.path(); }
};

// Built on the first call and then shared, so both table benchmarks use one build, made before
// their timed loops start.
TablesDir& bench_dir() {
  static TablesDir d;
  return d;
}

const std::vector<std::string>& callsigns() {
  static const std::vector<std::string> calls = {
      "I2XYZ", "IS0ABC", "IT9ABC", "K1ABC", "KH6ABC", "VP2EAA", "F/I2XYZ", "I2XYZ/P", "JA1ABC",
      "VK2ABC", "G3ABC", "GM3ABC", "DL1ABC", "UA3ABC", "UA0ABC", "VE3ABC", "ZS6ABC", "PY2ABC",
      "4X1AB", "3D2CR", "9A2AA", "OH2BH", "W1AW", "LU1ABC", "ZL2ABC", "EA8AAA", "CT3AB", "SV9ABC",
      "YB0ABC", "XX9XX"};
  return calls;
}

void BM_LoadPrefixTables(benchmark::State& state) {
  if (!bench_dir().tables) return state.SkipWithError("cty.dat not available");
  int prefixes = 0;
  for (auto _ : state) {
    // The load object lives for one pass only, so its destruction is timed along with the loading.
    PrefixTablesLoad load = load_prefix_tables(bench_dir().path());
    prefixes = load.prefixes.size();
    benchmark::DoNotOptimize(load);
  }
  state.counters["prefixes"] = prefixes;
}
BENCHMARK(BM_LoadPrefixTables)->Unit(benchmark::kMillisecond);

void BM_FindCountry(benchmark::State& state) {
  if (!bench_dir().tables) return state.SkipWithError("cty.dat not available");
  const PrefixTablesLoad load = load_prefix_tables(bench_dir().path());
  state.counters["overflow_used"] = load.prefixes.overflow_used();
  for (auto _ : state)
    for (const auto& call : callsigns()) benchmark::DoNotOptimize(find_country(load.prefixes, call, "01.06.23", -1));
  // One pass looks up all 30 sample calls, so items are single lookups, not passes.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(callsigns().size()));
}
BENCHMARK(BM_FindCountry);

// Five bands, four modes, every QSL state, 340 countries.
QsoRecord dx_qso(int i) {
  // Codes are blank-padded to three characters. As 340 is a multiple of both 5 and 4, a country
  // keeps the same band and mode throughout: country 1 is always 14 and SSB. The QSL marks, with
  // periods 3 and 7, do vary within a country.
  static const char* const kBands[] = {"14 ", "21 ", "144", "7  ", "70 "};
  static const char* const kModes[] = {"SSB", "CW ", "RTY", "FM "};
  return make_qso("01.06.93", "1200", kBands[i % 5], kModes[i % 4], "I2XYZ", "59", "59", "------", "------------",
                  "-IS"[i % 3], i % 7 == 0 ? 'R' : '-', i % 340 + 1);
}

// The static log is generated once, however often the library reruns this function to settle its
// iteration count. Each pass builds the .dx file again in the same directory, and a failed build
// ends the benchmark with its error text.
void BM_CreateDxFile30000(benchmark::State& state) {
  static const GeneratedLog log("BENCH", kMaxQsos, dx_qso);
  for (auto _ : state) {
    DxResult r = create_dx_file(log.dir(), log.name, [](int) { return true; });
    if (!r.ok) return state.SkipWithError(r.error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_CreateDxFile30000)->Unit(benchmark::kMillisecond);

}  // namespace

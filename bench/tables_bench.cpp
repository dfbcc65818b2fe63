// Speed of the tables and of the .dx build: loading the tables generated
// from the real cty.dat, the callsign lookup, and building the .dx file of a
// full 30000-QSO log.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "tools/lib/table_builder.h"

namespace fs = std::filesystem;

namespace {

// A temporary station directory for the whole run, removed at exit.
struct BenchDir {
  fs::path path;
  bool tables = false;
  BenchDir() {
    std::string tmpl = (fs::temp_directory_path() / "rivbench_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
    tables = fs::exists(default_cty_path()) &&
             build_country_files(default_cty_path(), path, std::nullopt, {}).ok();
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

BenchDir& bench_dir() {
  static BenchDir d;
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
    PrefixTablesLoad load = load_prefix_tables(bench_dir().path);
    prefixes = load.prefixes.size();
    benchmark::DoNotOptimize(load);
  }
  state.counters["prefixes"] = prefixes;
}
BENCHMARK(BM_LoadPrefixTables)->Unit(benchmark::kMillisecond);

void BM_FindCountry(benchmark::State& state) {
  if (!bench_dir().tables) return state.SkipWithError("cty.dat not available");
  const PrefixTablesLoad load = load_prefix_tables(bench_dir().path);
  state.counters["overflow_used"] = load.prefixes.overflow_used();
  for (auto _ : state)
    for (const auto& call : callsigns()) benchmark::DoNotOptimize(find_country(load.prefixes, call, "01.06.23", -1));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(callsigns().size()));
}
BENCHMARK(BM_FindCountry);

void BM_CreateDxFile30000(benchmark::State& state) {
  const fs::path dir = bench_dir().path;
  if (!fs::exists(dir / "BENCH.log")) {
    std::string image;
    const char* bands[] = {"14 ", "21 ", "144", "7  ", "70 "};
    const char* modes[] = {"SSB", "CW ", "RTY", "FM "};
    for (int i = 0; i < kMaxQsos; ++i) {
      QsoRecord r;
      fixed::set(r.qso_date, "01.06.93");
      fixed::set(r.utc_time, "1200");
      fixed::set(r.band_code, bands[i % 5]);
      fixed::set(r.mode_code, modes[i % 4]);
      fixed::set(r.callsign, "I2XYZ");
      fixed::set(r.rst_sent, "59");
      fixed::set(r.rst_rcvd, "59");
      r.qsl_sent = "-IS"[i % 3];
      r.qsl_rcvd = i % 7 == 0 ? 'R' : '-';
      r.country_no = static_cast<int16_t>(i % 340 + 1);
      slot_for_band_mode(r);
      auto b = r.to_bytes();
      image.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    write_file_atomic(dir / "BENCH.log", image);
  }
  for (auto _ : state) {
    DxResult r = create_dx_file(dir, "BENCH", [](int) { return true; });
    if (!r.ok) return state.SkipWithError(r.error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_CreateDxFile30000)->Unit(benchmark::kMillisecond);

}  // namespace

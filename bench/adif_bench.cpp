// ADIF export and import of a full 30000-QSO log, each beside a raw read of
// the same log file (all its records read and decoded in one go). The
// counter ratio_to_raw_read is the time of one export or import over the
// time of that raw read, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "exchange/adif.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kModes[] = {"SSB", "CW", "FT8", "FT4", "RTY", "PSK"};
const char* const kBands[] = {"14", "7", "21", "28", "144", "3.5"};

QsoRecord bench_qso(int i) {
  const std::string day = std::to_string(10 + i % 18), month = std::to_string(10 + i % 3);
  const std::string time = std::to_string(10 + i % 14) + std::to_string(10 + i % 50);
  QsoRecord q = make_qso(day + "." + month + ".2" + std::to_string(i % 10), time, kBands[i % 6], kModes[(i / 6) % 6],
                         (i % 2 ? "DL" : "I") + std::to_string(i % 10) + "A" + std::to_string(i % 997), "59", "-12",
                         i % 3 ? "JN45AB" : "------", i % 4 ? "NOTE " + std::to_string(i % 100) : "------------",
                         "-I"[i % 2], "-R"[i % 3 == 0]);
  q.country_no = static_cast<int16_t>(1 + i % 2);
  return q;
}

const GeneratedLog& bench_log() {
  static const GeneratedLog log("BENCH", kMaxQsos, bench_qso, true);
  return log;
}

struct Tables {
  PrefixTable prefixes;
  CountryTable countries;
  exchange::DxccMap dxcc{{{1, 248, "Italy"}, {2, 230, "Fed. Rep. of Germany"}}};
  Tables() {
    prefixes.add(prefix_entry("I", 1));
    prefixes.add(prefix_entry("DL", 2));
    countries.assign({country_entry("I", 1, "ITALIA"), country_entry("DL", 2, "GERMANIA")});
  }
};

// Seconds of one raw read of the log: every record read and decoded.
double raw_read_seconds(const LogFile& log) {
  constexpr int kRuns = 20;
  const auto start = Clock::now();
  for (int k = 0; k < kRuns; ++k) {
    std::vector<QsoRecord> all = log.read_range(1, kMaxQsos);
    benchmark::DoNotOptimize(all.data());
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / kRuns;
}

std::string export_bytes(const LogFile& log, const Tables& t) {
  const std::vector<QsoRecord> qsos = log.read_range(1, kMaxQsos);
  ConfigRecord c;
  fixed::set(c.own_call, "IK0ABC");
  fixed::set(c.own_locator, "JN61FV");
  return exchange::write_adif(qsos, exchange::export_context(c, &t.countries, &t.dxcc, 1766400000)).bytes;
}

// Export: the log read, every QSO written as ADIF, the file written
// atomically (flushed to disk).
void BM_AdifExport30000(benchmark::State& state) {
  const LogFile log(bench_log().dir(), bench_log().name);
  const Tables t;
  TempDir out;
  const double raw = raw_read_seconds(log);
  double total = 0, in_memory = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::string bytes = export_bytes(log, t);
    in_memory += std::chrono::duration<double>(Clock::now() - start).count();
    if (write_file_atomic(out.path() / "BENCH.adi", bytes)) state.SkipWithError("write failed");
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
  state.counters["raw_read_ms"] = raw * 1000;
  state.counters["ratio_to_raw_read"] = total / runs / raw;
  // The same without writing the file: reading, converting, formatting.
  state.counters["ratio_without_file_write"] = in_memory / runs / raw;
}
BENCHMARK(BM_AdifExport30000)->Unit(benchmark::kMillisecond);

// Import into an empty log: the .adi file read and parsed, every record
// converted (country lookup, slot), duplicates checked, the new log written
// atomically and its .dx built once.
void BM_AdifImport30000(benchmark::State& state) {
  const LogFile log(bench_log().dir(), bench_log().name);
  const Tables t;
  TempDir station;
  const std::filesystem::path adi = station.path() / "IN.adi";
  if (write_file_atomic(adi, export_bytes(log, t))) state.SkipWithError("write failed");
  const double raw = raw_read_seconds(log);
  double total = 0, in_memory = 0;
  for (auto _ : state) {
    remove_file(log_path(station.path(), "NUOVO"));
    remove_file(dx_path(station.path(), "NUOVO"));
    const auto start = Clock::now();
    const ReadResult text = read_file(adi);
    const exchange::AdiFile file = exchange::parse_adi(text.bytes);
    const exchange::LogSnapshot snap = exchange::read_log_snapshot(station.path(), "NUOVO");
    const exchange::ImportPlan plan = exchange::plan_import(file, snap.qsos, t.prefixes);
    in_memory += std::chrono::duration<double>(Clock::now() - start).count();
    if (plan.accepted.size() != static_cast<size_t>(kMaxQsos)) state.SkipWithError("not all imported");
    if (exchange::commit_import(station.path(), "NUOVO", snap, plan).error) state.SkipWithError("commit failed");
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
  state.counters["raw_read_ms"] = raw * 1000;
  state.counters["ratio_to_raw_read"] = total / runs / raw;
  // The same without writing the log and its .dx file.
  state.counters["ratio_without_file_write"] = in_memory / runs / raw;
}
BENCHMARK(BM_AdifImport30000)->Unit(benchmark::kMillisecond);

}  // namespace

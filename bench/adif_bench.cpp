// ADIF export and import of a full 30000-QSO log, each against a raw read of
// the same log file, timed in turn in every iteration so a shared, noisy
// machine slows both alike.
//
// The raw read (raw_read_ms) is what a scan of the log does before its own
// work: the log file opened, read whole in one buffered read through the
// file layer, and every one of its 30000 records decoded into a QsoRecord
// (LogFile::read_range), with warm caches (see raw_read_seconds). Counters, each the job's time over that read's:
//   ratio_to_raw_read         the whole job, the file written atomically and
//                             flushed to disk (fsync) as the program does;
//   ratio_without_flush       the same with the file written and renamed but
//                             the fsync skipped (the disk's share is the
//                             difference);
//   ratio_without_file_write  reading, converting and formatting only.
// adi_bytes_per_log_byte gives the size of the .adi text over the log's, and
// for the import adi_read_ratio the time of a bare read of the .adi file
// (no parsing) over the raw read of the log: the floor of any import.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "exchange/adif.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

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

// The file layer with fsync skipped: the writes and the rename as usual.
struct NoFlush : FileSystem {
  int fsync(int) override { return 0; }
};

// Seconds of one raw read of the log: the file read whole, every record
// decoded. Read twice and the second timed, so the read runs with warm
// caches and is not slowed by the job before it: the stricter baseline.
double raw_read_seconds(const LogFile& log) {
  double s = 0;
  for (int k = 0; k < 2; ++k) {
    const auto start = Clock::now();
    std::vector<QsoRecord> all = log.read_range(1, kMaxQsos);
    benchmark::DoNotOptimize(all.data());
    s = seconds_since(start);
  }
  return s;
}

std::string export_bytes(const LogFile& log, const Tables& t) {
  const std::vector<QsoRecord> qsos = log.read_range(1, kMaxQsos);
  ConfigRecord c;
  fixed::set(c.own_call, "IK0ABC");
  fixed::set(c.own_locator, "JN61FV");
  return exchange::write_adif(qsos, exchange::export_context(c, &t.countries, &t.dxcc, 1766400000)).bytes;
}

uint64_t log_bytes() { return static_cast<uint64_t>(kMaxQsos) * kQsoRecordSize; }

// The seconds of one job summed over the iterations, and the counters they
// give against the raw read.
struct JobTimes {
  double raw = 0, total = 0, unflushed = 0, in_memory = 0;

  // One iteration's job: run flushed (the iteration's time), then again with
  // fsync skipped. job(&in_memory) adds its time before the file writes and
  // returns its whole time; job(nullptr) just returns it.
  template <class Job>
  void time(benchmark::State& state, Job&& job) {
    const double s = job(&in_memory);
    total += s;
    state.SetIterationTime(s);
    NoFlush no_flush;
    ScopedFileSystem guard(&no_flush);
    unflushed += job(nullptr);
  }

  void report(benchmark::State& state, size_t adi_size) const {
    const double runs = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kMaxQsos);
    state.counters["raw_read_ms"] = raw / runs * 1000;
    state.counters["ratio_to_raw_read"] = total / raw;
    state.counters["ratio_without_flush"] = unflushed / raw;
    state.counters["ratio_without_file_write"] = in_memory / raw;
    state.counters["adi_bytes_per_log_byte"] = static_cast<double>(adi_size) / static_cast<double>(log_bytes());
  }
};

// Export: the log read, every QSO written as ADIF, the file written
// atomically (flushed to disk).
void BM_AdifExport30000(benchmark::State& state) {
  const LogFile log(bench_log().dir(), bench_log().name);
  const Tables t;
  TempDir out;
  JobTimes times;
  size_t adi_size = 0;
  auto export_once = [&](double* formatting) {
    const auto start = Clock::now();
    const std::string bytes = export_bytes(log, t);
    if (formatting) *formatting += seconds_since(start);
    adi_size = bytes.size();
    if (write_file_atomic(out.path() / "BENCH.adi", bytes)) state.SkipWithError("write failed");
    return seconds_since(start);
  };
  for (auto _ : state) {
    times.raw += raw_read_seconds(log);
    times.time(state, export_once);
  }
  times.report(state, adi_size);
}
BENCHMARK(BM_AdifExport30000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Import into an empty log: the .adi file read and parsed, every record
// converted (country lookup, slot), duplicates checked, the new log written
// atomically and its .dx built once.
void BM_AdifImport30000(benchmark::State& state) {
  const LogFile log(bench_log().dir(), bench_log().name);
  const Tables t;
  TempDir station;
  const std::filesystem::path adi = station.path() / "IN.adi";
  const std::string adi_text = export_bytes(log, t);
  if (write_file_atomic(adi, adi_text)) state.SkipWithError("write failed");
  JobTimes times;
  double adi_read = 0;
  auto import_once = [&](double* reading) {
    remove_file(log_path(station.path(), "NUOVO"));
    remove_file(dx_path(station.path(), "NUOVO"));
    const auto start = Clock::now();
    const ReadResult text = read_file(adi);
    const exchange::AdiFile file = exchange::parse_adi(text.bytes);
    const exchange::LogSnapshot snap = exchange::read_log_snapshot(station.path(), "NUOVO");
    const exchange::ImportPlan plan = exchange::plan_import(file, snap.qsos, t.prefixes);
    if (reading) *reading += seconds_since(start);
    if (plan.accepted.size() != static_cast<size_t>(kMaxQsos)) state.SkipWithError("not all imported");
    if (exchange::commit_import(station.path(), "NUOVO", snap, plan).error) state.SkipWithError("commit failed");
    return seconds_since(start);
  };
  for (auto _ : state) {
    times.raw += raw_read_seconds(log);
    const auto start = Clock::now();
    benchmark::DoNotOptimize(read_file(adi).bytes.data());
    adi_read += seconds_since(start);
    times.time(state, import_once);
  }
  // ratio_without_file_write: the same without writing the log and its .dx.
  times.report(state, adi_text.size());
  state.counters["adi_read_ratio"] = adi_read / times.raw;
}
BENCHMARK(BM_AdifImport30000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// A LoTW QSL report of 30000 confirmations against a 30000-QSO log, timed
// against the ADIF import of the same file into an empty log, in turn in
// every iteration so a shared, noisy machine slows both alike.
//
// Both jobs read the .adi file, parse it and plan against the log; the
// import then writes the new log atomically and builds its .dx, the confirm
// rewrites each of the 30000 QSOs (lock, check, write) and raises its .dx
// cells, with one flush at the end. Counters:
//   ratio_to_import       the whole confirm over the whole import;
//   plan_ratio            reading, parsing and matching over reading,
//                         parsing and converting (no file written).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "exchange/adif.h"
#include "exchange/adif_confirm.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const char* const kModes[] = {"SSB", "CW", "FT8", "RTY", "FT4", "PSK"};
const char* const kBands[] = {"14", "7", "21", "28", "3.5", "144"};

std::string two(int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); }

// 3000 callsigns of 10 QSOs each, each on a day of its own; 100 QSOs a day.
QsoRecord bench_qso(int i) {
  const int day = i / 100;
  const int minute_of_day = (i % 100) * 12;
  QsoRecord q = make_qso(two(1 + day % 28) + "." + two(1 + day / 28 % 12) + ".24",
                         two(minute_of_day / 60) + two(minute_of_day % 60), kBands[i % 6], kModes[i / 6 % 6],
                         (i % 2 ? "DL" : "IK") + std::to_string(i % 3000) + "X", "59", "59", "------", "------------",
                         '-', i % 7 == 0 ? 'R' : '-', 1 + i % 2);
  return q;
}

const GeneratedLog& bench_log() {
  static const GeneratedLog log("BENCH", kMaxQsos, bench_qso, true);
  return log;
}

// LoTW's layout: one field a line, comments after values, each QSO three
// minutes and some seconds after the logged time.
std::string lotw_report(const std::vector<QsoRecord>& log) {
  std::string s =
      "ARRL Logbook of the World Status Report\nGenerated at 2024-12-01 04:17:35\nfor ik0xyz\n"
      "Query:\n    QSL ONLY: YES\n\n<PROGRAMID:4>LoTW\n<APP_LoTW_NUMREC:5>30000\n\n<eoh>\n";
  auto field = [&](const char* name, std::string_view value, const char* comment = nullptr) {
    s += "<" + std::string(name) + ":" + std::to_string(value.size()) + ">";
    s += value;
    if (comment) s += std::string(" // ") + comment;
    s += "\n";
  };
  for (const QsoRecord& q : log) {
    const exchange::AdifDateTime when = exchange::adif_date_time(fixed::raw(q.qso_date), fixed::raw(q.utc_time));
    const int minutes = std::stoi(when.time.substr(0, 2)) * 60 + std::stoi(when.time.substr(2, 2)) + 3;
    const std::string mode = fixed::rtrim(fixed::raw(q.mode_code));
    const exchange::AdifMode m = exchange::adif_mode(fixed::raw(q.mode_code));
    std::string band = exchange::adif_band(fixed::raw(q.band_code));
    for (char& c : band) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    field("APP_LoTW_OWNCALL", "IK0XYZ");
    field("CALL", fixed::rtrim(fixed::raw(q.callsign)));
    field("BAND", band);
    field("MODE", m.mode);
    if (!m.submode.empty()) field("SUBMODE", m.submode);
    field("APP_LoTW_MODEGROUP", mode == "CW" ? "CW" : mode == "SSB" ? "PHONE" : "DATA");
    field("QSO_DATE", when.date, "QSO Date");
    field("TIME_ON", two(minutes / 60) + two(minutes % 60) + "17", "QSO Start Time");
    field("QSL_RCVD", "Y");
    field("QSLRDATE", "20241130", "QSL Received Date");
    s += "<eor>\n\n";
  }
  return s + "<APP_LoTW_EOF>\n";
}

void BM_Confirm30000AgainstImport(benchmark::State& state) {
  const LogFile generated(bench_log().dir(), bench_log().name);
  const std::vector<QsoRecord> qsos = generated.read_range(1, kMaxQsos);
  const std::string log_bytes = read_file(generated.path()).bytes;
  PrefixTable prefixes;
  prefixes.add(prefix_entry("IK", 1));
  prefixes.add(prefix_entry("DL", 2));
  TempDir station;
  const std::filesystem::path adi = station.path() / "lotwreport.adi";
  if (write_file_atomic(adi, lotw_report(qsos))) state.SkipWithError("write failed");

  double import_total = 0, import_plan = 0, confirm_total = 0, confirm_plan = 0;
  size_t confirmed = 0;
  for (auto _ : state) {
    // The import of the report into an empty log.
    remove_file(log_path(station.path(), "NUOVO"));
    remove_file(dx_path(station.path(), "NUOVO"));
    auto start = Clock::now();
    {
      const ReadResult text = read_file(adi);  // the records point into it
      const exchange::AdiFile file = exchange::parse_adi(text.bytes);
      const exchange::LogSnapshot snap = exchange::read_log_snapshot(station.path(), "NUOVO");
      const exchange::ImportPlan plan = exchange::plan_import(file, snap.qsos, prefixes);
      import_plan += seconds_since(start);
      if (plan.accepted.size() != static_cast<size_t>(kMaxQsos)) state.SkipWithError("not all imported");
      if (exchange::commit_import(station.path(), "NUOVO", snap, plan).error) state.SkipWithError("import failed");
    }
    import_total += seconds_since(start);

    // The confirm of the same report against the unconfirmed log.
    if (write_file_atomic(log_path(station.path(), "PROVA"), log_bytes) || !create_dx_file(station.path(), "PROVA").ok)
      state.SkipWithError("log not written");
    start = Clock::now();
    {
      const ReadResult text = read_file(adi);  // the records point into it
      const exchange::AdiFile file = exchange::parse_adi(text.bytes);
      const exchange::LogSnapshot snap = exchange::read_log_snapshot(station.path(), "PROVA");
      const exchange::ConfirmPlan plan = exchange::plan_confirm(file, snap.qsos);
      confirm_plan += seconds_since(start);
      if (plan.unmatched.size() != 0 || plan.updates.size() + static_cast<size_t>(plan.already_confirmed) !=
                                           static_cast<size_t>(kMaxQsos))
        state.SkipWithError("not all matched");
      const exchange::ConfirmCommit c = exchange::commit_confirm(station.path(), "PROVA", plan);
      if (c.error || !c.write_error.empty()) state.SkipWithError("confirm failed");
      confirmed = static_cast<size_t>(c.written);
    }
    const double s = seconds_since(start);
    confirm_total += s;
    state.SetIterationTime(s);
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
  const double runs = static_cast<double>(state.iterations());
  state.counters["import_ms"] = import_total / runs * 1000;
  state.counters["ratio_to_import"] = confirm_total / import_total;
  state.counters["plan_ratio"] = confirm_plan / import_plan;
  state.counters["rewritten"] = static_cast<double>(confirmed);
}
BENCHMARK(BM_Confirm30000AgainstImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

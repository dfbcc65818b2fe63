// Full-log jobs against the speed of the disk. One realistic 30000-QSO log
// (MASTER.SCP callsigns, countries from the tables built from cty.dat, a
// mix of HF and VHF bands with locators) is scanned by each job, and every
// iteration also reads the same file with a bare buffered read. The
// counter "ratio" is the job's time over the read's time in the same run,
// so a shared, noisy machine slows both alike.
//
// Targets: DXCC standing and callsign search within 2x the read, contest
// preparation and DEROV's table load within 3x; find_country at least 15 M
// lookups/s; compute_qrb at most 0.5x GeographicLib's WGS84 inverse on the
// same pairs.
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "deduz/deduz.h"
#include "logbook/diplomi/country_awards.h"
#include "logbook/ricerche/searches.h"
#include "logbook/scrivi/contest.h"
#include "support/station.h"
#include "tools/lib/table_builder.h"

namespace fs = std::filesystem;

namespace {

using BenchClock = std::chrono::steady_clock;

double seconds_since(BenchClock::time_point t0) {
  return std::chrono::duration<double>(BenchClock::now() - t0).count();
}

const fs::path kMasterScp = "/usr/share/hamradio-files/MASTER.SCP";

const std::vector<std::string>& master_calls() {
  static const std::vector<std::string> calls = [] {
    std::vector<std::string> out;
    std::ifstream in(kMasterScp);
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty() || line[0] == '#' || line.size() > 10) continue;
      out.push_back(line);
    }
    return out;
  }();
  return calls;
}

// The tables built from cty.dat, loaded once.
struct Tables {
  TempDir tmp;
  bool ok = fs::exists(default_cty_path()) &&
            build_country_files(default_cty_path(), tmp.path(), std::nullopt, {}).ok();
  PrefixTablesLoad load = load_prefix_tables(tmp.path());
};

const Tables& tables() {
  static const Tables t;
  return t;
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A station worked again and again: its callsign and, on VHF and up, its
// locator.
struct Station {
  std::string call;
  std::string locator;
};

// Stations with known countries only (the award scans stop at an unknown
// prefix): 8000 for HF, 1500 for VHF and UHF, MASTER.SCP calls in order.
const std::vector<Station>& stations() {
  static const std::vector<Station> all = [] {
    std::vector<Station> out;
    std::mt19937 rng(1993);
    const auto& calls = master_calls();
    for (size_t i = 0; out.size() < 9500 && i < calls.size() * 2 + 9500; ++i) {
      const std::string call = calls.empty() ? "I" + std::to_string(i) + "AB" : calls[(i * 7919) % calls.size()];
      if (tables().ok && find_country(tables().load.prefixes, call, "01.01.10", -1) <= 0) continue;
      // Locators of Europe and the Mediterranean, a fifth given as squares.
      std::string loc = {static_cast<char>('I' + rng() % 4), static_cast<char>('L' + rng() % 5),
                         static_cast<char>('0' + rng() % 10), static_cast<char>('0' + rng() % 10),
                         static_cast<char>('A' + rng() % 24), static_cast<char>('A' + rng() % 24)};
      if (rng() % 5 == 0) loc = loc.substr(0, 4) + "  ";
      out.push_back({call, loc});
    }
    return out;
  }();
  return all;
}

// A station's log of about twenty years: HF most of the time, VHF and UHF
// with locators; regulars worked often and many stations once; a few
// beacons and QSOs without a report, QSLs sent and received in every state.
QsoRecord realistic_qso(int i) {
  static std::mt19937 rng(2026);
  const int day = i * 7300 / kMaxQsos;
  const std::string date = two(1 + day % 28) + "." + two(1 + day / 28 % 12) + "." + two((90 + day / 365) % 100);
  static const char* const kBands[] = {"14", "21", "7", "3.5", "28", "144", "144", "432", "50", "10", "18", "144"};
  const std::string band = kBands[rng() % 12];
  static const char* const kModes[] = {"SSB", "SSB", "CW", "CW", "RTY", "FM"};
  const std::string mode = kModes[rng() % 6];
  const bool vhf = band == "144" || band == "432" || band == "50";
  // Skewed towards the first stations of each pool.
  const auto& pool = stations();
  const size_t first = vhf ? 8000 : 0, size = vhf ? pool.size() - 8000 : 8000;
  const size_t pick = static_cast<size_t>(rng() % size) * static_cast<size_t>(rng() % size) / size;
  const Station& stn = pool[std::min(first + pick, pool.size() - 1)];
  const std::string loc = vhf ? stn.locator : "------";
  const std::string rst = mode == "CW" || mode == "RTY" ? "599" : "59";
  const std::string rst_r = rng() % 50 == 0 ? "------" : rst;
  const std::string call = vhf && rng() % 200 == 0 ? stn.call.substr(0, 7) + "/B" : stn.call;
  const char qsl_s = "--IS"[rng() % 4];
  const char qsl_r = rng() % 3 == 0 ? 'R' : '-';
  const std::string notes = rng() % 4 == 0 ? "QSL VIA BURO" : "------------";
  QsoRecord q = make_qso(date, two(rng() % 24) + two(rng() % 60), band, mode, call, rst, rst_r, loc, notes, qsl_s,
                         qsl_r, 1);
  q.country_no = static_cast<int16_t>(tables().ok ? find_country(tables().load.prefixes, call, date, -1) : 1 + i % 300);
  if (q.country_no < 1) q.country_no = 1;  // a beacon's shortened call may fall outside the table
  return q;
}

const GeneratedLog& realistic_log() {
  static const GeneratedLog log("BENCH", kMaxQsos, realistic_qso, true);
  return log;
}

fs::path log_path() { return realistic_log().dir() / (realistic_log().name + ".log"); }

// The baseline: the file read record by record through a buffered stream,
// one byte of every record touched.
unsigned raw_read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char record[kQsoRecordSize];
  unsigned sum = 0;
  while (in.read(record, kQsoRecordSize)) sum += static_cast<unsigned char>(record[0]);
  return sum;
}

// Times job and the raw read of the log in turn, the job's time as the
// iteration time (manual timing), and sets the counters.
template <class Job>
void against_read(benchmark::State& state, Job job) {
  const fs::path path = log_path();
  double read_s = 0, job_s = 0;
  for (auto _ : state) {
    auto t0 = BenchClock::now();
    benchmark::DoNotOptimize(raw_read(path));
    read_s += seconds_since(t0);
    auto t1 = BenchClock::now();
    job();
    const double s = seconds_since(t1);
    job_s += s;
    state.SetIterationTime(s);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ratio"] = job_s / read_s;
  state.counters["read_ms"] = read_s * 1000 / n;
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}

// A station on the realistic log with the tables of cty.dat.
struct Screen : TestStation {
  Screen() {
    use_log(realistic_log());
    st.prefixes = tables().load.prefixes;
    st.countries = tables().load.countries;
  }
};

void BM_RawRead(benchmark::State& state) {
  const fs::path path = log_path();
  for (auto _ : state) benchmark::DoNotOptimize(raw_read(path));
  state.SetBytesProcessed(state.iterations() * kMaxQsos * kQsoRecordSize);
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// Every MASTER.SCP callsign through the lookup.
void BM_FindCountryMasterScp(benchmark::State& state) {
  if (!tables().ok) return state.SkipWithError("cty.dat not available");
  if (master_calls().empty()) return state.SkipWithError("MASTER.SCP not available");
  const PrefixTable& table = tables().load.prefixes;
  const auto& calls = master_calls();
  for (auto _ : state)
    for (const auto& call : calls) benchmark::DoNotOptimize(find_country(table, call, "01.06.23", -1));
  state.counters["calls"] = static_cast<double>(calls.size());
  state.counters["lookups_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * calls.size()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindCountryMasterScp)->Unit(benchmark::kMillisecond);

// DXCC, all bands and modes: the scan, the sort and the first page.
void BM_DxccStandingVsRead(benchmark::State& state) {
  Screen s;
  against_read(state, [&] {
    s.console.press('D').type("M").press(key::kEnter).then([] {}).press(key::kEsc);
    country_award_screen(s.st);
  });
  if (s.row(19).find("Paesi collegati") == std::string::npos) state.SkipWithError(s.screen().dump().c_str());
}
BENCHMARK(BM_DxccStandingVsRead)->UseManualTime()->Unit(benchmark::kMillisecond);

// A callsign anywhere in the field.
void BM_CallsignSearchVsRead(benchmark::State& state) {
  Screen s;
  against_read(state, [&] {
    s.console.type("NK6\rN").then([] {}).press(key::kEsc);
    searches(s.st);
  });
}
BENCHMARK(BM_CallsignSearchVsRead)->UseManualTime()->Unit(benchmark::kMillisecond);

// The contest preparation with the duplicate check and the distances.
void BM_ContestPreparationVsRead(benchmark::State& state) {
  Screen s;
  s.st.config.opt_dupe_check = to_flag(true);
  s.st.config.opt_compute_qrb = to_flag(true);
  ContestTally tally;
  against_read(state, [&] { benchmark::DoNotOptimize(prepare_contest(s.st, tally)); });
  state.counters["squares"] = static_cast<double>(tally.squares.size());
  state.counters["total_km"] = static_cast<double>(tally.total_qrb);
}
BENCHMARK(BM_ContestPreparationVsRead)->UseManualTime()->Unit(benchmark::kMillisecond);

// DEROV's Frequenza command for 144 MHz on the same log.
struct MapStation {
  std::unique_ptr<Font8x16> font = Font8x16::blocks();
  HeadlessMapDevice device;
  MapScreen screen{font.get(), &device};
  FakeLauncher launcher;
  DeduzState st;
  MapStation() {
    st.dir = realistic_log().dir();
    st.screen = &screen;
    st.launcher = &launcher;
    device.grid = &screen.text;
    fixed::set(st.config.own_call, "I0ABC");
    fixed::set(st.config.own_locator, "JN61FV");
    fixed::set(st.config.current_file, realistic_log().name);
    st.own_call = "I0ABC";
    st.log_name = realistic_log().name;
  }
};

void BM_DerovLoad144VsRead(benchmark::State& state) {
  MapStation m;
  against_read(state, [&] {
    m.device.type("144\r");
    load_worked_tables(m.st);
  });
  state.counters["squares"] = static_cast<double>(m.st.tables.squares.entries.size());
}
BENCHMARK(BM_DerovLoad144VsRead)->UseManualTime()->Unit(benchmark::kMillisecond);

// 4096 pairs of locators anywhere on the globe: compute_qrb from the home
// position of the first against GeographicLib's inverse on the same centres.
struct QrbPair {
  HomePosition home;
  std::string home_loc, loc;
  double lat1, lon1, lat2, lon2;  // degrees
};

const std::vector<QrbPair>& qrb_pairs() {
  static const std::vector<QrbPair> pairs = [] {
    std::mt19937 rng(4096);
    auto locator = [&] {
      return std::string{static_cast<char>('A' + rng() % 18), static_cast<char>('A' + rng() % 18),
                         static_cast<char>('0' + rng() % 10), static_cast<char>('0' + rng() % 10),
                         static_cast<char>('A' + rng() % 24), static_cast<char>('A' + rng() % 24)};
    };
    constexpr double kDeg = 57.29577951308232;
    std::vector<QrbPair> out;
    for (int i = 0; i < 4096; ++i) {
      QrbPair p;
      p.home_loc = locator();
      p.loc = i % 4 == 0 ? locator().substr(0, 4) + "  " : locator();
      p.home = set_home_position(p.home_loc);
      const HomePosition target = set_home_position(p.loc);
      p.lat1 = p.home.home_lat * kDeg, p.lon1 = p.home.home_lon * kDeg;
      p.lat2 = target.home_lat * kDeg, p.lon2 = target.home_lon * kDeg;
      out.push_back(p);
    }
    return out;
  }();
  return pairs;
}

void BM_ComputeQrbVsGeographicLib(benchmark::State& state) {
  const auto& pairs = qrb_pairs();
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  double ours_s = 0, theirs_s = 0;
  for (auto _ : state) {
    auto t0 = BenchClock::now();
    long km = 0;
    for (const QrbPair& p : pairs) km += compute_qrb(p.home, p.home_loc, p.loc, 0, 0).qrb_km;
    benchmark::DoNotOptimize(km);
    const double s = seconds_since(t0);
    ours_s += s;
    state.SetIterationTime(s);
    auto t1 = BenchClock::now();
    double m = 0;
    for (const QrbPair& p : pairs) {
      double s12, azi1, azi2;
      wgs84.Inverse(p.lat1, p.lon1, p.lat2, p.lon2, s12, azi1, azi2);
      m += s12 + azi1;
    }
    benchmark::DoNotOptimize(m);
    theirs_s += seconds_since(t1);
  }
  state.counters["ratio"] = ours_s / theirs_s;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}
BENCHMARK(BM_ComputeQrbVsGeographicLib)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace


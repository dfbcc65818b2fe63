// Speed of the callsign aids of QSO entry: loading the full MASTER.SCP into
// its index, the query of 2-, 3- and 4-character fragments (a mix of
// common ones, and the 2-character fragment with the most calls), and the
// first read of a 30000-QSO log into the station history.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/call_index.h"
#include "common/log_file.h"
#include "common/scp_file.h"
#include "logbook/scrivi/call_aids.h"
#include "support/station.h"

namespace {

const ScpFile& scp() {
  static const ScpFile f = read_scp_file(kDebianScpPath);
  return f;
}

const CallIndex& scp_index() {
  static const CallIndex ix(scp().calls);
  return ix;
}

bool have_scp(benchmark::State& state) {
  if (scp().state == ScpFile::State::kLoaded) return true;
  state.SkipWithError("MASTER.SCP of hamradio-files not installed");
  return false;
}

void BM_ScpLoad(benchmark::State& state) {
  if (!have_scp(state)) return;
  size_t calls = 0;
  for (auto _ : state) {
    ScpFile f = read_scp_file(kDebianScpPath);
    CallIndex ix(std::move(f.calls));
    calls = ix.size();
    benchmark::DoNotOptimize(calls);
  }
  state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_ScpLoad)->Unit(benchmark::kMillisecond);

void query(benchmark::State& state, const std::vector<std::string>& fragments) {
  if (!have_scp(state)) return;
  const CallIndex& ix = scp_index();
  size_t k = 0, found = 0, queries = 0;
  for (auto _ : state) {
    auto ids = ix.containing(fragments[k]);
    found += ids.size();
    ++queries;
    benchmark::DoNotOptimize(ids.data());
    k = (k + 1) % fragments.size();
  }
  state.counters["matches"] = static_cast<double>(found) / static_cast<double>(queries ? queries : 1);
}

void BM_ScpQuery2(benchmark::State& state) { query(state, {"DL", "K1", "1A", "/P", "JA", "W3", "OK", "ZZ"}); }
void BM_ScpQuery3(benchmark::State& state) { query(state, {"DL1", "K1A", "W1A", "/QR", "JA1", "1AB", "OK2", "XYZ"}); }
void BM_ScpQuery4(benchmark::State& state) {
  query(state, {"DL1A", "K1AB", "W1AW", "JA1X", "N2IC", "5ABC", "OK2Z", "QQQQ"});
}
BENCHMARK(BM_ScpQuery2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScpQuery3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScpQuery4)->Unit(benchmark::kMicrosecond);

// The worst 2-character fragment: the one held by the most calls.
void BM_ScpQuery2Worst(benchmark::State& state) {
  if (!have_scp(state)) return;
  const std::string signs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";
  std::string worst;
  size_t most = 0;
  for (char a : signs)
    for (char b : signs) {
      const std::string f{a, b};
      const size_t n = scp_index().containing(f).size();
      if (n > most) most = n, worst = f;
    }
  state.SetLabel(worst);
  query(state, {worst});
}
BENCHMARK(BM_ScpQuery2Worst)->Unit(benchmark::kMicrosecond);

QsoRecord history_qso(int k) {
  return make_qso("22.12.26", "1200", "14", "SSB", "I" + std::to_string(k % 12000) + "A", "59", "59", "JN45AA");
}

// The first callsign of an entry session reads the whole log into the history.
void BM_LogHistoryFirstRead(benchmark::State& state) {
  static const GeneratedLog log("STORIA", kMaxQsos, history_qso);
  TestStation s;
  s.use_log(log);
  for (auto _ : state) {
    CallAids aids(s.st);
    benchmark::DoNotOptimize(aids.last_qso("I1A"));
  }
}
BENCHMARK(BM_LogHistoryFirstRead)->Unit(benchmark::kMillisecond);

}  // namespace

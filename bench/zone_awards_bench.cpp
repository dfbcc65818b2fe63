// Speed of the zone awards against the DXCC standing on the same 30000-QSO
// log of real callsigns (MASTER.SCP) with the tables built from the real
// cty.dat: the DXCC scan reads each QSO's stored country, the zone scans
// look each callsign up again (find_country and its zone record). The zone
// scans are to stay within twice the DXCC scan.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/zone_table.h"
#include "logbook/diplomi/country_awards.h"
#include "logbook/diplomi/zone_awards.h"
#include "support/station.h"
#include "tools/lib/table_builder.h"

namespace {

// The tables of the real cty.dat, built once.
const TempDir& table_dir() {
  static const TempDir dir;
  static const bool built = build_country_files(default_cty_path(), dir.path(), std::nullopt, {}).ok();
  (void)built;
  return dir;
}

const PrefixTablesLoad& tables() {
  static const PrefixTablesLoad t = load_prefix_tables(table_dir().path());
  return t;
}

std::vector<std::string> real_calls() {
  std::vector<std::string> calls;
  std::ifstream scp(default_cty_path().parent_path() / "MASTER.SCP");
  for (std::string line; std::getline(scp, line) && calls.size() < 20000;) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line.size() > 10) continue;
    calls.push_back(line);
  }
  if (calls.empty()) calls = {"I1ABC", "W6XYZ", "JA1AA", "VK2AB", "DL1ABC", "UA0AA", "PY2AA", "ZS6AA"};
  return calls;
}

QsoRecord zone_qso(int i) {
  static const std::vector<std::string> calls = real_calls();
  static const char* const kBands[] = {"3.5", "7", "14", "21", "28", "144"};
  const std::string& call = calls[static_cast<size_t>(i) % calls.size()];
  QsoRecord q = make_qso("01.06.23", "1200", kBands[i % 6], i % 3 ? "SSB" : "CW", call, "59", "59", "JN45AA",
                         "------------", i % 4 ? 'I' : '-', i % 7 ? '-' : 'R');
  const int c = find_country(tables().prefixes, call, "01.06.23", -1);
  q.country_no = static_cast<int16_t>(c < 0 ? 1 : c);  // no unknown prefix to stop the scans
  return q;
}

const GeneratedLog& zone_log() {
  static const GeneratedLog log("ZONE", kMaxQsos, zone_qso, true);
  static const bool copied = [] {
    std::ifstream in(table_dir().path() / kZoneFileName, std::ios::binary);
    std::ofstream(log.dir() / kZoneFileName, std::ios::binary) << in.rdbuf();
    return true;
  }();
  (void)copied;
  return log;
}

struct Screen : TestStation {
  Screen() {
    use_log(zone_log());
    st.prefixes = tables().prefixes;
    st.countries = tables().countries;
  }
};

void BM_DxccStandingRealCalls30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.console.press('D').type("M").press(key::kEnter).then([] {}).press(key::kEsc);
    country_award_screen(s.st);
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_DxccStandingRealCalls30000)->Unit(benchmark::kMillisecond);

// Awards menu key, mode "M", the scan, then the screen left.
void zone_standing(benchmark::State& state, int award_key) {
  Screen s;
  for (auto _ : state) {
    s.console.press(award_key).type("M").press(key::kEnter).then([] {}).press(key::kEsc);
    zone_award_screen(s.st);
  }
  if (s.text(19, 3, 14) != "Zone collegate" && s.text(19, 34, 5) != "5BWAZ") state.SkipWithError("no standing shown");
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}

void BM_WazStanding30000(benchmark::State& state) { zone_standing(state, 'W'); }
BENCHMARK(BM_WazStanding30000)->Unit(benchmark::kMillisecond);
void BM_ItuStanding30000(benchmark::State& state) { zone_standing(state, 'I'); }
BENCHMARK(BM_ItuStanding30000)->Unit(benchmark::kMillisecond);
void BM_FiveBandWazStanding30000(benchmark::State& state) { zone_standing(state, '5'); }
BENCHMARK(BM_FiveBandWazStanding30000)->Unit(benchmark::kMillisecond);

// find_country alone over the real callsigns, the part of a zone scan
// the DXCC scan does not have.
void BM_FindCountryRealCalls(benchmark::State& state) {
  const std::vector<std::string> calls = real_calls();
  const PrefixTable& t = tables().prefixes;
  long sum = 0;
  for (auto _ : state)
    for (const std::string& c : calls) sum += find_country(t, c, "01.06.23", -1);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(calls.size()));
}
BENCHMARK(BM_FindCountryRealCalls);
}  // namespace

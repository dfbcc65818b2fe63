// Speed of the award standings on a full 30000-QSO log: a DXCC scan (one
// pass over the log, one country lookup per QSO, the list sorted and its
// first page shown) and a WAIP scan (a code looked up in the notes of every
// QSO), each through its screen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "logbook/diplomi/country_awards.h"
#include "logbook/diplomi/region_awards.h"
#include "support/station.h"

namespace {

constexpr int kCountries = 340;
constexpr int kProvinces = 110;

std::string province_code(int i) { return {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)}; }

QsoRecord award_qso(int i) {
  static const char* const kBands[] = {"3.5", "7", "14", "21", "28", "144"};
  return make_qso("01.06.93", "1200", kBands[i % 6], i % 3 ? "SSB" : "CW", "IK" + std::to_string(i) + "AB", "59",
                  "59", "JN45AA", "QSL #" + province_code(i % kProvinces), i % 4 ? 'I' : '-', i % 7 ? '-' : 'R',
                  1 + (i * 7) % kCountries);
}

const GeneratedLog& award_log() {
  static const GeneratedLog log("BENCH", kMaxQsos, award_qso, true);
  return log;
}

// A station on the award log with 340 countries and 110 provinces.
struct Screen : TestStation {
  Screen() {
    use_log(award_log());
    std::vector<CountryEntry> countries;
    for (int c = 1; c <= kCountries; ++c)
      countries.push_back(country_entry("P" + std::to_string(1000 + c).substr(1), c, "PAESE " + std::to_string(c),
                                        c % 2 ? "EU" : "AS", c % 50 ? 'V' : 'D'));
    st.countries.assign(countries);
    st.provinces = RegionTable(RegionKind::Province);
    for (int i = 0; i < kProvinces; ++i) st.provinces.add(province_code(i), "PROVINCIA", "REGIONE", "I0");
  }
};

// Award key, mode "M", the scan; an action keeps the ESC that leaves the
// screen from interrupting the scan.
void BM_DxccStanding30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.console.press('D').type("M").press(key::kEnter).then([] {}).press(key::kEsc);
    country_award_screen(s.st);
  }
  if (s.text(19, 3, 19) != "Paesi collegati 340") state.SkipWithError("no standing shown");
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_DxccStanding30000)->Unit(benchmark::kMillisecond);

void BM_FiveBandStanding30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.console.press('5').type("M").press(key::kEnter).then([] {}).press(key::kEsc);
    country_award_screen(s.st);
  }
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_FiveBandStanding30000)->Unit(benchmark::kMillisecond);

void BM_WaipStanding30000(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.console.press('W').type("M").press(key::kEnter).type("#").press(key::kEnter).then([] {}).press(key::kEsc);
    region_award_screen(s.st, RegionKind::Province);
  }
  if (s.text(20, 29, 23) != "Province collegate  110") state.SkipWithError("no standing shown");
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_WaipStanding30000)->Unit(benchmark::kMillisecond);

}  // namespace

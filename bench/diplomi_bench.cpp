// Speed of the award standings on a full 30000-QSO log: a DXCC scan (one
// pass over the log, one country lookup per QSO, the list sorted and its
// first page shown) and a WAIP scan (a code looked up in the notes of every
// QSO), each through its screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "logbook/core/app_state.h"
#include "logbook/diplomi/country_awards.h"
#include "logbook/diplomi/region_awards.h"
#include "platform/headless_console.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCountries = 340;
constexpr int kProvinces = 110;

std::string province_code(int i) { return {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)}; }

// A station directory with a 30000-QSO log and its .dx file, removed at exit.
struct AwardStation {
  fs::path dir;
  AwardStation() {
    std::string tmpl = (fs::temp_directory_path() / "rivbench_diplomi_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
    static const char* const kBands[] = {"3.5", "7", "14", "21", "28", "144"};
    std::string image;
    image.reserve(static_cast<size_t>(kMaxQsos) * kQsoRecordSize);
    for (int i = 0; i < kMaxQsos; ++i) {
      QsoRecord r;
      fixed::set(r.qso_date, "01.06.93");
      fixed::set(r.utc_time, "1200");
      fixed::set(r.band_code, kBands[i % 6]);
      fixed::set(r.mode_code, i % 3 ? "SSB" : "CW");
      fixed::set(r.callsign, "IK" + std::to_string(i) + "AB");
      fixed::set(r.rst_sent, "59");
      fixed::set(r.rst_rcvd, "59");
      fixed::set(r.locator, "JN45AA");
      fixed::set(r.notes, "QSL #" + province_code(i % kProvinces));
      r.qsl_sent = i % 4 ? 'I' : '-';
      r.qsl_rcvd = i % 7 ? '-' : 'R';
      r.country_no = static_cast<int16_t>(1 + (i * 7) % kCountries);
      slot_for_band_mode(r);
      auto b = r.to_bytes();
      image.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    (void)write_file_atomic(log_path(dir, "BENCH"), image);
    create_dx_file(dir, "BENCH");
  }
  ~AwardStation() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

AwardStation& station() {
  static AwardStation s;
  return s;
}

struct Screen {
  VirtualClock clock;
  HeadlessConsole console{&clock};
  MemoryPrinter printer;
  AppState st;
  Screen() {
    st.dir = station().dir;
    st.io.console = &console;
    st.io.clock = &clock;
    st.io.printer = &printer;
    st.log_name = "BENCH";
    st.config.video_mode = 'C';
    st.palette = Palette::for_mode('C');
    st.current_band = "\xC4\xC4\xC4";
    std::vector<CountryEntry> countries;
    for (int c = 1; c <= kCountries; ++c) {
      CountryEntry e;
      fixed::set(e.primary_prefix, "P" + std::to_string(1000 + c).substr(1));
      e.country_number = static_cast<int16_t>(c);
      fixed::set(e.country_name, "PAESE " + std::to_string(c));
      fixed::set(e.continent, c % 2 ? "EU" : "AS");
      e.status = c % 50 ? 'V' : 'D';
      countries.push_back(e);
    }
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
  if (s.console.screen().text(19, 3, 19) != "Paesi collegati 340") state.SkipWithError("no standing shown");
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
  if (s.console.screen().text(20, 29, 23) != "Province collegate  110") state.SkipWithError("no standing shown");
  state.SetItemsProcessed(state.iterations() * kMaxQsos);
}
BENCHMARK(BM_WaipStanding30000)->Unit(benchmark::kMillisecond);

}  // namespace

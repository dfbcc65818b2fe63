// Speed of the files contest committees take, for a 3000-QSO contest (the
// widest range of the contest screen): the EDI file of a scored V-U-SHF
// list and the Cabrillo log of rivlog cabrillo, each from reading the
// records to the file renamed into place.
#include <benchmark/benchmark.h>

#include <string>

#include "common/log_file.h"
#include "common/station_files.h"
#include "exchange/cabrillo.h"
#include "exchange/edi.h"
#include "logbook/contest/contest_edi.h"
#include "logbook/contest/contest_score.h"
#include "logbook/contest/contest_screen.h"
#include "support/station.h"

namespace {

constexpr int kQsos = 3000;

// A weekend on 144 MHz: 2500 stations, some worked twice, serials from
// contest writing, locators all over Europe, SSB and CW.
QsoRecord contest_qso(int i) {
  const std::string loc = {static_cast<char>('I' + i % 6), static_cast<char>('L' + i % 5),
                           static_cast<char>('0' + i % 10), static_cast<char>('0' + i / 10 % 10),
                           static_cast<char>('A' + i % 24), static_cast<char>('A' + i / 24 % 24)};
  const bool cw = i % 3 == 0;
  std::string serial = std::to_string(i + 1);
  serial.insert(0, serial.size() < 3 ? 3 - serial.size() : 0, '0');
  return make_qso(i < 1500 ? "07.09.24" : "08.09.24", "1400", "144", cw ? "CW" : "SSB",
                  "IK" + std::to_string(i % 2500) + "AB", (cw ? "599" : "59") + serial, cw ? "599021" : "59021",
                  loc, "------------", '-', '-', 1 + i % 300);
}

const GeneratedLog& contest_log() {
  static const GeneratedLog log("GARA", kQsos, contest_qso);
  return log;
}

struct Station : TestStation {
  Station() {
    use_log(contest_log());
    st.current_band = "144";
  }
};

void BM_EdiFile3000(benchmark::State& state) {
  Station s;
  const ContestRun run = scan_contest_range(LogFile(s.st.dir, s.st.log_name), home_station(s.st),
                                            {1, kQsos, "144", "MISTO", true, true});
  const EdiAnswers answers{"IARU VHF", "SO", "IC-9700", "100", "2X9 EL", "350", ""};
  for (auto _ : state) {
    const exchange::EdiLog log = vushf_edi(s.st, run, read_list_records(s.st, run, 0, run.count()), answers);
    if (!write_edi_file(s.st, "GARA", log)) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations() * kQsos);
}
BENCHMARK(BM_EdiFile3000)->Unit(benchmark::kMillisecond);

void BM_CabrilloFile3000(benchmark::State& state) {
  Station s;
  exchange::CabrilloOptions options;
  options.contest = "IARU-VHF";
  options.created_by = "RIVANTO";
  for (auto _ : state) {
    const LogFile log(s.st.dir, s.st.log_name);
    const exchange::CabrilloResult r = exchange::cabrillo_log(s.st.config, log.read_range(1, kQsos), 1, options);
    if (!r.refused.empty() || write_file_atomic(s.st.dir / "GARA.cbr", r.text)) state.SkipWithError("refused");
  }
  state.SetItemsProcessed(state.iterations() * kQsos);
}
BENCHMARK(BM_CabrilloFile3000)->Unit(benchmark::kMillisecond);

}  // namespace

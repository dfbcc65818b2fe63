// Speed of the log reader on a full 30000-QSO log: opening it and paging
// through it with PgDn, End and Home. Every page reads only the twenty
// records it shows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "logbook/core/app_state.h"
#include "logbook/leggi/log_reader.h"
#include "platform/headless_console.h"

namespace fs = std::filesystem;

namespace {

// A station directory with a 30000-QSO log and its .dx file, removed at exit.
struct ReaderStation {
  fs::path dir;
  ReaderStation() {
    std::string tmpl = (fs::temp_directory_path() / "rivbench_leggi_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
    std::string image;
    image.reserve(static_cast<size_t>(kMaxQsos) * kQsoRecordSize);
    for (int i = 0; i < kMaxQsos; ++i) {
      QsoRecord r;
      fixed::set(r.qso_date, "01.06.93");
      fixed::set(r.utc_time, "1200");
      fixed::set(r.band_code, "14");
      fixed::set(r.mode_code, "SSB");
      fixed::set(r.callsign, "IK" + std::to_string(i) + "AB");
      fixed::set(r.rst_sent, "59");
      fixed::set(r.rst_rcvd, "59");
      fixed::set(r.locator, "JN45AA");
      fixed::set(r.notes, "------------");
      r.qsl_sent = '-';
      r.qsl_rcvd = '-';
      r.country_no = static_cast<int16_t>(1 + i % 300);
      slot_for_band_mode(r);
      auto b = r.to_bytes();
      image.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    (void)write_file_atomic(log_path(dir, "BENCH"), image);
    create_dx_file(dir, "BENCH");
  }
  ~ReaderStation() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

ReaderStation& station() {
  static ReaderStation s;
  return s;
}

struct Reader {
  VirtualClock clock;
  HeadlessConsole console{&clock};
  MemoryPrinter printer;
  AppState st;
  Reader() {
    st.dir = station().dir;
    st.io.console = &console;
    st.io.clock = &clock;
    st.io.printer = &printer;
    st.log_name = "BENCH";
    st.config.video_mode = 'C';
    fixed::set(st.config.own_locator, "JN61FV");
    st.palette = Palette::for_mode('C');
    st.home = set_home_position("JN61FV");
  }
};

// Opening the reader and leaving it: one page.
void BM_ReaderOpen30000(benchmark::State& state) {
  Reader r;
  for (auto _ : state) {
    r.console.press(key::kEsc);
    log_reader(r.st);
  }
}
BENCHMARK(BM_ReaderOpen30000)->Unit(benchmark::kMicrosecond);

// Opening the reader and paging: PgDn pages, then End and Home, QRB shown.
void BM_ReaderPaging30000(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  Reader r;
  for (auto _ : state) {
    r.console.press('Q');
    for (int i = 0; i < pages; ++i) r.console.press(key::kPgDn);
    r.console.press(key::kEnd).press(key::kHome).press(key::kEsc);
    log_reader(r.st);
  }
  state.SetItemsProcessed(state.iterations() * (pages + 4));
  state.counters["pages_per_run"] = pages + 4;
}
BENCHMARK(BM_ReaderPaging30000)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

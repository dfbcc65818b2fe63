#include "rivamig/rivamig.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "common/cp437.h"
#include "common/log_file.h"
#include "common/station_defaults.h"
#include "common/zone_table.h"
#include "logbook/core/app_state.h"
#include "logbook/core/ui.h"

namespace fs = std::filesystem;

namespace {
constexpr int kPollMs = 100;

const char* const kIntroduction[] = {
    "Questo programma converte i files scritti con RIVANTO fino alla versione 2.9",
    "nel formato adatto alla versione 3.0.  A conversione eseguita i nuovi  files",
    "avranno la solita estensione .LOG  mentre quelli originali verranno  salvati",
    "con estensione .OLD.  I files  PREFISSI.DAT  e  PAESI.DAT, assieme a tutti i",
    "files .LOG da convertire,  devono trovarsi nello stesso direttorio di questo",
    "programma di conversione. Si consiglia comunque di fare una copia di riserva",
    "dei files da convertire prima di continuare. Anche se l'estensione dei files",
    "vecchi e nuovi è sempre .LOG  non  ci sono pericoli di doppie conversioni in",
    "quanto RIVAMIG.EXE è in grado di determinare la versione dei files .LOG.",
};

// Waits for one of the accepted keys (compared upper-cased); others are ignored.
int wait_for_key(AppState& st, std::initializer_list<int> accepted) {
  for (;;) {
    int k = st.console().read_key(kPollMs);
    if (k == key::kNone) continue;
    k = cp437::upcase(k);
    for (int a : accepted)
      if (k == a) return k;
  }
}

// Waits ms milliseconds, or less when a key is pressed (the key is taken).
void pause_or_key(AppState& st, int ms) {
  const int64_t end = st.clock().monotonic_ms() + ms;
  while (st.clock().monotonic_ms() < end) {
    if (st.console().read_key(0) != key::kNone) return;
    st.console().sleep_ms(50);
  }
}

void clear_to_dos(AppState& st) {
  set_colour(st, kWhite, kBlack);
  st.screen().clear(st.colour);
}

// Ends with message lines from row 12, column 1, on the cleared screen; the
// same lines and two empty ones go to the terminal after the program.
int end_with(AppState& st, std::initializer_list<std::string> lines, int rc = 0) {
  clear_to_dos(st);
  int row = 12;
  for (const auto& l : lines) {
    put(st, row++, 1, l);
    st.final_lines.push_back(cp437::glyph_text(l));  // names from the disk: glyphs only
  }
  st.final_lines.insert(st.final_lines.end(), {"", ""});
  st.console().present();
  return rc;
}

void blank_row(AppState& st, int row) { put(st, row, 1, std::string(80, ' ')); }

std::string picture5(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5d", n);
  return buf;
}

void draw_start_screen(AppState& st) {
  set_colour(st, kYellow, kBlue);
  st.screen().clear(st.colour);
  put_repeat(st, 2, 3, "═", 76);
  put(st, 2, 25, "  RIVAMIG.EXE  V 1.0  ");
  set_colour(st, kLightCyan, kBlue);
  int row = 4;
  for (const char* line : kIntroduction) put(st, row++, 3, line);
  put(st, 14, 3, "══════════ Premi INVIO per continuare o ESCAPE per tornare al DOS ══════════", kLightGreen,
      kBlue);
}

int convert_all(AppState& st, const ConvertHooks& hooks) {
  // Temporary files left by a killed earlier run are of no use.
  remove_stale_temporaries(st.dir);
  draw_start_screen(st);
  if (wait_for_key(st, {key::kEnter, key::kEsc}) == key::kEsc) {
    clear_to_dos(st);
    return 0;
  }
  blank_row(st, 14);
  const std::vector<fs::path> logs = find_log_files(st.dir);
  if (logs.empty()) {
    beep(st);
    return end_with(st, {"Non ci sono files .LOG in questo direttorio."});
  }
  std::vector<fs::path> old_logs;
  for (const auto& log : logs)
    if (classify_log(log) == LogFormat::Old) old_logs.push_back(log);
  if (old_logs.empty()) {
    beep(st);
    return end_with(st, {"Non ci sono files .LOG della versione precedente alla 3.0 da convertire."});
  }

  // A station with old logs but without tables receives the installed
  // defaults; the line that says so stays on row 20 and is shown again on the
  // terminal at the end.
  if (std::string line = defaults_copy_line(copy_station_defaults(st.defaults_dir, st.dir)); !line.empty()) {
    if (line.size() > 76) line.resize(76);
    put(st, 20, 3, line);
    st.final_lines.push_back(line);
  }
  put(st, 14, 3, "Attendere prego. Lettura files PREFISSI.DAT e PAESI.DAT.                    ");
  st.console().present();
  // A missing, empty or unreadable table stops the run; nothing is created.
  IoError error;
  std::vector<std::string> warnings;
  auto prefixes = read_prefix_file(station_file(st.dir, kPrefixFileName), &warnings, &error);
  if (error || prefixes.empty()) {
    beep(st);
    return end_with(st, {"Il file PREFISSI.DAT non sta in questo direttorio."});
  }
  auto countries = read_country_file(station_file(st.dir, kCountryFileName), &warnings, &error);
  if (error || countries.empty()) {
    beep(st);
    return end_with(st, {"Il file PAESI.DAT non sta in questo direttorio."});
  }
  st.prefixes.clear();
  for (const auto& e : prefixes) st.prefixes.add(e);
  (void)mark_exact_calls(st.prefixes, st.dir);  // exact callsigns as the logbook takes them
  // Country numbers play no part in the conversion: a table that does not
  // fit them is left to the table editor.
  st.countries.assign(std::move(countries), &warnings);

  blank_row(st, 14);
  put(st, 14, 3, "RIVAMIG.EXE ha trovato" + spaced(static_cast<long long>(old_logs.size())) +
                     "files .LOG da convertire.");
  put(st, 16, 3, "Procedere con la conversione (S/N) ?");
  st.screen().write(16, 40, cp437::from_utf8("■"),
                    Palette::make_attr(st.palette.entry[kWhite] + 16, st.palette.entry[kBlue]));
  beep(st);
  if (wait_for_key(st, {'S', 'N'}) == 'N') {
    clear_to_dos(st);
    return 0;
  }

  int done = 0;
  for (const auto& log : old_logs) {
    const std::string file_name = log.filename().string();
    const std::string name = file_name.substr(0, file_name.size() - 4);
    set_colour(st, kLightGreen, kBlue);
    beep(st);
    for (int row : {14, 16, 18}) blank_row(st, row);
    put(st, 14, 3, "Conversione del file " + name + ".LOG");

    ConvertHooks progress;
    progress.started = [&](int n) {
      put(st, 16, 3, "QSO da convertire n." + picture5(n));
      put(st, 18, 3, "QSO convertiti    n.");
      st.console().present();
      if (hooks.started) hooks.started(n);
    };
    progress.converted = [&](int w) {
      put(st, 18, 23, picture5(w));
      st.console().present();
      if (hooks.converted) hooks.converted(w);
    };
    progress.before_replace = hooks.before_replace;
    ConvertResult r = convert_log(log, st.prefixes, progress);
    if (r.error) {
      beep(st);
      return end_with(st,
                      {"Errore su disco: il file " + name + ".LOG è rimasto com'era.",
                       *r.error,
                       "Conversione interrotta. Sono stati convertiti" + spaced(done) + "files."},
                      1);
    }
    ++done;
    beep(st);
    pause_or_key(st, 1000);
  }
  return end_with(st, {"Conversione eseguita. Sono stati convertiti" + spaced(done) + "files."});
}
}  // namespace

int run_rivamig(AppState& st) { return run_rivamig(st, {}); }

int run_rivamig(AppState& st, const ConvertHooks& hooks) {
  try {
    return convert_all(st, hooks);
  } catch (const KeyScriptExhausted&) {
    throw;  // a test's script ran out: the test reports it
  } catch (const std::exception& e) {
    // Out of memory or any other run-time error: the files are as the last
    // finished step left them (every replacement is atomic).
    beep(st);
    return end_with(st, {"Errore: " + std::string(e.what()), "Conversione interrotta."}, 1);
  }
}

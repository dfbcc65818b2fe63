#include "deduz/deduz.h"

#include <cstring>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "deduz/screens.h"
#include "platform/refresh_pacer.h"

namespace {
constexpr int kConfigBytesRead = 183;  // the 184th byte of the record is never touched

// The logbook's rule for typed log names (capitals, at most 8 characters);
// an empty answer names no log and is told so.
bool valid_map_log_name(std::string_view name) {
  return name.empty() || (valid_log_name(name) && valid_file_name(name));
}

// QSOs of a log; a log that is there but empty is removed (it holds
// nothing, and a failed open must leave no file behind). A short file with
// bytes in it is left alone: it may still be somebody's data.
int count_or_drop(const DeduzState& st, const std::string& name) {
  LogFile log(st.dir, name);
  int n = log.qso_count();
  if (n == 0) {
    auto len = file_length(log.path());
    if (len && *len == 0) (void)remove_file(log.path());
  }
  return n;
}

// The running QSO number of the table load: drawing it (glyph by glyph into
// the framebuffer) for every record would cost far more than the reading,
// so it is drawn and shown when a refresh is due (RefreshPacer), and always
// for the last record; finish() draws the last number given.
class LoadProgress {
 public:
  LoadProgress(MapScreen& ms, int last_qso) : ms_(ms), final_(last_qso) {}
  void show(int k) {
    last_ = k;
    if (k >= final_) return draw();
    if (!pacer_.due()) return;
    draw();
    ms_.present(false);
  }
  void finish() {
    if (last_ != drawn_) draw();
  }

 private:
  void draw() {
    put_map_raw(ms_, 25, 47, basic_number(last_), vga::kBrightWhite);
    drawn_ = last_;
  }
  MapScreen& ms_;
  int final_;
  int last_ = 0, drawn_ = 0;
  SystemClock clock_;
  RefreshPacer pacer_{clock_};
};

void say_missing(DeduzState& st, const std::string& name) {
  put_map_raw(st.ms(), 25, 25, "Il file " + name + ".LOG non esiste!", vga::kBrightWhite);
}

void draw_main_screen(DeduzState& st) {
  MapScreen& ms = st.ms();
  clear_map_screen(ms);
  put_map_raw(ms, 1, 1, "IL DEROV di " + st.own_call, vga::kLightRed);
  draw_map_menu(ms, {"F", "requenza   Fi", "l", "e   ", "S", "quare    F", "i", "eld     ", "U", "tility     Fusi ", "O",
                     "rari     I", "t", "alia    ", "ESC", "i"});
  draw_world_map(st);
}
}  // namespace

void load_deduz_config(DeduzState& st) {
  // Temporary files of replacements that a killed run left behind.
  remove_stale_temporaries(st.dir);
  st.config = read_config_file(st.dir);
  st.own_call = fixed::text(st.config.own_call);
  // A stored name that fails the name rule is no log chosen.
  st.log_name = stored_log_name(fixed::raw(st.config.current_file));
}

IoError write_config_log_name(const std::filesystem::path& dir, std::string_view name) {
  auto path = station_file(dir, "rivanto.ini");
  ReadResult old = read_file(path);
  if (old.error) return old.error;
  std::string bytes = std::move(old.bytes);
  if (bytes.size() < kConfigBytesRead) bytes.resize(kConfigBytesRead, '\0');
  // Through the record's own layout, so only current_file changes.
  ConfigRecord rec = ConfigRecord::from_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), kConfigBytesRead);
  fixed::set(rec.current_file, name);
  auto out = rec.to_bytes();
  std::memcpy(bytes.data(), out.data(), kConfigBytesRead);
  return write_file_atomic(path, bytes);
}

void load_worked_tables(DeduzState& st) {
  MapScreen& ms = st.ms();
  for (;;) {
    clear_text_rows(ms, 24);
    std::string prompt = "Frequenza da esaminare nel file " + st.log_name + ".LOG ? ";
    put_map_raw(ms, 25, 18, prompt, vga::kBrightWhite);
    st.map_band = fixed::trim(read_map_line(ms, 25, 18 + static_cast<int>(prompt.size()), vga::kBrightWhite));
    if (!st.map_band.empty() && st.map_band.size() <= 3) break;
  }
  clear_text_rows(ms, 24);
  int n = count_or_drop(st, st.log_name);
  if (n == 0) {
    say_missing(st, st.log_name);
    return;
  }
  const std::string& file = st.log_name;
  put_map_raw(ms, 27, 25, "(" + file + ".LOG contiene" + basic_number(n) + "QSO)", vga::kBrightWhite);
  put_map_raw(ms, 25, 29, "Lettura del QSO n.", vga::kBrightWhite);
  WorkedTableBuilder builder(st.map_band, n);
  LogFile log(st.dir, st.log_name);
  LoadProgress progress(ms, n);
  LogFile::Scan scan = log.for_each([&](int k, const QsoRecord& rec) {
    if (k > n) return false;  // records appended meanwhile wait for the next load
    progress.show(k);
    builder.add(k, rec);
    return true;
  });
  progress.finish();
  clear_text_rows(ms, 24);
  if (scan == LogFile::Scan::Failed) {
    // The tables keep what they held; the operator can try again.
    put_map_raw(ms, 25, 18, "Errore di lettura del file " + st.log_name + ".LOG", vga::kBrightWhite);
    put_map_raw(ms, 27, 18, log.error().substr(0, 62), vga::kBrightWhite);
    return;
  }
  put_map_raw(ms, 25, 35, "Riordino", vga::kBrightWhite);
  ms.present(false);
  st.tables = builder.finish();
  clear_text_rows(ms, 24);
  if (!st.tables.fields.entries.empty()) {
    put_map_raw(ms, 26, 18, "Effettua una scelta con i tasti sottoelencati", vga::kBrightWhite);
  } else {
    put_map_raw(ms, 25, 35, "ATTENZIONE", vga::kBrightWhite);
    put_map_raw(ms, 27, 4,
                "Non ci sono QSO completi di locators nel file " + file + ".LOG in banda " + st.map_band + " MHz",
                vga::kBrightWhite);
  }
}

void choose_map_log(DeduzState& st) {
  MapScreen& ms = st.ms();
  std::string name;
  for (;;) {
    clear_text_rows(ms, 23);
    put_map_text(ms, 27, 27, "(senza l'estensione .LOG)", vga::kBrightWhite);
    const std::string prompt = "Nome del file da esaminare ? ";
    put_map_raw(ms, 25, 23, prompt, vga::kBrightWhite);
    name = read_map_line(ms, 25, 23 + static_cast<int>(prompt.size()), vga::kBrightWhite);
    for (char& c : name) c = static_cast<char>(cp437::upcase(static_cast<unsigned char>(c)));
    if (valid_map_log_name(name)) break;
  }
  int n = count_or_drop(st, name);
  if (n == 0) {
    clear_text_rows(ms, 23);
    say_missing(st, name);
    return;
  }
  fixed::set(st.config.current_file, name);
  st.log_name = name;
  if (IoError err = write_config_log_name(st.dir, name)) {
    // The log is still used for this run; the logbook keeps its old one.
    clear_text_rows(ms, 23);
    const std::string why = err->storage_fault() ? storage_cause_text(err->cause) : std::string(*err);
    put_map_raw(ms, 23, 1, ("RIVANTO.INI non aggiornato: " + why + ".").substr(0, 80), vga::kLightRed);
  }
  load_worked_tables(st);
}

std::string deduz_main(DeduzState& st) {
  MapScreen& ms = st.ms();
  for (;;) {
    draw_main_screen(st);
    if (st.map_band.empty()) load_worked_tables(st);
    bool redraw = false;
    while (!redraw) {
      int k = read_map_key(ms);
      clear_text_rows(ms, 23);
      switch (k) {
        case 'F': load_worked_tables(st); break;
        case 'L': choose_map_log(st); break;
        case 'S': squares_screen(st); redraw = true; break;
        case 'I': fields_screen(st); redraw = true; break;
        case 'U': locator_cursor_screen(st); redraw = true; break;
        case 'O': time_zone_screen(st); redraw = true; break;
        case 'T': italy_screen(st); redraw = true; break;
        case key::kEsc:
          clear_text_rows(ms, 23);
          put_map_raw(ms, 25, 27, "Sto caricando RIVANTO.EXE", vga::kBrightWhite);
          wait_ms_or_key(ms, 1000);
          return st.launcher->exec_program("rivanto");
        default: break;
      }
    }
  }
}

void show_vga_message(std::ostream& out, bool terminal) {
  const char* msg = "Questo programma richiede una scheda grafica VGA.";
  if (terminal)
    out << "\x1b[0m\x1b[37;40m\x1b[2J\x1b[12;18H" << msg << "\x1b[25;1H\n";
  else
    out << msg << "\n";
  out.flush();
}

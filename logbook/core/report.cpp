/*
 * Turns a selection of QSO numbers into an export file, a print-out or QSL labels, and asks the
 * questions that come before each. For a list, choose_output comes first: true means nothing is
 * left to print, false sends the caller on to prepare_printer, a PrintRun and the print_line
 * calls, with new_sheet between pages. Exports and labels both get their records from
 * load_selection, which drops numbers outside the log and reads the rest in one pass. The dialogs
 * share the standard print window and work through AppState: current_band holds the band answer,
 * current_qso the record being labelled, and device_aborted tells that printing was given up.
 */
#include "logbook/core/report.h"

#include <algorithm>
#include <array>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "exchange/adif.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"

namespace {
// The standard print window.
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;

void clear_print_window(AppState& st) { clear_window(st, kTop, kLeft, kBottom, kRight); }

// Black on white text inside the print window.
void say(AppState& st, int row, int col, std::string_view utf8) { put(st, row, col, utf8, kBlack, kWhite); }

// Draws border over the ESC label, for the moments when ESC is not answered.
void cover_esc_label(AppState& st) { say(st, kBottom, 33, "════════════════"); }


// "Prepara la stampante." / "Premi INVIO per iniziare."; on Enter the
// progress message. Returns false on ESC.
bool ready_printer(AppState& st) {
  clear_print_window(st);
  say(st, 12, 31, "Prepara la stampante.");
  say(st, 14, 29, "Premi INVIO per iniziare.");
  if (!wait_enter_or_esc(st)) return false;
  print_progress(st);
  return true;
}



// The records of the used numbers, read in one pass over the span they
// cover; numbers index the result through [n - base].
struct LoadedQsos {
  // The numbers keep the selection's order and the records the log's order, so a record is reached
  // through its number and not by its position in numbers. at() has no range check: n must be one
  // of numbers.
  std::vector<int> numbers;
  std::vector<QsoRecord> records;
  int base = 1;
  QsoRecord& at(int n) { return records[static_cast<size_t>(n - base)]; }
};

// Reads from the lowest to the highest number, gaps included. For numbers 12, 5, 9 the base is 5,
// 8 records are read, and QSO 12 is records[7]. An empty selection returns before the minimum is
// taken, as there would be no element to point to.
LoadedQsos load_selection(AppState& st, const Selection& sel) {
  LogFile log(st.dir, st.log_name);
  LoadedQsos out;
  out.numbers = sel.used(log.qso_count());
  if (out.numbers.empty()) return out;
  auto [lo, hi] = std::minmax_element(out.numbers.begin(), out.numbers.end());
  out.base = *lo;
  out.records = log.read_range(*lo, *hi - *lo + 1);
  // A short read is fatal here, because at() would otherwise index past the end of records.
  if (static_cast<int>(out.records.size()) != *hi - *lo + 1)
    throw FatalError(kErrDiskRead, log.error().empty() ? log.path().string() : log.error());
  return out;
}

// Upper case for the messages on screen; file_suffix gives the lower-case form used for the name
// on disk.
std::string extension(ExportFormat f) {
  return f == ExportFormat::kAscii ? ".TXT" : f == ExportFormat::kLog ? ".LOG" : ".ADI";
}
std::string file_suffix(ExportFormat f) {
  return f == ExportFormat::kAscii ? ".txt" : f == ExportFormat::kLog ? ".log" : ".adi";
}

// The selection as ADIF, with the station's configuration and the entity
// codes of dxcc.dat (without it the QSOs leave without DXCC and COUNTRY).
std::string adif_bytes(AppState& st, const LoadedQsos& q) {
  // Copied one by one into selection order, since q.records is in log order and also holds the
  // QSOs lying between the chosen ones.
  std::vector<QsoRecord> records;
  records.reserve(q.numbers.size());
  for (int n : q.numbers) records.push_back(q.records[static_cast<size_t>(n - q.base)]);
  const exchange::DxccMap dxcc = exchange::read_dxcc_file(station_file(st.dir, exchange::kDxccFileName));
  exchange::AdifExportContext ctx = exchange::export_context(st.config, &st.countries, &dxcc, st.clock().now_seconds());
  ctx.header_text = "ADIF export of log " + st.log_name;
  const ZoneTableLoad zones = load_zone_table(st.dir);  // CQZ and ITUZ, when the station has zone.dat
  const ZoneIndex zone_index(st.prefixes, zones.table);
  // The context keeps only a pointer, so zone_index has to live until write_adif has returned.
  ctx.zones = &zone_index;
  return exchange::write_adif(records, ctx).bytes;
}

// Returns false on ESC and then leaves *answer as it was; a yes or a no both return true.
bool yes_no_question(AppState& st, std::string_view line1, int col1, std::string_view line2, int col2,
                     int marker_col, bool* answer) {
  clear_print_window(st);
  say(st, 12, col1, line1);
  say(st, 14, col2, line2);
  answer_marker(st, 14, marker_col);
  YesNo a = ask_yes_no(st);
  if (a == YesNo::kEscape) return false;
  *answer = a == YesNo::kYes;
  return true;
}

}  // namespace

// The result mixes record bytes with plain ASCII text and is already CP437, so it goes to
// print_line_cp437 and must not be converted again. A received field of 'R' gives "TNX", any other
// value "PSE". An empty comment still takes the ninth line, so labels stay equally long.
std::array<std::string, 9> qsl_label_lines(const AppState& st, const QsoRecord& q, const std::string& comment) {
  const ConfigRecord& c = st.config;
  return {
      "",
      "CFM QSO with " + std::string(kDoubleWidthOn) + fixed::text(q.callsign) + std::string(kDoubleWidthOff),
      "",
      "DD-MM-YY  UTC   MHz   RST    2WAY",
      fixed::raw(q.qso_date) + "  " + fixed::raw(q.utc_time) + "  " + band_long(fixed::raw(q.band_code)) + " " +
          fixed::raw(q.rst_sent) + " " + mode_long(fixed::raw(q.mode_code)),
      "",
      std::string(q.qsl_rcvd == 'R' ? "TNX" : "PSE") + " QSL  73 de " + fixed::text(c.own_call) + " " +
          fixed::text(c.first_name),
      "W.W. LOCATOR " + fixed::raw(c.own_locator),
      comment,
  };
}

// The index range is cut to the list first, then each number is checked against the log. With
// numbers 4, 0, 9, 7, first -1, last 10 and 8 QSOs in the log, the range becomes 0 to 3 and the
// result is 4, 7. Order and repeated numbers are kept; the default last of -1 gives an empty
// result.
std::vector<int> Selection::used(int qso_count) const {
  std::vector<int> out;
  const int lo = std::max(first, 0);
  const int hi = std::min(last, static_cast<int>(numbers.size()) - 1);
  for (int i = lo; i <= hi; ++i)
    if (numbers[static_cast<size_t>(i)] >= 1 && numbers[static_cast<size_t>(i)] <= qso_count)
      out.push_back(numbers[static_cast<size_t>(i)]);
  return out;
}

// --- Band and mode questions ------------------------------------------------

bool ask_band(AppState& st, bool* escaped) {
  *escaped = false;
  say(st, 12, 33, "Frequenza ?");
  say(st, 14, 28, "(frequenza attuale ");
  // put_raw because current_band is CP437 while put takes UTF-8. One byte is one column, so the
  // size also places the text after it: a 3-byte band puts " MHz)" at column 50.
  put_raw(st, 14, 47, st.current_band);
  put(st, 14, 47 + static_cast<int>(st.current_band.size()), " MHz)");
  // The range takes digits, the point and the letters A to K; whatever else it lets through is
  // refused by the band check below.
  FieldSettings f = field_settings(12, 45, 3, '.', 'K');
  for (;;) {
    std::string answer;
    if (!read_field(st, f, &answer)) {
      *escaped = true;
      return false;
    }
    answer = fixed::rtrim(answer);
    if (answer.empty()) answer = std::string(kNoBand);
    if (answer == kNoBand || answer == "78K" || is_entry_band(answer)) {
      bool changed = answer != st.current_band;
      st.current_band = answer;
      return changed;
    }
    beep(st);
    // The field reopens empty after a refused answer, not with the refused text.
    f.initial.clear();
  }
}

std::string ask_mode(AppState& st, bool* escaped) {
  static constexpr std::string_view kModes[] = {"M",   "AM",  "FM",  "CW",  "SSB", "RTY", "AMT", "STV",
                                                "PKT", "FT8", "FT4", "PSK", "JT6", "JT9", "MSK", "DIG"};
  *escaped = false;
  clear_print_window(st);
  say(st, 12, 36, "Modo ?");
  say(st, 14, 31, "(digita M per MISTO)");
  FieldSettings f = field_settings(12, 43, 3, '0', 'Z');  // digits for FT8, JT6 ...
  for (;;) {
    std::string answer;
    if (!read_field(st, f, &answer)) {
      *escaped = true;
      return "";
    }
    // Compared as typed, against the whole list. An empty answer is not in it, so unlike in
    // ask_band it is refused and asked again.
    if (std::find(std::begin(kModes), std::end(kModes), answer) != std::end(kModes))
      return answer == "M" ? "MISTO" : answer;
    beep(st);
    f.initial.clear();
  }
}

// --- Output to a file ------------------------------------------------------

std::string export_line(int qso_number, const QsoRecord& q) {
  std::string l = fixed::pad(std::to_string(qso_number), 5);
  for (const std::string& field :
       {fixed::raw(q.qso_date), fixed::raw(q.utc_time), band_long(fixed::raw(q.band_code)),
        mode_long(fixed::raw(q.mode_code)), fixed::raw(q.callsign), fixed::raw(q.rst_sent), fixed::raw(q.rst_rcvd),
        fixed::raw(q.locator), fixed::raw(q.notes)})
    l += " " + field;
  l += " ";
  l += q.qsl_sent;
  l += q.qsl_rcvd;
  l += "\r\n";
  return l;
}

bool ask_export_name(AppState& st, ExportFormat format, std::string* name) {
  const std::string ext = extension(format);
  // The range starts just above the blank and ends at '~', so a name has no blanks and only ASCII
  // characters.
  FieldSettings f = field_settings(12, 46, 8, '!', '~');
  for (;;) {
    clear_print_window(st);
    say(st, 12, 30, "Nome del file ?");
    say(st, 14, 29, "(senza l'estensione " + ext + ")");
    std::string typed;
    if (!read_field(st, f, &typed)) return false;
    if (typed.empty()) {
      beep(st);
      f.initial.clear();  // not the text typed before an F1, F2 or Left
      continue;
    }
    if (!check_file_name(st, typed, &f)) continue;
    // An existing file of length 0 counts as free and may be replaced by the export.
    auto len = file_length(station_file(st.dir, typed + file_suffix(format)));
    if (len && *len > 0) {
      beep(st);
      clear_print_window(st);
      say(st, 12, 26, "Il file " + typed + ext + " già esiste!");
      say(st, 14, 26, "Scegli un altro nome.");
      wait_for_esc(st);
      f.initial.clear();
      continue;
    }
    *name = typed;
    return true;
  }
}

bool write_export(AppState& st, ExportFormat format, const std::string& name, const Selection& sel) {
  LoadedQsos q = load_selection(st, sel);
  std::string bytes;
  if (format == ExportFormat::kAscii) {
    bytes.reserve(q.numbers.size() * 82);
    for (int n : q.numbers) bytes += export_line(n, q.at(n));
  } else if (format == ExportFormat::kAdif) {
    bytes = adif_bytes(st, q);
  } else {
    bytes.reserve(q.numbers.size() * kQsoRecordSize);
    // Position in the output becomes the new QSO number: a selection of 7, 3 is written as records
    // 1 and 2.
    for (int n : q.numbers) {
      auto b = q.at(n).to_bytes();
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
  }
  const auto path = station_file(st.dir, name + file_suffix(format));
  // The whole content is built in memory before this call, so an error while reading the log
  // leaves no file behind.
  IoError err = write_file_atomic(path, bytes);
  // A .dx file left behind by an earlier log of this name would give the new
  // log wrong QSL states; without it the new log builds its own when opened.
  if (!err && format == ExportFormat::kLog) err = remove_file(dx_path(st.dir, name));
  if (!err) return true;
  beep(st);
  clear_print_window(st);
  say(st, 12, 26, "Errore nella scrittura del file");
  say(st, 14, 26, name + extension(format) + ".");
  say(st, 15, 26, failure_cause(*err, 32));
  wait_for_esc(st);
  return false;
}

bool choose_output(AppState& st, const Selection& sel) {
  clear_print_window(st);
  say(st, 10, 37, " Stampa ");
  say(st, 12, 28, "Scrivo un File su disco o");
  say(st, 14, 28, "stampo su Carta (F/C) ?");
  answer_marker(st, 14, 52);
  int k = wait_for_keys(st, "FC");
  if (k == key::kEsc) return true;
  clear_print_window(st);
  if (k == 'C') return false;

  say(st, 10, 33, " Scrittura file ");
  say(st, 12, 28, "Scrivo un file Ascii o un");
  say(st, 14, 28, "file per Rivanto (A/F) ?");
  say(st, kAdifChoiceRow, kAdifChoiceCol, kAdifChoiceText);
  answer_marker(st, 14, 53);
  k = wait_for_keys(st, "AFD");
  if (k == key::kEsc) return true;
  const ExportFormat format = k == 'A' ? ExportFormat::kAscii : k == 'F' ? ExportFormat::kLog : ExportFormat::kAdif;

  std::string name;
  if (!ask_export_name(st, format, &name)) return true;
  print_progress(st);
  // The result is not needed: after a failure write_export has already shown its message, and true
  // still tells the caller not to print.
  write_export(st, format, name, sel);
  return true;
}

// --- Printing ----------------------------------------------------------------

void print_progress(AppState& st) {
  clear_print_window(st);
  say(st, 13, 33, "Attendere prego.");
  cover_esc_label(st);
  hide_clock(st);
}

bool prepare_printer(AppState& st, bool* continuous) {
  clear_print_window(st);
  say(st, 10, 37, " Stampa ");
  say(st, 13, 25, "Carta a modulo continuo (S/N) ?");
  answer_marker(st, 13, 57);
  YesNo a = ask_yes_no(st);
  // True means ESC here, the reverse of ready_printer, hence the negation at the end. *continuous
  // is not set on this path.
  if (a == YesNo::kEscape) return true;
  *continuous = a == YesNo::kYes;
  return !ready_printer(st);
}

void new_sheet(AppState& st, bool continuous) {
  if (continuous) return;
  beep(st);
  clear_print_window(st);
  say(st, 12, 28, "Inserisci un nuovo foglio.");
  say(st, 14, 28, "Premi INVIO per proseguire.");
  cover_esc_label(st);
  // Every key but Enter is swallowed, ESC included, in keeping with the covered label.
  while (wait_key(st) != key::kEnter) {
  }
  clear_print_window(st);
  say(st, 13, 33, "Attendere prego.");
  hide_clock(st);
}

// Needs st.io.printer to be set, and st to outlive the run.
PrintRun::PrintRun(AppState& st) : st_(st) { st_.io.printer->begin_job(); }

PrintRun::~PrintRun() {
  // Leaving early (an error on the way out): hand over what was printed,
  // without a dialog.
  if (!ended_) st_.io.printer->end_job();
}

void PrintRun::end() {
  if (ended_) return;
  // Set before the first attempt, so that the destructor does not hand the job over once more
  // after the user has given up with ESC.
  ended_ = true;
  while (st_.io.printer->end_job() != PrinterError::kNone) {
    beep(st_);
    if (!printer_not_ready_dialog(st_)) {
      st_.device_aborted = true;
      return;
    }
  }
}

bool print_line_cp437(AppState& st, std::string_view bytes) {
  // The copy goes by length and keeps NUL bytes; kDoubleWidthOff ends in one, and a C string would
  // lose it.
  std::string line(bytes);
  line += "\r\n";
  return printer_write(st, line);
}

bool print_line(AppState& st, std::string_view utf8_text) { return print_line_cp437(st, cp437::from_utf8(utf8_text)); }

bool form_feed(AppState& st) { return printer_write(st, kFormFeed); }

// --- QSL labels --------------------------------------------------------------

int print_qsl_labels(AppState& st, const Selection& sel) {
  // Cleared first, since a flag left from an earlier run would stop this one at its first label.
  st.device_aborted = false;
  int count = 0;
  bool include = false, mark = false, with_comment = false;
  if (!yes_no_question(st, "Anche per i QSO ai quali hai", 27, "già inviato la QSL (S/N) ?", 27, 54, &include) ||
      !yes_no_question(st, "Registro la I nel campo QSL dei", 26, "QSO selezionati (S/N) ?", 26, 50, &mark) ||
      !yes_no_question(st, "Scrivo una riga di commento", 27, "sulle etichette (S/N) ?", 27, 51, &with_comment))
    return 0;

  std::string comment;
  if (with_comment) {
    clear_print_window(st);
    say(st, 12, 26, "Digita il commento (32 carat.).");
    // Characters 32 to 126 are the same in UTF-8 and CP437, so the comment can join the label
    // bytes unconverted.
    FieldSettings f = field_settings(14, 25, 32, 32, 126);
    if (!read_field(st, f, &comment)) return 0;
  }
  if (!ready_printer(st)) return 0;

  LoadedQsos q = load_selection(st, sel);
  // The job begins only after the records are loaded: a read error is thrown before the printer is
  // involved.
  PrintRun run(st);
  for (int n : q.numbers) {
    // A reference, so a mark set below stays in the loaded record and a number listed twice is not
    // marked again.
    QsoRecord& rec = q.at(n);
    st.current_qso = rec;
    // The answer decides which field is tested: QSL received after a yes, QSL sent after a no. A
    // QSO with sent 'I' and received '-' gets its label only after a yes.
    const bool wanted = include ? rec.qsl_rcvd == '-' : rec.qsl_sent == '-';
    if (!wanted) continue;
    // A label abandoned in the printer dialog is not marked as sent.
    for (const std::string& line : qsl_label_lines(st, rec, comment))
      if (!print_line_cp437(st, line) || st.device_aborted) break;
    if (st.device_aborted) break;
    if (mark && rec.qsl_sent != 'I') {
      // Keeps the fields from before the mark, for write_qso and for the count, as rec itself
      // already says 'I' by then.
      const QsoRecord as_read = rec;
      rec.qsl_sent = 'I';
      // write_qso is given only the number and the old record; the changed one reaches it, and
      // update_dx_status, through current_qso.
      st.current_qso = rec;
      if (write_qso(st, n, as_read) == 0) continue;  // not written: its window said why
      // A QSO with sent '-' and received 'R' is marked but not counted. Without marking the
      // function returns 0, however many labels were printed.
      if (as_read.qsl_sent == '-' && as_read.qsl_rcvd == '-') ++count;
      update_dx_status(st);
    }
  }
  // Called explicitly so that a failed hand-over opens the dialog; the destructor alone would
  // ignore it.
  run.end();
  return count;
}

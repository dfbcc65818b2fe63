/*
 * Runs the screen loop shared by the contests: draw the message area, wait for a key, act on it,
 * repeat. A subclass's scan uses the scan window, the progress call and then after_scan, which
 * leaves a notice for the next drawing pass instead of showing it itself. Key handling changes
 * only the state, such as the first row or the list, and drawing brings it into range. The
 * remaining functions ask the questions put before a print-out, fetch the listed records and build
 * printer lines.
 */
#include "logbook/contest/contest_screen.h"

#include <algorithm>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"

namespace {
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;
constexpr int kFirstRow = 4;

constexpr std::string_view kEmptyRow =
    "║     │        │    │   │   │          │      │      │      │            │     ║";
constexpr std::string_view kBlankRow =
    "║                                                                              ║";

// Rows 4-18 become empty table rows, rows 20-23 blank framed rows.
void clear_table_area(AppState& st) {
  set_colour(st, kYellow, kBlue);
  for (int r = kFirstRow; r < kFirstRow + kListRows; ++r) put(st, r, 1, kEmptyRow);
  for (int r = 20; r <= 23; ++r) put(st, r, 1, kBlankRow);
}

bool no_band(const AppState& st) { return st.current_band == std::string(kNoBand); }
}  // namespace

HomeStation home_station(const AppState& st) { return {st.home, fixed::raw(st.config.own_locator)}; }

// --- ContestScreen ---------------------------------------------------------------

void ContestScreen::run() {
  if (!open_log(st_)) return;
  draw_screen();
  if (!look_.first_label.empty()) show_label(std::string(look_.first_label));
  if (no_band(st_)) {
    open_dialog();
    put(st_, kBottom, 33, "════════════════");
    // The flag is not looked at: ESC only brings the question back, and the loop ends once a band
    // is set.
    bool escaped = false;
    while (no_band(st_)) ask_band(st_, &escaped);
  }
  for (;;) {
    show_message_area();
    const int k = wait_key(st_);
    // Drops keys typed ahead, so a held arrow key does not go on scrolling after it is released.
    st_.console().flush_keys();
    if (!handle(k)) return;
  }
}

void ContestScreen::draw_screen() {
  draw_menu_bar();
  draw_qso_table(st_, 1);
  if (!label_.empty()) show_label(label_);
}

// Keeps the text so that draw_screen can put it back after help or a correction. The parameter is
// a copy because draw_screen passes label_ itself.
void ContestScreen::show_label(std::string label) {
  label_ = std::move(label);
  put(st_, 2, look_.label_col, label_, kLightGreen, kBlue);
}

void ContestScreen::open_dialog() {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, kTop, look_.title_col, look_.title);
}

void ContestScreen::show_scan_window(int total) {
  hide_clock(st_);
  clear_window(st_, kTop, kLeft, kBottom, kRight);
  // Both texts are 18 characters long from column 29, so the running number at column 47 stands
  // right above the total.
  put(st_, 12, 29, "Lettura del QSO n.");
  put(st_, 14, 29, "Totale  dei QSO n." + right_aligned(total, 5));
  st_.colour = st_.palette.key_label();
  put(st_, kBottom, 30, " ESC per interrompere ");
  set_colour(st_, kBlack, kWhite);
  progress_.emplace(st_, 12, 47, kBlack, kWhite, total);
}

bool ContestScreen::scan_progress(int shown) {
  // The screen is refreshed only when the figure was redrawn, but ESC is checked on every call, so
  // a scan can be stopped between two refreshes.
  if (progress_ && progress_->show(shown)) st_.console().present();  // nothing else on the screen changes
  return !st_.console().escape_pressed();
}

// Closes the progress display before anything else, a read error included, and sends the new list
// back to its first row. The notice is only stored here; show_message_area displays it on the next
// pass of run.
void ContestScreen::after_scan(ScanEnd end, const std::string& error) {
  if (progress_) progress_->finish();
  progress_.reset();
  top_ = 1;
  switch (end) {
    case ScanEnd::kReadError: throw FatalError(kErrDiskRead, error);
    case ScanEnd::kInterrupted: notice_ = Notice::kInterrupted; break;
    case ScanEnd::kNothingFound: notice_ = Notice::kNothingFound; break;
    case ScanEnd::kUnknownPrefix: notice_ = Notice::kUnknownPrefix; break;
    case ScanEnd::kDone: notice_ = Notice::kNone; break;
  }
}

void ContestScreen::show_message_area() {
  // Taken and cleared at once, so a notice stays for a single key press; the next pass shows the
  // list or the prompt again.
  const Notice notice = notice_;
  notice_ = Notice::kNone;
  if (notice != Notice::kNone) {
    beep(st_);
    clear_table_area(st_);
  }
  switch (notice) {
    case Notice::kInterrupted:
      // Emptying the list makes the next pass show the prompt rather than part of a scan.
      list().entries.clear();
      put(st_, 21, 7, "Ricerca interrotta. Effettua una scelta usando i tasti sottoelencati.");
      return;
    case Notice::kNothingFound: show_nothing_found(); return;
    case Notice::kUnknownPrefix:
      list().entries.clear();
      show_unknown_prefix();
      return;
    case Notice::kNothingToPrint: put(st_, 21, 28, "Non ci sono QSO da stampare."); return;
    case Notice::kNone: break;
  }
  if (list().count() > 0) {
    show_list();
    set_colour(st_, kYellow, kBlue);
    // Clears what an earlier message or summary left, since the subclass writes its summary over
    // these rows.
    for (int r = 20; r <= 23; ++r) put(st_, r, 1, kBlankRow);
    show_summary();
    return;
  }
  clear_table_area(st_);
  put(st_, 21, 17, "Effettua una scelta usando i tasti sottoelencati.");
}

void ContestScreen::show_list() {
  const ContestList& l = list();
  // The keys move top_ without limits and it is corrected here: with 40 entries, End then PgDn
  // gives 55, which goes back to 40, and Up from 1 gives 0, which becomes 1. The list must not be
  // empty, as std::clamp needs a lower bound no greater than the upper; show_message_area checks
  // that first.
  top_ = std::clamp(top_, 1, l.count());
  const int mode = column_mode();
  for (int i = 0; i < kListRows; ++i) {
    const int row = kFirstRow + i;
    put(st_, row, 1, kEmptyRow, kYellow, kBlue);
    const int index = top_ + i;  // list number
    // Rows past the end of the list stay empty, so with top_ on the last entry only the first row
    // is filled.
    if (index > l.count()) continue;
    const ListEntry& e = l.entries[static_cast<size_t>(index - 1)];
    if (!read_qso(st_, e.qso)) continue;
    show_qso_row(st_, e.qso, mode, row);
    if (!e.dupe) continue;
    st_.colour = Palette::make_attr(st_.palette.entry[kWhite] | 16, st_.palette.entry[kBlue]);
    put(st_, row, 62, "-- DOPPIO --");
    // The last column of a duplicate is overwritten with 0, because it scores nothing whatever its
    // distance; the QSL column has no score and is left alone.
    if (mode != kColumnQsl) put(st_, row, 75, "    0", kLightCyan, kBlue);
  }
}

bool ContestScreen::handle(int k) {
  // Help and correction come first and cover the screen, hence the callback that redraws it.
  if (help_or_correction_key(st_, k, look_.help_topic, [this] { draw_screen(); })) return true;
  const int count = list().count();
  switch (k) {
    case key::kDown: ++top_; break;
    case key::kUp: --top_; break;
    case key::kPgDn: top_ += kListRows; break;
    case key::kPgUp: top_ -= kListRows; break;
    case key::kHome: top_ = 1; break;
    case key::kEnd: top_ = count; break;
    case 'Q': next_column(); break;
    case 'F': {
      open_dialog();
      bool escaped = false;
      // The list was selected for the old band, so a new one empties it; when ask_band returns
      // false it stays.
      if (ask_band(st_, &escaped)) list().entries.clear();
      break;
    }
    case 'E':
      if (count == 0) {
        notice_ = Notice::kNothingToPrint;
        break;
      }
      open_window(st_, kTop, kLeft, kBottom, kRight);
      put(st_, kTop, 32, " Stampa etichette ");
      // numbers() includes duplicates by default, so they get labels too.
      print_qsl_labels(st_, Selection(list().numbers()));
      break;
    case 'S':
      if (count == 0) {
        notice_ = Notice::kNothingToPrint;
        break;
      }
      open_window(st_, kTop, kLeft, kBottom, kRight);
      print();
      break;
    case key::kEsc: return false;
    default:
      // The scan key is set by the subclass at run time and cannot be a case label. Keys handled
      // above take precedence over it, and unknown keys do nothing.
      if (k == look_.scan_key) scan();
      break;
  }
  return true;
}

// --- Dialog questions --------------------------------------------------------

bool ask_text(AppState& st, int row, int col, int length, int lowest, int highest, std::string* out,
              bool (*accept)(const std::string&)) {
  // Without `accept` every answer is taken, even an empty one. A refused answer stays in *out
  // until the next one replaces it.
  FieldSettings f = field_settings(row, col, length, lowest, highest);
  for (;;) {
    if (!read_field(st, f, out)) return false;
    if (!accept || accept(*out)) return true;
    beep(st);
    f.initial.clear();
  }
}

bool ask_station_details(AppState& st, std::string* equipment, std::string* power, std::string* antenna,
                         std::string* height) {
  // Each question clears the one before it. ESC at any of them ends the series, with the earlier
  // answers already stored, so the caller must not use them after false. Text fields take
  // printable ASCII, power and height digits only.
  clear_window(st, kTop, kLeft, kBottom, kRight);
  put(st, 12, 25, "RX-TX ?");
  put(st, 14, 32, "(max. 20 caratteri)");
  if (!ask_text(st, 12, 33, 20, 32, 126, equipment)) return false;
  clear_window(st, kTop, kLeft, kBottom, kRight);
  put(st, 13, 26, "Potenza di uscita Watt ?");
  if (!ask_text(st, 13, 51, 4, '0', '9', power)) return false;
  clear_window(st, kTop, kLeft, kBottom, kRight);
  put(st, 12, 25, "Antenna ?");
  put(st, 14, 32, "(max. 20 caratteri)");
  if (!ask_text(st, 12, 35, 20, 32, 126, antenna)) return false;
  clear_window(st, kTop, kLeft, kBottom, kRight);
  put(st, 13, 29, "Altezza SLM metri ?");
  return ask_text(st, 13, 49, 4, '0', '9', height);
}


// --- Print-outs ---------------------------------------------------------------

std::vector<QsoRecord> read_list_records(AppState& st, const ContestList& list, int from, int count) {
  std::vector<QsoRecord> out;
  if (count <= 0) return out;
  // `from` counts from 0, and from + count must not exceed the list. The list is in log order, so
  // its first and last entries bound the span: for records 120, 125 and 131, 12 records are read
  // and those at offsets 0, 5 and 11 are kept.
  const int lo = list.entries[static_cast<size_t>(from)].qso;
  const int hi = list.entries[static_cast<size_t>(from + count - 1)].qso;
  LogFile log(st.dir, st.log_name);
  const std::vector<QsoRecord> span = log.read_range(lo, hi - lo + 1);
  // A short span would make the offsets below run past its end, so it is fatal; the path stands in
  // when the log gives no message.
  if (static_cast<int>(span.size()) != hi - lo + 1)
    throw FatalError(kErrDiskRead, log.error().empty() ? log.path().string() : log.error());
  out.reserve(static_cast<size_t>(count));
  for (int i = from; i < from + count; ++i) out.push_back(span[static_cast<size_t>(list.entries[i].qso - lo)]);
  return out;
}

PrintLine& PrintLine::at(int col) {
  // Columns count from 1, so at(10) pads to 9 characters. A text of exactly 9 stays on the line;
  // one of 12 is printed by itself and the new line starts with 9 blanks.
  if (static_cast<int>(text_.size()) > col - 1) {
    print_line_cp437(st_, text_);
    text_.clear();
  }
  text_.resize(static_cast<size_t>(col - 1), ' ');
  return *this;
}

// The text is not cleared, so each object serves for one finished line; a second call would print
// it again.
void PrintLine::end() { print_line_cp437(st_, text_); }

bool begin_page(AppState& st, int page, bool continuous) {
  if (page > 1) new_sheet(st, continuous);
  print_line_cp437(st, "");
  // Tested after the empty line is printed, so an ESC given during either call stops the print-out
  // before the page's contents.
  return !st.device_aborted;
}

void empty_lines(AppState& st, int n) {
  for (int i = 0; i < n; ++i) print_line_cp437(st, "");
}

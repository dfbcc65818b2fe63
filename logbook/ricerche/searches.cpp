/*
 * Runs the search screen: a loop shows the state, waits for a key and handles it until ESC. A
 * dialog returns a new SearchRun, or nothing when it is given up; scan() makes it the current run,
 * passes the log through a SearchScanner and leaves the numbers found in it. The next turn of the
 * loop reads those QSOs a page at a time, and the printing functions take the same run. Outcomes
 * without a table travel as flags that are shown once. The country list keeps and restores the
 * screen under it.
 */
#include "logbook/ricerche/searches.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/scan_progress.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"
#include "logbook/core/number_field.h"
#include "logbook/ricerche/search_print.h"
#include "logbook/ricerche/search_run.h"

namespace {
constexpr int kPageRows = 15;  // table rows 4-18
constexpr int kFirstRow = 4;
constexpr int kHelpTopic = 287;
constexpr int kMaxQrb = 20010;  // km, half the earth's circumference

// The dialog box of the searches, the standard print window.
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;

constexpr std::string_view kEmptyRow =
    "║     │        │    │   │   │          │      │      │      │            │     ║";


// CP437 has one byte per character, so the size in bytes is the number of screen columns; UTF-8
// text could come out too long.
int len(const std::string& cp437_text) { return static_cast<int>(cp437_text.size()); }

// Columns given as "a column minus half a length", to the nearest column.
int centred(int base, int length) { return static_cast<int>(std::lround(base - length / 2.0)); }

// CP437 text at (row, col) in palette colours fg on bg.
void put_cp(AppState& st, int row, int col, const std::string& cp437_text, int fg, int bg) {
  set_colour(st, fg, bg);
  put_raw(st, row, col, cp437_text);
}

void say(AppState& st, int row, int col, std::string_view utf8) { put(st, row, col, utf8, kBlack, kWhite); }


FieldSettings field_at(int row, int col, int length, int lowest, int highest) {
  FieldSettings f = field_settings(row, col, length, lowest, highest);
  return f;
}

// Expects digits alone, as the number fields deliver them; empty text gives 0.
int to_number(const std::string& digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

std::string upper(std::string s) {
  // The cast to unsigned char keeps codes from 128 up, such as accented letters, from reaching
  // upcase as negative values.
  for (char& c : s) c = static_cast<char>(cp437::upcase(static_cast<unsigned char>(c)));
  return s;
}

// Holds one visit to the search screen. run_ is the search on show and lasts until another scan
// replaces it or clear_found empties it. The key handlers change this state and leave the drawing
// of the result to show_state() on the next turn of run().
class SearchScreen {
 public:
  explicit SearchScreen(AppState& st) : st_(st) {}
  void run();

 private:
  void draw_menu_bar();
  void draw_screen();
  void show_state();
  void show_page();
  void show_summary();
  // Handles one key; false when the screen is to be left.
  bool handle(int k);
  void open_box(bool titled);

  std::optional<SearchRun> ask_date();
  bool ask_date_part(int row, bool (*valid)(const std::string&), std::string* part);
  std::optional<SearchRun> ask_mode_search();
  std::optional<SearchRun> ask_text(int key);
  std::optional<SearchRun> ask_qrb();
  SearchRun simple_search(int kind);
  void scan(SearchRun next);

  AppState& st_;
  SearchRun run_;
  bool interrupted_ = false;      // one-shot messages of the main loop
  bool nothing_found_ = false;
  bool nothing_to_print_ = false;
};

void SearchScreen::run() {
  if (!open_log(st_)) return;
  draw_screen();
  for (;;) {
    // A stop at the printer concerns the job that was running, so the flag does not carry over
    // into the next turn.
    st_.device_aborted = false;
    show_state();
    const int k = wait_key(st_);
    // Drops the keys that piled up meanwhile, so that a held arrow key does not go on scrolling
    // after its release.
    st_.console().flush_keys();
    if (!handle(k)) return;
  }
}

void SearchScreen::draw_menu_bar() {
  st_.colour = st_.palette.menu_text();
  put(st_, 24, 1, " ");
  int col = menu_entry(st_, 24, 2, "F1", "Help    ");
  // menu_entry returns the column for the next entry, which keeps the line joined. Where the key
  // is not the first letter of a word, the piece before it ends the previous text: "N", "o" and
  // "te" make Note with o as its key.
  for (auto [hot, text] : {std::pair{"C", "orreggi    "}, {"D", "ata      "}, {"M", "odo    "},
                           {"N", "ominativo   "}, {"L", "ocator     N"}, {"o", "te     Q"}, {"R", "B  "}})
    col = menu_entry(st_, 24, col, hot, text);
  put(st_, 25, 1, " Sq");
  col = 4;
  for (auto [hot, text] :
       {std::pair{"u", "are  F"}, {"i", "eld  "}, {"P", "aese  "}, {"Q", "RB/QSL   "}, {"T", "utti   "},
        {"F", "requenza    "}, {"E", "tichette   "}, {"S", "tampa   "}, {"ESC", "i "}})
    col = menu_entry(st_, 25, col, hot, text);
}

void SearchScreen::draw_screen() {
  // Drawing the screen anew goes back to the QSL column; the QSOs found and the position in them
  // stay.
  run_.qrb_mode = kColumnQsl;
  draw_menu_bar();
  draw_qso_table(st_, 2);
}

// A flag is cleared as its message is shown, so the message lasts until the next key. The three
// flags go with an empty list, so the prompt follows if that key starts no search.
void SearchScreen::show_state() {
  const std::string& band = st_.current_band;
  if (interrupted_) {
    interrupted_ = false;
    beep(st_);
    clear_search_area(st_);
    run_.clear_found();
    put(st_, 21, 7, "Ricerca interrotta. Effettua una scelta usando i tasti sottoelencati.");
  } else if (nothing_found_) {
    nothing_found_ = false;
    beep(st_);
    clear_search_area(st_);
    const int kind = run_.search_kind;
    if (kind == kSearchBand) {
      // The fixed words take 49 columns and would start at 16 to be centred on 80; half the length
      // of the band and the file name is taken off that.
      put_cp(st_, 21, centred(16, len(band) + len(st_.log_name)),
             "Non esistono QSO con frequenza " + band + " MHz nel file " + st_.log_name + ".LOG", kLightCyan, kBlue);
    } else if (is_grid_search(kind)) {
      put(st_, 21, 14, "W.W. locators assenti e/o frequenza di ricerca sbagliata.");
    } else {
      put_cp(st_, 21, centred(22, len(run_.search_value) + len(run_.criterion_name) + len(band)),
             "Non esistono QSO con " + run_.criterion_name + " " + run_.search_value + " in banda " + band + " MHz.",
             kLightCyan, kBlue);
    }
  } else if (nothing_to_print_) {
    nothing_to_print_ = false;
    beep(st_);
    clear_search_area(st_);
    put(st_, 21, 28, "Non ci sono QSO da stampare.");
  } else if (run_.found_count() > 0) {
    show_page();
  } else {
    clear_search_area(st_);
    put(st_, 21, 17, "Effettua una scelta usando i tasti sottoelencati.");
  }
}

void SearchScreen::show_page() {
  const int count = run_.found_count();
  // Once a page is drawn, scroll_pos is 15 ahead of its first entry. After a scan it is 1, which
  // gives -14 and is raised to 1; the page then stores 16, and Down makes it 17, hence entry 2.
  // Beyond the end the last entry is shown alone in the top row.
  int first = run_.scroll_pos - kPageRows;
  if (first > count)
    first = count;
  else if (first < 1)
    first = 1;
  // With 40 found and the first at 31, 10 rows are filled and the other five stay empty.
  const int shown = std::min(kPageRows, count - first + 1);
  const std::span<const int> numbers(run_.found.data() + first - 1, static_cast<size_t>(shown));
  const std::vector<QsoRecord> recs = read_qsos(st_, numbers);
  for (int i = 0; i < kPageRows; ++i) {
    // The empty row first, so that nothing of a window or a wider column stays.
    put(st_, kFirstRow + i, 1, kEmptyRow, kYellow, kBlue);
    if (i >= shown) continue;
    // show_qso_row is given a number and no record, so the record travels in current_qso. For
    // squares and fields its locator is cut for the drawing, and the whole record is put back
    // right after.
    st_.current_qso = recs[static_cast<size_t>(i)];
    if (is_grid_search(run_.search_kind))
      fixed::set(st_.current_qso.locator, fixed::raw(st_.current_qso.locator).substr(0, run_.grid_length));
    show_qso_row(st_, numbers[static_cast<size_t>(i)], run_.qrb_mode, kFirstRow + i);
    st_.current_qso = recs[static_cast<size_t>(i)];
  }
  // Stored after the limits were applied, so that keys pressed beyond either end do not add up and
  // have to be undone one by one.
  run_.scroll_pos = first + kPageRows;
  st_.list_position = run_.scroll_pos;
  show_summary();
}

void SearchScreen::show_summary() {
  set_colour(st_, kYellow, kBlue);
  for (int r = 20; r <= 22; ++r) put(st_, r, 1, "║" + std::string(78, ' ') + "║");
  set_colour(st_, kLightCyan, kBlue);
  const std::string& band = st_.current_band;
  const std::string found = cp437::from_utf8(spaced(run_.found_count()));
  switch (run_.search_kind) {
    case kSearchBand:
      put_raw(st_, 21, 20, "Trovato/i n." + found + "QSO in banda " + band + " MHz.");
      break;
    case kSearchBestDx:
      put_raw(st_, 21, 21, "Migliore DX in banda " + band + " MHz  Km" + spaced(run_.best_qrb));
      break;
    case kSearchSquares:
    case kSearchFields: {
      const bool squares = run_.search_kind == kSearchSquares;
      put(st_, 20, 4, (squares ? "Squares collegati  n." : "Fields collegati  n.") + found);
      put(st_, 21, 4, (squares ? "Squares confermati n." : "Fields confermati n.") + spaced(run_.confirmed_count));
      put(st_, 20, 51, "In attesa della QSL n." + spaced(run_.awaiting_count));
      put(st_, 21, 51, "QSL non richieste   n." + spaced(run_.unrequested_count));
      break;
    }
    default:
      put_raw(st_, 21, centred(20, len(run_.search_value) + len(run_.criterion_name) + 2),
              "Trovato/i n." + found + "QSO con " + run_.criterion_name + " " + run_.search_value + " in banda " +
                  band + " MHz.");
      break;
  }
}

bool SearchScreen::handle(int k) {
  // A key taken here skips the switch; the callback lets the helper bring back this screen's frame
  // and menu.
  if (help_or_correction_key(st_, k, kHelpTopic, [this] { draw_screen(); })) return true;
  switch (k) {
    // The movement keys shift scroll_pos without a limit, and show_page brings it into range. End
    // aims at the count plus 15, which makes the last entry the first one shown.
    case key::kDown: ++run_.scroll_pos; break;
    case key::kUp: --run_.scroll_pos; break;
    case key::kPgDn: run_.scroll_pos += kPageRows; break;
    case key::kPgUp: run_.scroll_pos -= kPageRows; break;
    case key::kEnd: run_.scroll_pos = run_.found_count() + kPageRows; break;
    case key::kHome: run_.scroll_pos = 1; break;
    case 'D':
      // A dialog given up returns nothing and leaves run_ untouched, so a former result is drawn
      // again over the box. The other dialogs that return a SearchRun work the same way.
      if (auto next = ask_date()) scan(std::move(*next));
      break;
    case 'M':
      if (auto next = ask_mode_search()) scan(std::move(*next));
      break;
    case 'N':
    case 'L':
    case 'O':
      if (auto next = ask_text(k)) scan(std::move(*next));
      break;
    case 'R':
      if (auto next = ask_qrb()) scan(std::move(*next));
      break;
    case 'P': {
      const std::optional<PickedCountry> c = pick_search_country(st_);
      if (!c) {
        // Unlike the dialogs above, leaving the country list without a choice drops the former
        // result.
        run_.clear_found();
        break;
      }
      SearchRun next = simple_search(kSearchCountry);
      next.search_value = c->name;
      next.chosen_country = c->number;
      open_box(false);
      scan(std::move(next));
      break;
    }
    case 'T':
    case 'U':
    case 'I':
      open_box(false);
      scan(simple_search(k == 'T' ? kSearchBand : k == 'U' ? kSearchSquares : kSearchFields));
      break;
    case 'Q':
      // A fields search keeps its QSL column. Elsewhere the heading changes at once and the rows
      // follow when show_page draws them in the new mode.
      if (run_.search_kind == kSearchFields) break;
      run_.qrb_mode = run_.qrb_mode == kColumnQsl ? kColumnQrb : kColumnQsl;
      put(st_, 2, 76, run_.qrb_mode == kColumnQrb ? "QRB" : "QSL", kLightGreen, kBlue);
      break;
    case 'F': {
      open_box(true);
      bool escaped = false;
      // The QSOs found were matched against the band in use at their scan, so they are dropped
      // when ask_band returns true.
      if (ask_band(st_, &escaped)) run_.clear_found();
      break;
    }
    case 'E':
      // An empty list opens no window and ends in a message on the next turn; print_search_labels
      // and print_search are thus called with at least one QSO.
      if (run_.found_count() == 0)
        nothing_to_print_ = true;
      else
        print_search_labels(st_, run_);
      break;
    case 'S':
      if (run_.found_count() == 0)
        nothing_to_print_ = true;
      else
        print_search(st_, run_);
      break;
    case key::kEsc: return false;
    default: break;
  }
  return true;
}

void SearchScreen::open_box(bool titled) {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  if (titled) say(st_, 10, 36, " Ricerche ");
}

// --- Dialogs -------------------------------------------------------------------

bool valid_day(const std::string& d) { return d.size() == 2 && d > "00" && d < "32"; }
// With the length fixed at two, digits compare as text in the order of their numbers. "01" is
// accepted and "1" refused.
bool valid_month(const std::string& m) { return m.size() == 2 && m >= "01" && m <= "12"; }
bool valid_year(const std::string& y) { return y.size() == 2; }

// False means that the field was given up. An empty answer is a valid one: it stands for any value
// and is shown as two asterisks.
bool SearchScreen::ask_date_part(int row, bool (*valid)(const std::string&), std::string* part) {
  FieldSettings f = field_at(row, 42, 2, '0', '9');
  for (;;) {
    std::string t;
    if (!read_field(st_, f, &t)) return false;
    if (t.empty()) {
      say(st_, row, 42, "**");
      *part = "**";
      return true;
    }
    if (valid(t)) {
      *part = t;
      return true;
    }
    beep(st_);
    f.initial.clear();
  }
}

std::optional<SearchRun> SearchScreen::ask_date() {
  open_box(true);
  for (;;) {
    say(st_, 12, 33, "giorno ?");
    say(st_, 13, 35, "mese ?");
    say(st_, 14, 35, "anno ?");
    std::string day, month, year;
    if (!ask_date_part(12, valid_day, &day) || !ask_date_part(13, valid_month, &month) ||
        !ask_date_part(14, valid_year, &year))
      return std::nullopt;
    // A part that is given adds its bit: month and year without a day make 2 + 4 = 6, with a text
    // such as "**.02.25". Three empty answers make 0, which would set no condition at all and is
    // refused.
    const int kind = (day != "**" ? 1 : 0) + (month != "**" ? 2 : 0) + (year != "**" ? 4 : 0);
    if (kind > 0) {
      SearchRun next = simple_search(kind);
      next.search_value = day + "." + month + "." + year;
      return next;
    }
    beep(st_);
    clear_window(st_, kTop, kLeft, kBottom, kRight);
    say(st_, 12, 28, "Devi specificare almeno uno");
    say(st_, 14, 28, "dei tre dati richiesti.");
    wait_for_esc(st_);
    clear_window(st_, kTop, kLeft, kBottom, kRight);
  }
}

std::optional<SearchRun> SearchScreen::ask_mode_search() {
  open_box(true);
  say(st_, 13, 33, "Modo (2X) ?");
  FieldSettings f = field_at(13, 45, 3, '0', 'Z');  // digits for FT8, JT6 ...
  for (;;) {
    std::string mode;
    if (!read_field(st_, f, &mode)) return std::nullopt;
    // The field lets through more characters than a mode can have, so is_mode_code decides; a
    // refused text is cleared and asked again.
    if (is_mode_code(mode)) {
      SearchRun next = simple_search(kSearchMode);
      next.search_value = mode;
      return next;
    }
    beep(st_);
    f.initial.clear();
  }
}

std::optional<SearchRun> SearchScreen::ask_text(int key) {
  SearchRun next;
  FieldSettings f;
  open_box(true);
  // The branches start with the search at the start of the field; the question that follows may
  // turn it into a search anywhere in it.
  if (key == 'N') {
    next = simple_search(kSearchCallStart);
    say(st_, 13, 29, "Nominativo ?");
    f = field_at(13, 42, 10, '/', 'Z');
  } else if (key == 'L') {
    next = simple_search(kSearchLocatorStart);
    say(st_, 13, 29, "WW locator ?");
    f = field_at(13, 42, 6, '0', 'X');
  } else {
    next = simple_search(kSearchNotesStart);
    say(st_, 13, 35, "Note ?");
    f = field_at(13, 42, 12, 32, 254);
  }
  for (;;) {
    if (!read_field(st_, f, &next.search_value)) return std::nullopt;
    if (!next.search_value.empty()) break;
    // The callsign is required; the locator and the notes simply go on.
    if (key == 'N') beep(st_);
  }
  clear_window(st_, kTop, kLeft, kBottom, kRight);
  say(st_, 12, 26, "Controllo solamente all'inizio");
  say(st_, 14, 26, "del campo" + upper(next.search_title) + "(S/N) ?");
  // The question starts at column 26 and takes 9 + title + 7 columns. With the 6 characters of "
  // Note " it ends at 47, and the marker stands at 49 after one blank.
  answer_marker(st_, 14, 43 + len(next.search_title));
  switch (ask_yes_no(st_)) {
    case YesNo::kYes: return next;
    // Relies on the order of SearchKind, where the kind for anywhere comes right after the one for
    // the start: 9 becomes 10, 11 becomes 12 and 13 becomes 14.
    case YesNo::kNo: ++next.search_kind; return next;
    case YesNo::kEscape: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<SearchRun> SearchScreen::ask_qrb() {
  open_box(true);
  say(st_, 12, 28, "QRB compreso tra Km ?");
  say(st_, 13, 43, "e Km ?");
  say(st_, 14, 25, "(premi INVIO per il migliore DX)");
  FieldSettings f = field_at(12, 50, 5, '0', '9');
  int qrb_min = 0;
  for (;;) {
    std::string t;
    if (!read_field(st_, f, &t)) return std::nullopt;
    // An empty first distance chooses the best DX, and the second one is not asked.
    if (t.empty()) return simple_search(kSearchBestDx);
    qrb_min = to_number(t);
    if (qrb_min > 0 && qrb_min <= kMaxQrb) break;
    beep(st_);
    f.initial.clear();
  }
  int qrb_max = 0;
  // The first distance is passed as the lower limit of the second, so that the range does not run
  // backwards.
  if (!ask_number(st_, 13, 50, 5, qrb_min, kMaxQrb, &qrb_max)) return std::nullopt;
  SearchRun next = simple_search(kSearchQrbRange);
  next.qrb_min = qrb_min;
  next.qrb_max = qrb_max;
  const std::string range = std::to_string(qrb_min) + " a " + std::to_string(qrb_max);
  // Follows the criterion name "QRB da" in the messages, which then read "QSO con QRB da 500 a
  // 1000 Km".
  next.search_value = range + " Km";
  next.search_title = " QRB da " + range + " Km ";
  return next;
}

// A new search of the kind with its names and titles.
SearchRun SearchScreen::simple_search(int kind) {
  SearchRun next;
  next.search_kind = kind;
  switch (kind) {
    case kSearchMode: next.criterion_name = "modo"; next.search_title = " Modo "; break;
    // The kinds that look anywhere in a field have no case here: ask_text() makes them from these
    // and so keeps the names. Passed in directly, they would get the names of a date search.
    case kSearchCallStart: next.criterion_name = "nominativo"; next.search_title = " Nominativo "; break;
    case kSearchLocatorStart: next.criterion_name = "WW locator"; next.search_title = " Locator "; break;
    case kSearchNotesStart: next.criterion_name = "nota"; next.search_title = " Note "; break;
    case kSearchBand:
      next.criterion_name = "frequenza";
      next.search_title = " QSO su " + st_.current_band + " MHz ";
      break;
    case kSearchQrbRange: next.criterion_name = "QRB da"; break;
    case kSearchBestDx:
      // The message of a best-DX search that found no QSO with a distance.
      next.criterion_name = "QRB";
      next.search_value = "noto";
      next.search_title = " Migliore DX ";
      break;
    case kSearchCountry: next.criterion_name = "il paese"; next.search_title = " Paese "; break;
    // Squares and fields need no criterion name, as their messages are worded apart. grid_length
    // is the number of locator characters kept: 4 as in JN45, 2 as in JN.
    case kSearchSquares: next.search_title = " Square "; next.grid_length = 4; break;
    case kSearchFields: next.search_title = " Field "; next.grid_length = 2; break;
    default: next.criterion_name = "data"; next.search_title = " Data "; break;  // 1-7
  }
  return next;
}

// --- The scan ------------------------------------------------------------------

void SearchScreen::scan(SearchRun next) {
  // The former result is gone from here on, even when the scan is interrupted.
  run_ = std::move(next);
  run_.scroll_pos = 1;
  run_.qrb_mode = kColumnQsl;
  put(st_, 2, 76, "QSL", kLightGreen, kBlue);
  hide_clock(st_);
  clear_window(st_, kTop, kLeft, kBottom, kRight);
  // Draws the top border anew from column 24 to 57, so that nothing of a dialog's title stays
  // beside the new one.
  put_repeat(st_, kTop, 24, "═", 34);
  put_raw(st_, kTop, centred(41, len(run_.search_title)), run_.search_title);
  LogFile log(st_.dir, st_.log_name);
  st_.qso_count = log.qso_count();
  say(st_, 12, 29, "Lettura del QSO n.");
  say(st_, 14, 29, "Totale  dei QSO n." + right_aligned(st_.qso_count, 5));
  st_.colour = st_.palette.key_label();
  put(st_, 16, 30, " ESC per interrompere ");
  set_colour(st_, kBlack, kWhite);

  // The scanner keeps a reference to run_, which must not be replaced before finish(). Band and
  // home position are handed over once and hold for the whole scan.
  SearchScanner scanner(run_, {st_.current_band, st_.home, fixed::raw(st_.config.own_locator)});
  bool stopped = false;
  ProgressNumber progress(st_, 12, 47, kBlack, kWhite, st_.qso_count);
  // ESC is looked for before a QSO is added. Returning false ends the reading, and stopped tells
  // this end from the others.
  const LogFile::Scan result = log.for_each([&](int n, const QsoRecord& q) {
    if (st_.console().escape_pressed()) {
      stopped = true;
      return false;
    }
    progress.show(n);
    st_.console().present();
    scanner.add(n, q);
    return true;
  });
  progress.finish();
  if (stopped) {
    interrupted_ = true;
    // A partial result is dropped, since finish() has not run and squares or fields would be
    // neither sorted nor counted.
    run_.clear_found();
    return;
  }
  if (result == LogFile::Scan::Failed)
    throw FatalError(kErrDiskRead, log.error().empty() ? log.path().string() : log.error());
  // Has to run before the list is shown or printed, because the order and the counts of squares
  // and fields are made here.
  scanner.finish();
  if (run_.found.empty())
    nothing_found_ = true;
  else
    clear_search_area(st_);
}
}  // namespace

// The screen object lives for this one call, so a new visit starts without a former result.
void searches(AppState& st) { SearchScreen(st).run(); }

void clear_search_area(AppState& st) {
  set_colour(st, kYellow, kBlue);
  for (int r = kFirstRow; r < kFirstRow + kPageRows; ++r) put(st, r, 1, kEmptyRow);
  for (int r = 20; r <= 22; ++r) put(st, r, 1, "║" + std::string(78, ' ') + "║");
  // Leaves light cyan on blue in force, the colour in which show_state() then writes its message.
  set_colour(st, kLightCyan, kBlue);
}

// The screen and the colour are saved first and put back after the loop, whether a country was
// chosen or not. An empty result means ESC or a list without countries.
std::optional<PickedCountry> pick_search_country(AppState& st) {
  const ScreenStore saved = st.screen().memory();
  const uint8_t saved_colour = st.colour;
  draw_esc_frame(st);
  draw_country_table(st);
  set_colour(st, kLightCyan, kBlue);
  put(st, 5, 11, "Posiziona, tramite i tasti-direzione, il paese di cui  vuoi");
  put(st, 6, 11, "cercare i QSO tra le due frecce lampeggianti e premi INVIO.");
  put(st, 7, 11, "I paesi sono  elencati  in  ordine  di  prefisso  primario.");

  const auto& recs = st.countries.records();
  // At least 1 even for an empty list, as std::clamp needs an upper limit that is not below the
  // lower one.
  const int last = std::max(1, static_cast<int>(recs.size()));
  std::optional<PickedCountry> chosen;
  int t = 1;
  for (bool done = false; !done;) {
    show_country_list(st, t);
    const int k = wait_key(st);
    st.console().flush_keys();
    switch (k) {
      case key::kDown: ++t; break;
      case key::kUp: --t; break;
      case key::kPgDn: t += 10; break;
      case key::kPgUp: t -= 10; break;
      case key::kEnd: t = last; break;
      case key::kHome: t = 1; break;
      case key::kEnter:
        // An empty country file offers nothing to choose.
        if (!recs.empty()) {
          const CountryEntry& e = recs[static_cast<size_t>(t - 1)];
          chosen = PickedCountry{e.country_number, fixed::text(e.country_name)};
        }
        done = true;
        break;
      case key::kEsc: done = true; break;
      default: break;
    }
    // A step may leave the list: with 100 countries PgDn from 95 gives 105 and comes back to 100,
    // and Up from 1 gives 0 and comes back to 1. This keeps the index t - 1 valid for ENTER.
    t = std::clamp(t, 1, last);
  }
  st.screen().load(saved);
  st.colour = saved_colour;
  return chosen;
}

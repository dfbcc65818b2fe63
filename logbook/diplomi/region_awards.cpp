/*
 * Lets the user scan the log for QSOs whose notes name a province, county or state, and shows,
 * prints and labels the one QSO that stands for each region. RegionRun holds the standing: start
 * sizes it to the region table, add takes the QSOs one by one, and finish derives the QSL totals,
 * so the three run in that order. RegionAwardScreen drives it from the keyboard in a loop that
 * draws and then handles one key. The three awards share this code and differ only in their
 * RegionScreenText and region table. Commands report failure through pending_, which the next
 * drawing turns into a message.
 */
#include "logbook/diplomi/region_awards.h"

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"
#include "logbook/diplomi/award_common.h"

// --- The standing ------------------------------------------------------------

std::optional<std::string> region_code(const QsoRecord& q, std::string_view marker, int code_width) {
  // The code is the code_width characters right after the first occurrence of the marker: with
  // marker "#" and width 2, notes holding "#RM" give "RM". Notes that end sooner give a shorter
  // code, or an empty one when the marker comes last.
  const std::string notes = fixed::raw(q.notes);
  const size_t at = notes.find(marker);
  // An empty marker would be found at position 0 of any notes, so it counts as no code.
  if (marker.empty() || at == std::string::npos) return std::nullopt;
  return notes.substr(at + marker.size(), static_cast<size_t>(code_width));
}

void RegionRun::start(const RegionTable& table, std::string band, std::string mode, std::string marker) {
  band_ = std::move(band);
  award_mode = std::move(mode);
  marker_text = std::move(marker);
  code_width_ = table.layout().code_width;
  // One holder per region in table order, so position i belongs to table region i + 1; qso 0 means
  // nothing worked yet.
  region_qso.assign(static_cast<size_t>(table.size()), RegionHolder{});
  index_.clear();
  // The table counts from 1 and the index from 0: the third region is stored as 2. If two regions
  // had the same code, try_emplace would keep the first.
  for (int i = 0; i < table.size(); ++i) index_.try_emplace(table.at(i + 1).code, i);
  worked_count = confirmed_count = awaiting_count = unsent_count = 0;
}

// Empties the holders but keeps their number, the code index, the mode and the marker, so the
// screen can still name the mode in a message afterwards.
void RegionRun::clear() {
  for (RegionHolder& h : region_qso) h = RegionHolder{};
  worked_count = confirmed_count = awaiting_count = unsent_count = 0;
}

RegionRun::Take RegionRun::add(int n, const QsoRecord& q) {
  if (is_beacon(q.callsign) || is_no_report(q.rst_sent) || is_no_report(q.rst_rcvd))
    return Take::kPassed;
  const std::optional<std::string> code = region_code(q, marker_text, code_width_);
  // Band and mode are tested before the code is looked up, so an unknown code in a QSO outside the
  // award does not stop the scan.
  if (!code || !band_matches(q, band_) || !mode_matches(q, award_mode)) return Take::kPassed;
  // Padding brings a code cut short by the end of the notes to full width before the lookup. An
  // empty code is still looked up, and is reported as unknown if the table lacks it.
  const auto it = index_.find(fixed::pad(*code, static_cast<size_t>(code_width_)));
  if (it == index_.end()) return Take::kUnknownCode;
  RegionHolder& h = region_qso[static_cast<size_t>(it->second)];
  // Only the first QSO of a region raises worked_count. A later one can replace the holder, when
  // takes_over prefers its QSL state to the held one, but the region stays counted once.
  if (h.qso == 0) {
    ++worked_count;
    h = {n, q.qsl_sent, q.qsl_rcvd};
  } else if (takes_over(h.qsl_sent, h.qsl_rcvd, q.qsl_sent, q.qsl_rcvd)) {
    h = {n, q.qsl_sent, q.qsl_rcvd};
  }
  return Take::kCounted;
}

// Counts the QSL states only now because a holder may change hands during the scan; counting in
// add would include QSOs that were later replaced. The totals are assigned, not added, so a second
// call gives the same result.
void RegionRun::finish() {
  QslCounts c;
  for (const RegionHolder& h : region_qso)
    if (h.qso > 0) c.add(h.qsl_sent, h.qsl_rcvd);
  confirmed_count = c.confirmed;
  awaiting_count = c.awaiting;
  unsent_count = c.unsent;
}

// --- The screens ---------------------------------------------------------------

namespace {
// The box shared by the questions of scan, band change, labels and printing.
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;

// What the three screens do differently.
struct RegionScreenText {
  // The three constants below fill this struct by position, so a field added or moved here must be
  // added or moved in each of them.
  RegionKind kind;
  const char* title;  // box title of the scan and of "F"
  int title_col;
  // The letter that starts the scan. Counties use O because C already stands for the correction in
  // their menu, which is why that menu splits "Contee" after its first letter.
  int scan_key;
  std::vector<MenuItem> menu;
  AwardTable table;
  int help_topic;
  const char* nothing;  // "Non ho trovato nessuna ... in banda "
  int nothing_col;
  const char* unknown;  // "contiene la sigla di ..."
  // Each summary label starts at summary_col and its value follows directly, right-aligned in
  // summary_width columns.
  int summary_col, summary_width;
  const char* summary[4];
  const char* band_word;
  int band_col;  // the right-hand copy of the band and mode texts
  // Makes print ask for fixed or portable operation and adds the answer to the heading of the
  // pages.
  bool category;
  const char* print_word;
  int pag_blanks;
  const char* print_header;
  const char* only_confirmed;
  const char* worked_label;
  const char* confirmed_label;
  bool signature;
};

// Must stay above kCounties and kStates: both copy it during static initialization, which runs in
// order of definition within a source file.
const std::vector<int> kCountyBorders = {1, 7, 16, 21, 25, 29, 40, 44, 50, 80};

const RegionScreenText kProvinces{
    RegionKind::Province, " WAIP ", 38, 'W',
    {{"F1", "Help     "}, {"C", "orreggi     "}, {"W", "AIP     "}, {"F", "requenza     "},
     {"E", "tichette      "}, {"S", "tampa      "}, {"ESC", "i "}},
    {{1, 7, 16, 21, 25, 29, 40, 44, 47, 61, 65, 80},
     15,
     "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL     PROVINCIA   PREF.   REGIONE"},
    429, "Non ho trovato nessuna provincia in banda ", 10, "contiene la sigla di una provincia sconosciuta.",
    29, 3, {"Province collegate  ", "Province confermate ", "In attesa di QSL    ", "QSL non inviate     "},
    "WAIP ", 66, true, "WAIP", 35,
    " N.    DATA   UTC  MHz   MODO   NOMINATIVO QSL  PROVINCIA         REGIONE",
    "Province confermate n.", "Province collegate  n.", "Province confermate n.", true};

const RegionScreenText kCounties{
    RegionKind::County, " Contee ", 37, 'O',
    {{"F1", "Help     "}, {"C", "orreggi     C"}, {"o", "ntee     "}, {"F", "requenza     "},
     {"E", "tichette     "}, {"S", "tampa     "}, {"ESC", "i "}},
    {kCountyBorders, 15, "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL SIGLA     CONTEA"},
    507, "Non ho trovato nessuna contea in banda ", 11, "contiene la sigla di una contea sconosciuta.",
    31, 2, {"Contee collegate  ", "Contee confermate ", "In attesa di QSL  ", "QSL non inviate   "},
    "Contee ", 65, false, "Contee", 29,
    " N.    DATA   UTC  MHz   MODO   NOMINATIVO QSL  SIGLA  CONTEA",
    "Contee confermate n.", "Contee collegate    n.", "Contee confermate   n.", false};

const RegionScreenText kStates{
    RegionKind::State, " WAS ", 38, 'W',
    {{"F1", "Help      "}, {"C", "orreggi      "}, {"W", "AS      "}, {"F", "requenza     "},
     {"E", "tichette     "}, {"S", "tampa     "}, {"ESC", "i "}},
    {kCountyBorders, 15, "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL SIGLA     STATO"},
    559, "Non ho trovato nessuno stato in banda ", 11, "contiene la sigla di uno stato sconosciuto.",
    31, 2, {"Stati collegati  ", "Stati confermati ", "In attesa di QSL ", "QSL non inviate  "},
    "WAS ", 67, false, "WAS", 35,
    " N.    DATA   UTC  MHz   MODO   NOMINATIVO QSL  SIGLA   STATO",
    "Stati confermati n.", "Stati collegati     n.", "Stati confermati    n.", false};

const RegionScreenText& texts_for(RegionKind kind) {
  switch (kind) {
    case RegionKind::County: return kCounties;
    case RegionKind::State: return kStates;
    default: return kProvinces;
  }
}

const RegionTable& table_for(const AppState& st, RegionKind kind) {
  switch (kind) {
    case RegionKind::County: return st.counties;
    case RegionKind::State: return st.states;
    default: return st.provinces;
  }
}

class RegionAwardScreen {
 public:
  RegionAwardScreen(AppState& st, RegionKind kind)
      : st_(st), t_(texts_for(kind)), table_(table_for(st, kind)) {}
  void run();

 private:
  enum class Message { kNone, kInterrupted, kNothing, kUnknownCode, kNothingToPrint };

  void draw_screen();
  void show();
  void message();
  void show_page();
  void show_region(int row, const Region& r);
  void show_summary();
  void handle(int k);
  void scan();
  bool ask_marker(std::string* marker);
  void change_band();
  Selection worked_numbers() const;
  void labels();
  void print();
  bool ask_category(std::string* category);
  void print_pages(bool continuous, bool only_confirmed, const std::string& category);
  std::string region_line(int line_no, const Region& r, const QsoRecord& q) const;

  AppState& st_;
  const RegionScreenText& t_;
  const RegionTable& table_;
  RegionRun run_;
  // After a page is drawn this is the number of its first region plus 15, so the first page leaves
  // 16.
  int scroll_pos_ = 1;
  // The message for the next drawing only; message() resets it.
  Message pending_ = Message::kNone;
  // Set by scan when a code is not in the table, and read only for the kUnknownCode message.
  int unknown_qso_ = 0;
  bool leave_ = false;
};

void RegionAwardScreen::run() {
  if (!open_log(st_)) return;
  draw_screen();
  while (!leave_) {
    // Cleared on each pass so that an abort during one command does not end the next print, which
    // tests this flag from its first page on.
    st_.device_aborted = false;
    show();
    handle(award_key(st_));
  }
}

void RegionAwardScreen::draw_screen() {
  ::draw_menu_bar(st_, 25, t_.menu);
  draw_award_table(st_, t_.table);
}

void RegionAwardScreen::show() {
  // An empty standing with nothing pending also goes to message(), which then shows the plain
  // prompt to make a choice.
  if (pending_ != Message::kNone || run_.worked_count == 0) {
    message();
    return;
  }
  show_page();
}

void RegionAwardScreen::message() {
  beep(st_);
  // The messages use rows 20 to 22, which the summary also writes, so the old text has to go
  // first.
  blank_list_and_summary(st_, t_.table);
  set_colour(st_, kLightCyan, kBlue);
  switch (pending_) {
    case Message::kInterrupted:
      put(st_, 21, 7, "Ricerca interrotta. Effettua una scelta usando i tasti sottoelencati.");
      break;
    case Message::kNothing:
      put(st_, 21, t_.nothing_col,
          t_.nothing + cp437::to_utf8(st_.current_band) + " MHz in modo " + run_.award_mode + ".");
      put(st_, 22, 10, "Verifica il carattere identificativo, la frequenza e il modo.");
      break;
    case Message::kUnknownCode:
      put(st_, 20, 12, "Il QSO n." + spaced(unknown_qso_) + t_.unknown);
      put(st_, 21, 12, "Verifica che il carattere identificativo sia corretto.");
      put(st_, 22, 12, "Premi C per effettuare l'eventuale correzione del QSO.");
      break;
    case Message::kNothingToPrint: put(st_, 21, 28, "Non ci sono QSO da stampare."); break;
    case Message::kNone: put(st_, 21, 17, "Effettua una scelta usando i tasti sottoelencati."); break;
  }
  pending_ = Message::kNone;
}

void RegionAwardScreen::show_page() {
  const int count = table_.size();
  // The keys move scroll_pos_ without limits and the page start is clamped here. In a table of 110
  // regions, End sets 125, which gives 110 and is cut to 97; Home sets 1, which gives -14 and is
  // raised to 1.
  int first = scroll_pos_ - 15;
  if (first > count - 13)
    first = count - 13;
  else if (first < 1)
    first = 1;
  // A table shorter than a page starts at its first region.
  if (first < 1) first = 1;
  blank_list_and_summary(st_, t_.table);
  for (int i = 0; i < t_.table.data_rows && first + i <= count; ++i) {
    const int row = t_.table.first_row() + i;
    const int region = first + i;
    show_region(row, table_.at(region));
    // Every region is listed, worked or not; the QSO columns are filled only where a QSO stands
    // and can be read.
    const RegionHolder& h = run_.region_qso[static_cast<size_t>(region - 1)];
    if (h.qso > 0)
      if (std::optional<QsoRecord> q = read_listed_qso(st_, h.qso)) show_qso_part(st_, row, h.qso, *q);
  }
  // Written back from the clamped start, so presses beyond either end do not pile up and the first
  // key the other way moves the list at once.
  scroll_pos_ = first + 15;
  show_summary();
}

void RegionAwardScreen::show_region(int row, const Region& r) {
  set_colour(st_, kLightCyan, kBlue);
  if (t_.kind == RegionKind::Province) {
    put_raw(st_, row, 45, r.code);
    put_raw(st_, row, 48, r.name);
    put_raw(st_, row, 62, r.prefix);
    put_raw(st_, row, 66, r.region);
  } else {
    put_raw(st_, row, 46, r.code);
    put_raw(st_, row, 52, r.name);
  }
}

void RegionAwardScreen::show_summary() {
  // The order must match that of the summary labels.
  const int values[4] = {run_.worked_count, run_.confirmed_count, run_.awaiting_count, run_.unsent_count};
  for (int i = 0; i < 4; ++i) {
    const std::string label = t_.summary[i];
    put(st_, 20 + i, t_.summary_col, label, kLightCyan, kBlue);
    // The label's length in bytes serves as its width in columns, which holds as long as the
    // labels are plain ASCII.
    put(st_, 20 + i, t_.summary_col + static_cast<int>(label.size()), right_aligned(values[i], t_.summary_width),
        kBrightWhite, kBlue);
  }
  for (int col : {4, t_.band_col}) {
    put_cp437(st_, 20, col, t_.band_word + st_.current_band + " MHz", kYellow, kBlue);
    put(st_, 21, col, "Modo " + run_.award_mode);
  }
}

void RegionAwardScreen::handle(int k) {
  // Help and correction are offered the key first; the callback redraws the menu and table frame.
  if (help_or_correction_key(st_, k, t_.help_topic, [this] { draw_screen(); })) return;
  switch (k) {
    case key::kDown: ++scroll_pos_; break;
    case key::kUp: --scroll_pos_; break;
    case key::kPgDn: scroll_pos_ += 15; break;
    case key::kPgUp: scroll_pos_ -= 15; break;
    case key::kEnd: scroll_pos_ = table_.size() + 15; break;
    case key::kHome: scroll_pos_ = 1; break;
    case 'F': change_band(); break;
    case 'E': labels(); break;
    case 'S': print(); break;
    case key::kEsc: leave_ = true; break;
    default:
      // The scan key differs between awards and is known only at run time, so it cannot be a case
      // label.
      if (k == t_.scan_key) scan();
      break;
  }
}

bool RegionAwardScreen::ask_marker(std::string* marker) {
  clear_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 13, 26, "Carattere identificativo ?");
  FieldSettings f = field_settings(13, 53, 4, 32, 255);
  for (;;) {
    FieldResult r = edit_field(st_, f);
    if (r.outcome == FieldOutcome::kEsc) return false;
    // Enter on an empty field only beeps, since an empty marker would match no QSO. Whatever was
    // typed is offered again until Enter confirms it or ESC leaves.
    if (r.outcome == FieldOutcome::kEnter && !r.text.empty()) {
      *marker = r.text;
      return true;
    }
    if (r.outcome == FieldOutcome::kEnter) beep(st_);
    f.initial = r.text;
  }
}

void RegionAwardScreen::scan() {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 10, t_.title_col, t_.title);
  bool escaped = false;
  std::string mode = ask_mode(st_, &escaped);
  // Leaving either question with ESC keeps the previous standing, because start() runs only after
  // both are answered.
  if (escaped) return;
  std::string marker;
  if (!ask_marker(&marker)) return;
  run_.start(table_, st_.current_band, std::move(mode), std::move(marker));
  scroll_pos_ = 1;
  // Returning false stops the scan at the first unknown code, so that the user can correct that
  // QSO and scan again.
  const ScanEnd end = scan_log(st_, [this](int n, const QsoRecord& q) {
    if (run_.add(n, q) != RegionRun::Take::kUnknownCode) return true;
    unknown_qso_ = n;
    return false;
  });
  if (end != ScanEnd::kDone) {
    // A partial standing is dropped, so the list never shows the result of an unfinished scan.
    run_.clear();
    pending_ = end == ScanEnd::kInterrupted ? Message::kInterrupted : Message::kUnknownCode;
    return;
  }
  // finish() can be skipped here because start() has already set the totals to zero.
  if (run_.worked_count == 0) {
    pending_ = Message::kNothing;
    return;
  }
  run_.finish();
}

void RegionAwardScreen::change_band() {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 10, t_.title_col, t_.title);
  bool escaped = false;
  // The summary and the printed heading take the band from current_band, so a standing counted on
  // the old band must not remain beside the new one.
  if (ask_band(st_, &escaped)) run_.clear();
}

Selection RegionAwardScreen::worked_numbers() const {
  std::vector<int> numbers;
  for (const RegionHolder& h : run_.region_qso)
    if (h.qso > 0) numbers.push_back(h.qso);
  return Selection(std::move(numbers));
}

void RegionAwardScreen::labels() {
  if (run_.worked_count == 0) {
    pending_ = Message::kNothingToPrint;
    return;
  }
  open_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 10, 32, " Stampa etichette ");
  const int marked = print_qsl_labels(st_, worked_numbers());
  // The totals are adjusted directly, without a new scan: with 5 awaiting and 8 unsent, a result
  // of 3 leaves 8 awaiting and 5 unsent. The holders keep the QSL marks they had at the scan.
  run_.awaiting_count += marked;
  run_.unsent_count -= marked;
}

bool RegionAwardScreen::ask_category(std::string* category) {
  put(st_, 10, 37, " Stampa ", kBlack, kWhite);
  put(st_, 13, 28, "Fisso o Portatile (F/P) ?");
  answer_marker(st_, 13, 54);
  // Keys other than F, P and ESC are ignored, so category is set whenever this returns true.
  for (;;) {
    const int k = wait_key(st_);
    if (k == key::kEsc) return false;
    if (k == 'F' || k == 'P') {
      *category = k == 'F' ? "FISSO" : "PORTATILE";
      return true;
    }
  }
}

void RegionAwardScreen::print() {
  if (run_.worked_count == 0) {
    pending_ = Message::kNothingToPrint;
    return;
  }
  open_window(st_, kTop, kLeft, kBottom, kRight);
  std::vector<int> all;
  all.reserve(run_.region_qso.size());
  // Unlike worked_numbers, this has one number per region, with 0 for a region without a QSO.
  for (const RegionHolder& h : run_.region_qso) all.push_back(h.qso);
  // A true result ends the command here, before any question about the pages.
  if (choose_output(st_, Selection(std::move(all)))) return;
  std::string category;
  if (t_.category && !ask_category(&category)) return;
  clear_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 12, 26, "Stampo solo i QSO confermati ?", kBlack, kWhite);
  put(st_, 14, 38, "(S/N)");
  answer_marker(st_, 14, 44);
  const YesNo only = ask_yes_no(st_);
  if (only == YesNo::kEscape) return;
  bool continuous = false;
  if (prepare_printer(st_, &continuous)) return;
  print_pages(continuous, only == YesNo::kYes, category);
}

std::string RegionAwardScreen::region_line(int line_no, const Region& r, const QsoRecord& q) const {
  // The columns count from 1 and follow print_header: a county name starts at 56 under CONTEA, a
  // state name at 57 under STATO, and the region of a province at 67 under REGIONE. Changing one
  // means changing the other.
  std::string l = right_aligned(line_no, 3);
  put_at(l, 6, fixed::raw(q.qso_date));
  put_at(l, 15, fixed::raw(q.utc_time));
  put_at(l, 20, band_long(fixed::raw(q.band_code)));
  put_at(l, 26, mode_long(fixed::raw(q.mode_code)));
  put_at(l, 33, fixed::raw(q.callsign));
  put_at(l, 44, std::string{q.qsl_sent, q.qsl_rcvd});
  put_at(l, 49, r.code);
  switch (t_.kind) {
    case RegionKind::Province:
      put_at(l, 52, r.name);
      put_at(l, 67, r.region);
      break;
    case RegionKind::County: put_at(l, 56, r.name); break;
    case RegionKind::State: put_at(l, 57, r.name); break;
  }
  return l;
}

void RegionAwardScreen::print_pages(bool continuous, bool only_confirmed, const std::string& category) {
  // The worked regions to print, in table order, with their QSOs.
  std::vector<int> regions, numbers;
  // regions and numbers grow together, so entry n of one belongs to entry n of the other; the page
  // loop relies on this when it pairs regions[next] with qsos[next].
  for (size_t i = 0; i < run_.region_qso.size(); ++i) {
    const RegionHolder& h = run_.region_qso[i];
    if (h.qso > 0 && (!only_confirmed || h.qsl_rcvd == 'R')) {
      regions.push_back(static_cast<int>(i) + 1);
      numbers.push_back(h.qso);
    }
  }
  const std::vector<QsoRecord> qsos = read_listed_qsos(st_, numbers);
  const BandModeLong bm = expand_band_mode(st_.current_band, run_.award_mode);
  std::string frequency = "Frequenza " + fixed::rtrim(bm.band_long) + " MHz    Modo " + bm.mode_long;
  if (t_.category) frequency += "   Categoria " + category;

  // Every page's total comes from the worked regions, also when only the
  // confirmed ones are printed.
  const int pages = award_page_count(run_.worked_count);
  PrintRun job(st_);
  // Runs on across the pages, so the line numbers count the printed regions and not their places
  // in the table. When only confirmed QSOs are printed it can reach the end early, and the pages
  // left then carry headings without entries.
  size_t next = 0;
  for (int page = 1; page <= pages; ++page) {
    award_line(st_, "");
    if (st_.device_aborted) break;
    award_line(st_, award_title_line(st_, t_.print_word, t_.pag_blanks, page, pages));
    award_line(st_, "");
    award_line(st_, frequency);
    award_line(st_, print_rule());
    award_line(st_, t_.print_header);
    award_line(st_, print_rule());
    for (int k = 0; k < kAwardLinesPerPage && next < qsos.size(); ++k, ++next)
      award_line(st_, region_line(static_cast<int>(next) + 1, table_.at(regions[next]), qsos[next]));
    award_line(st_, print_rule());
    // Pages before the last end here with a form feed and a new sheet; the totals and footer below
    // are for the last page alone.
    if (page < pages) {
      award_form_feed(st_);
      if (st_.device_aborted) break;
      new_sheet(st_, continuous);
      continue;
    }
    if (only_confirmed) {
      award_line(st_, "");
      std::string l;
      put_at(l, 27, t_.only_confirmed + spaced(run_.confirmed_count));
      award_line(st_, l);
      award_line(st_, "");
    } else {
      const std::pair<std::string, int> lines[4] = {{t_.worked_label, run_.worked_count},
                                                    {t_.confirmed_label, run_.confirmed_count},
                                                    {"In attesa della QSL n.", run_.awaiting_count},
                                                    {"QSL non richieste   n.", run_.unsent_count}};
      for (const auto& [label, value] : lines) {
        std::string l;
        put_at(l, 27, label + spaced(value));
        award_line(st_, l);
      }
    }
    award_line(st_, print_rule());
    for (const std::string& l : award_footer(st_, t_.signature)) award_line(st_, l);
    award_form_feed(st_);
  }
  // The breaks after an abort also lead here, so the job is ended in either case.
  job.end();
}
}  // namespace

// The standing lives in this temporary screen object, so each visit starts with an empty list.
void region_award_screen(AppState& st, RegionKind kind) { RegionAwardScreen(st, kind).run(); }

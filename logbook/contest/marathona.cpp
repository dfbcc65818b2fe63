/*
 * Runs the MARATHONA ORSA screen and prints its log on paper. A scan asks for year and month and
 * fills run_, from which the summary, the paper log and the EDI file are then made. Both outputs
 * hold just the record numbers and totals of the scan and read the QSO records again from the log.
 * The paper log consists of pages of 40 QSOs followed by one summary sheet, which must come last
 * because the pages before it find the list number of the best DX.
 */
#include "logbook/contest/marathona.h"

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "logbook/contest/contest_edi.h"
#include "logbook/contest/contest_screen.h"
#include "logbook/contest/vushf_contest.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"

namespace {
// The same window as the dialog of ContestScreen, whose constants are local to its own file.
// Change both together, or clear_dialog clears the wrong area.
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;
constexpr int kHelpTopic = 602;
constexpr int kLinesPerPage = 40;

const std::string kRule(80, '=');
const std::string kDots(80, '.');
const std::string kOn(kDoubleWidthOn), kOff(kDoubleWidthOff);
const std::string kSignature = "Firma ......................";

void clear_dialog(AppState& st) { clear_window(st, kTop, kLeft, kBottom, kRight); }

// The field also lets a single digit through, which would give a period that matches no date.
bool two_digits_typed(const std::string& s) { return s.size() == 2; }
// Comparing as text is enough, because the field takes digits only and the length is checked
// first: "00" and "13" are refused.
bool month_typed(const std::string& s) { return s.size() == 2 && s >= "01" && s <= "12"; }

// "GENNAIO `93": the month and year as the screen and the print-out show them.
std::string month_and_year(const MarathonaRun& run) { return italian_month(run.month) + " `" + run.year; }

// The base class owns the key loop and calls back into this class for the scan, the texts and the
// output. M starts the scan.
class Marathona : public ContestScreen {
 public:
  // The label shows "PUNTI" from the start although the list shows the QSL
  // fields until the first scan.
  explicit Marathona(AppState& st) : ContestScreen(st, {kHelpTopic, " MARATHONA ORSA ", 33, 'M', 75, "PUNTI"}) {}

 private:
  void draw_menu_bar() override {
    ::draw_menu_bar(st_, 25, {{"F1", "Help  "},
                              {"C", "orreggi  "},
                              {"M", "ARATHONA  "},
                              {"Q", "RB/Punti/QSL  "},
                              {"F", "requenza  "},
                              {"E", "tichette  "},
                              {"S", "tampa  "},
                              {"ESC", "i "}});
  }
  int column_mode() const override { return column_mode_; }
  ContestList& list() override { return run_; }
  void next_column() override;
  void scan() override;
  void print() override;
  void show_summary() override;
  void show_nothing_found() override;
  bool ask_sheet(MarathonaSheet* sheet);
  // E of the output choice: the print-out questions, then NAME.edi.
  void write_edi();

  // Empty until the first scan. The base class reaches it through list() and may clear its
  // entries, for instance after a band change.
  MarathonaRun run_;
  int column_mode_ = kColumnQsl;
};

// Goes round from QSL to points to QRB and back. Only the label is drawn here; the rows follow on
// the next repaint, which asks column_mode.
void Marathona::next_column() {
  switch (column_mode_) {
    case kColumnQsl:
      column_mode_ = kColumnPoints;
      show_label("PUNTI");
      break;
    case kColumnPoints:
      column_mode_ = kColumnQrb;
      // The blanks make each label five characters wide, so it fully covers the one before.
      show_label(" QRB ");
      break;
    default:
      column_mode_ = kColumnQsl;
      show_label(" QSL ");
      break;
  }
}

void Marathona::scan() {
  open_dialog();
  put(st_, 12, 36, "Anno ?");
  put(st_, 14, 28, "(digita le ultime 2 cifre)");
  std::string year, month;
  // ESC in either question returns before run_ is touched, so the previous list stays on the
  // screen.
  if (!ask_text(st_, 12, 43, 2, '0', '9', &year, two_digits_typed)) return;
  clear_dialog(st_);
  put(st_, 12, 36, "Mese ?");
  put(st_, 14, 33, "(digita 2 cifre)");
  if (!ask_text(st_, 12, 43, 2, '0', '9', &month, month_typed)) return;

  show_label("PUNTI");
  column_mode_ = kColumnPoints;
  // The total is the whole log, because the scan visits every record and picks out the month
  // itself.
  show_scan_window(st_.qso_count);
  const LogFile log(st_.dir, st_.log_name);
  // Replaced even when nothing is found, since show_nothing_found takes the month and year from
  // it. The scan calls scan_progress before it looks at a record, and ESC there ends it with an
  // empty list.
  run_ = scan_marathona_month(log, st_.qso_count, home_station(st_), st_.current_band, year, month,
                              [this](int n) { return scan_progress(n); });
  after_scan(run_.end, run_.error);
}

void Marathona::show_summary() {
  set_colour(st_, kYellow, kBlue);
  put(st_, 20, 33, "MARATHONA ORSA");
  put(st_, 21, 33, month_and_year(run_));
  set_colour(st_, kLightCyan, kBlue);
  put(st_, 20, 3, "Totale QSO       :" + right_aligned(run_.count(), 4));
  put(st_, 21, 3, "Totale QSO doppi :" + right_aligned(run_.dupes, 4));
  put(st_, 22, 3, "Totale QSO validi:" + right_aligned(run_.valid(), 4));
  put(st_, 20, 54, "Totale QRB      :" + right_aligned(run_.total_qrb, 8));
  put(st_, 21, 54, "Totale punti    :" + right_aligned(run_.total_points, 8));
  // Total points times valid QSOs: 1200 points from 32 QSOs with 2 duplicates give 1200 * 30 =
  // 36000.
  put(st_, 22, 54, "Punteggio finale:" + right_aligned(run_.final_score(), 8));
  set_colour(st_, kLightGreen, kBlue);
  // This is the record number in the log, whereas the summary sheet prints the number in the
  // contest list.
  put(st_, 23, 3, "DX Km." + spaced(run_.best_qrb) + "del QSO n." + spaced(run_.best_qso));
  put(st_, 23, 54, "Media QRB/QSO Km." + spaced(run_.average_qrb()));
}

void Marathona::show_nothing_found() {
  // current_band holds CP437 bytes while the screen texts are UTF-8, hence the conversion.
  put(st_, 21, 4,
      "Non ho trovato nessun QSO valido nel mese di " + month_and_year(run_) + " in banda " +
          cp437::to_utf8(st_.current_band) + " MHz.");
}

void Marathona::print() {
  // The file holds the whole list, duplicates included: no question on them.
  if (choose_contest_output(st_, run_, [this] { write_edi(); }, false)) return;
  MarathonaSheet sheet;
  // Asked before the printer is prepared, so ESC in a question ends the job with nothing printed.
  if (!ask_sheet(&sheet)) return;
  bool continuous = false;
  if (prepare_printer(st_, &continuous)) return;
  print_marathona_log(st_, run_, sheet, continuous);
}

// Used for both the paper log and the EDI file. After ESC the sheet may be partly filled, and both
// callers drop it.
bool Marathona::ask_sheet(MarathonaSheet* sheet) {
  AppState& st = st_;
  clear_dialog(st);
  put(st, kTop, 37, " Stampa ");
  put(st, 13, 34, "Categoria ?");
  if (!ask_text(st, 13, 46, 5, 32, 126, &sheet->category)) return false;
  return ask_station_details(st, &sheet->equipment, &sheet->power, &sheet->antenna, &sheet->height);
}

void Marathona::write_edi() {
  // Checked first, so the operator does not answer all the questions for a band that is then
  // refused.
  if (!check_edi_band(st_)) return;
  MarathonaSheet sheet;
  if (!ask_sheet(&sheet)) return;
  const EdiAnswers a{"MARATHONA ORSA", fixed::trim(sheet.category), sheet.equipment, sheet.power, sheet.antenna,
                     sheet.height, ""};
  std::string name;
  if (!ask_edi_name(st_, &name)) return;
  print_progress(st_);
  // All records are read before write_edi_file is called, so a short read ends the program before
  // that call.
  write_edi_file(st_, name, marathona_edi(st_, run_, read_list_records(st_, run_, 0, run_.count()), a));
}

// Header lines 2-5 of every page (line 1, the empty line, is begin_page's);
// the summary sheet has one blank more before "Pag.".
void print_header(AppState& st, const MarathonaRun& run, int page, int pages, int blanks) {
  print_line_cp437(st, kOn + "MARATHONA ORSA" + kOff + std::string(static_cast<size_t>(blanks), ' ') + "Pag." +
                           spaced(page) + "di" + spaced(pages));
  print_line_cp437(st, "");
  print_line_cp437(st, "Nominativo " + kOn + fixed::text(st.config.own_call) + kOff + "   Mese " + kOn +
                           italian_month(run.month) + "`" + run.year + kOff);
  print_line_cp437(st, "");
}

void print_summary(AppState& st, const MarathonaRun& run, const MarathonaSheet& sheet, int best_index) {
  const ConfigRecord& c = st.config;
  print_line_cp437(st, "Locator " + kOn + fixed::raw(c.own_locator) + kOff + "    Categoria " + kOn + sheet.category +
                           kOff);
  print_line_cp437(st, "");
  print_line_cp437(st, "Operatore " + fixed::text(c.first_name) + " " + fixed::text(c.surname));
  for (const std::string& l : {fixed::text(c.address), fixed::text(c.city), fixed::text(c.nation)})
    print_line_cp437(st, std::string(10, ' ') + l);
  print_line_cp437(st, "");
  // "Apparato " and 20 characters make 29, and the antenna line makes 28, so both stay short of
  // column 40 and at() does not break the line.
  PrintLine equipment(st, "Apparato " + sheet.equipment);
  (equipment.at(40) << "Potenza " << sheet.power << " Watt").end();
  PrintLine antenna(st, "Antenna " + sheet.antenna);
  (antenna.at(40) << "Altezza " << sheet.height << " metri SLM").end();
  empty_lines(st, 2);
  // long long takes the int counts as well as the wide totals, so one loop can print them all.
  const std::pair<const char*, long long> totals[] = {
      {"TOTALE QSO       :", run.count()},      {"TOTALE QSO DOPPI :", run.dupes},
      {"TOTALE QSO VALIDI:", run.valid()},      {"TOTALE QRB       :", run.total_qrb},
      {"TOTALE PUNTI     :", run.total_points}, {"PUNTEGGIO FINALE :", run.final_score()},
  };
  for (const auto& [label, value] : totals) {
    print_line_cp437(st, label + spaced(value));
    print_line_cp437(st, "");
  }
  print_line_cp437(st, "MIGLIORE DX Km" + spaced(run.best_qrb) + "del QSO n." + spaced(best_index));
  print_line_cp437(st, "");
  print_line_cp437(st, "MEDIA QRB/QSO Km" + spaced(run.average_qrb()));
  empty_lines(st, 2);
  print_line_cp437(st, "Commenti:");
  print_line_cp437(st, "");
  for (int i = 0; i < 5; ++i) print_line_cp437(st, kDots);
  print_line_cp437(st, "");
  print_line_cp437(st, "Dichiaro di avere operato la stazione osservando le regole e lo spirito della");
  print_line_cp437(st, "gara e nei termini stabiliti dalla mia licenza.");
  empty_lines(st, 2);
}

// Ends the sheet with a form feed, so it must be the last thing printed on a page.
void print_date_and_signature(AppState& st) {
  (PrintLine(st, "Data " + st.today_text).at(53) << kSignature).end();
  form_feed(st);
}
}  // namespace

// The screen object lives only for this call, so the list is gone when the menu comes back.
void run_marathona(AppState& st) { Marathona(st).run(); }

void print_marathona_log(AppState& st, const MarathonaRun& run, const MarathonaSheet& sheet, bool continuous) {
  // Clears what an earlier aborted print-out may have left; otherwise begin_page would stop this
  // one on its first page.
  st.device_aborted = false;
  const HomeStation home = home_station(st);
  // Rounds up: 85 QSOs give (85 + 39) / 40 = 3 pages, and the summary sheet makes 4 in all.
  const int qso_pages = (run.count() + kLinesPerPage - 1) / kLinesPerPage;
  const int pages = qso_pages + 1;
  int best_index = 0;

  PrintRun job(st);
  for (int page = 1; page <= qso_pages; ++page) {
    if (!begin_page(st, page, continuous)) return;
    print_header(st, run, page, pages, 37);
    print_line_cp437(st, kRule);
    print_line_cp437(st, " N.    DATA   UTC  MHz   MODO   NOMINATIVO RSTi   RSTr   LOCATOR    NOTE   PUNTI");
    print_line_cp437(st, kRule);
    const int from = (page - 1) * kLinesPerPage;
    // On page 3 of 85 QSOs from is 80, so min(40, 85 - 80) leaves 5 lines.
    const int lines = std::min(kLinesPerPage, run.count() - from);
    // Read page by page, so only one page of records is held at a time; recs[i] belongs to entry
    // from + i.
    const std::vector<QsoRecord> recs = read_list_records(st, run, from, lines);
    long long page_points = 0;
    for (int i = 0; i < lines; ++i) {
      const ListEntry& e = run.entries[static_cast<size_t>(from + i)];
      const QsoRecord& q = recs[static_cast<size_t>(i)];
      std::string line = right_aligned(from + i + 1, 4) + " " + fixed::raw(q.qso_date) + " " + fixed::raw(q.utc_time) +
                         " " + band_long(fixed::raw(q.band_code)) + " " + mode_long(fixed::raw(q.mode_code)) + " " +
                         fixed::raw(q.callsign) + " " + fixed::raw(q.rst_sent) + " " + fixed::raw(q.rst_rcvd) + " " +
                         fixed::raw(q.locator) + " ";
      // A duplicate keeps its line and number but shows the mark in place of its notes, and adds
      // nothing to the page total.
      if (e.dupe) {
        line += ">>>DOPPIO<<<   0";
      } else {
        // Worked out again from the record just read, because a ListEntry holds no points. The
        // grand total on the summary sheet comes from the scan.
        const int points = home.qrb_and_points(q).points;
        page_points += points;
        line += fixed::raw(q.notes) + " " + right_aligned(points, 3);
      }
      // Turns the log record number of the best DX into its list number for the summary sheet. It
      // stays 0 if the scan found no best DX.
      if (e.qso == run.best_qso) best_index = from + i + 1;
      print_line_cp437(st, line);
    }
    print_line_cp437(st, kRule);
    print_line_cp437(st, "Punti di questa pagina =" + spaced(page_points));
    print_line_cp437(st, "");
    print_date_and_signature(st);
  }
  if (!begin_page(st, pages, continuous)) return;
  print_header(st, run, pages, pages, 38);
  print_summary(st, run, sheet, best_index);
  print_date_and_signature(st);
  // Reached only when all pages have been begun; the early returns above leave without it.
  job.end();
}

/*
 * Runs the V-U-SHF contest screen on top of ContestScreen, and provides the output choice and the
 * log printer that its header exports. A scan asks for the range, mode and two yes/no options,
 * then stores its result in run_; the summary, the message screens, the exports and the paper log
 * all read that one result, so none of them recounts anything. Printing first goes through
 * choose_contest_output, which finishes the file formats itself and hands only the paper log back
 * to the caller. The questions about the sheet serve both paper and EDI.
 */
#include "logbook/contest/vushf_contest.h"

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "logbook/contest/contest_edi.h"
#include "logbook/contest/contest_screen.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"
#include "logbook/core/number_field.h"

namespace {
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;
constexpr int kHelpTopic = 625;
constexpr int kLinesPerPage = 40;
// With first QSO 1 the last may be 3000, so one scan covers at most 3000 QSOs.
constexpr int kMaxRange = 2999;  // last QSO at most this far above the first

const std::string kRule(80, '=');
const std::string kDots(80, '.');
const std::string kOn(kDoubleWidthOn), kOff(kDoubleWidthOff);

void clear_dialog(AppState& st) { clear_window(st, kTop, kLeft, kBottom, kRight); }

// A yes/no question with its answer mark; false on ESC.
bool yes_no(AppState& st, int mark_row, int mark_col, bool* answer) {
  answer_marker(st, mark_row, mark_col);
  const YesNo a = ask_yes_no(st);
  // On ESC *answer keeps the value it had, so a default set by the caller survives.
  if (a == YesNo::kEscape) return false;
  *answer = a == YesNo::kYes;
  return true;
}

class VushfContest : public ContestScreen {
 public:
  explicit VushfContest(AppState& st) : ContestScreen(st, {kHelpTopic, " Contest ", 36, 'O', 76, ""}) {}

 private:
  void draw_menu_bar() override {
    ::draw_menu_bar(st_, 25, {{"F1", "Help   "},
                              {"C", "orreggi   C"},
                              {"o", "ntest   "},
                              {"Q", "RB/QSL   "},
                              {"F", "requenza   "},
                              {"E", "tichette    "},
                              {"S", "tampa   "},
                              {"ESC", "i "}});
  }
  int column_mode() const override { return distance_mode_ ? kColumnQrb : kColumnQsl; }
  ContestList& list() override { return run_; }
  // Switches only what the list shows: run_ and its totals stay as scanned. print() passes the
  // same flag on, however, so the column in view also decides whether the summary sheet names the
  // best DX.
  void next_column() override {
    distance_mode_ = !distance_mode_;
    show_label(distance_mode_ ? "QRB" : "QSL");
  }
  void scan() override;
  void print() override;
  void show_summary() override;
  void show_nothing_found() override;
  void show_unknown_prefix() override;
  // The print-out questions; for the EDI file without the station class
  // and the summary-only question.
  bool ask_sheet(ContestSheet* sheet, bool edi);
  // E of the output choice: the questions of the header, then NAME.edi.
  void write_edi();

  // Result of the last scan, replaced as a whole. ESC at a scan question leaves the earlier result
  // in place.
  ContestRun run_;
  // Starts from the answer to the QRB question of each scan, then follows next_column();
  // run_.query.distance_mode keeps the original answer.
  bool distance_mode_ = false;
};

// Collects the whole query in a local before touching a member, so that ESC at any question
// returns with run_ and distance_mode_ still matching each other.
void VushfContest::scan() {
  open_dialog();
  put(st_, 12, 25, "Esamino dal QSO numero ?");
  put(st_, 14, 34, "al QSO numero ?");
  ContestQuery q;
  if (!ask_number(st_, 12, 50, 5, 1, st_.qso_count, &q.first_qso)) return;
  // The lower limit is the first number, so the range holds at least one QSO. In a log of 5000,
  // first 100 allows a last QSO up to 3099, while first 4000 is limited by the log itself to 5000.
  if (!ask_number(st_, 14, 50, 5, q.first_qso, std::min(st_.qso_count, q.first_qso + kMaxRange), &q.last_qso))
    return;
  bool escaped = false;
  q.mode_filter = ask_mode(st_, &escaped);
  if (escaped) return;
  clear_dialog(st_);
  put(st_, 13, 26, "Controllo i QSO doppi (S/N) ?");
  if (!yes_no(st_, 13, 56, &q.check_dupes)) return;
  clear_dialog(st_);
  put(st_, 12, 29, "Calcolo il QRB (S/N) ?");
  put(st_, 13, 26, "(se SI non saranno conteggiati");
  put(st_, 14, 26, "i QSO con locatore incompleto)");
  if (!yes_no(st_, 12, 52, &q.distance_mode)) return;
  distance_mode_ = q.distance_mode;
  show_label(distance_mode_ ? "QRB" : "QSL");
  q.band = st_.current_band;

  // Both ends count: QSOs 10 to 12 are 12 - 10 + 1 = 3.
  show_scan_window(q.last_qso - q.first_qso + 1);
  const LogFile log(st_.dir, st_.log_name);
  // The callback gets log numbers, but the progress display counts from the start of the range:
  // with first QSO 101, number 101 is reported as 1 and the last one as the total given to
  // show_scan_window.
  run_ = scan_contest_range(log, home_station(st_), q, [&](int n) { return scan_progress(n - q.first_qso + 1); });
  after_scan(run_.end, run_.error);
}

void VushfContest::show_summary() {
  set_colour(st_, kLightCyan, kBlue);
  put(st_, 20, 3, "Totale QSO        :" + right_aligned(run_.count(), 4));
  put(st_, 21, 3, "Totale QSO doppi  :");
  // Without the duplicate check a count of 0 would read as "no duplicates found", so a note takes
  // its place.
  if (run_.query.check_dupes) {
    put(st_, 21, 22, right_aligned(run_.dupes, 4));
  } else {
    st_.colour = Palette::make_attr(st_.palette.entry[kWhite] | 16, st_.palette.entry[kBlue]);
    put(st_, 21, 22, " Verifica non richiesta");
    // put writes in the current colour, so the rows below need the normal one back after the note.
    set_colour(st_, kLightCyan, kBlue);
  }
  put(st_, 22, 3, "Totale QSO validi :" + right_aligned(run_.valid(), 4));
  put(st_, 20, 54, "Totale QRB       :" + right_aligned(run_.total_qrb, 7));
  put(st_, 21, 54, "Squares lavorati :" + right_aligned(run_.square_count, 7));
  put(st_, 22, 54, "Paesi lavorati   :" + right_aligned(run_.country_count, 7));
  set_colour(st_, kLightGreen, kBlue);
  put(st_, 23, 3, "DX Km." + spaced(run_.best_qrb) + "del QSO n." + spaced(run_.best_qso));
  put(st_, 23, 54, "Media QRB/QSO Km." + spaced(run_.average_qrb()));
}

void VushfContest::show_nothing_found() {
  const ContestQuery& q = run_.query;
  // current_band is kept in CP437 while put expects UTF-8, hence the conversion.
  put(st_, 21, 3,
      "Non ci sono QSO in modo " + q.mode_filter + " in banda " + cp437::to_utf8(st_.current_band) +
          " MHz tra il n." + spaced(q.first_qso) + "e il n." + spaced(q.last_qso));
  put(st_, 22, 3, "Controlla la frequenza, il modo e i locators (6 caratteri).");
}

void VushfContest::show_unknown_prefix() {
  put(st_, 20, 8, "Il QSO numero" + spaced(run_.stopped_at) + "contiene un nominativo con prefisso sconosciuto.");
  put(st_, 21, 8, "Premi C per correggere il nominativo o per assegnare il paese.");
}

void VushfContest::print() {
  // True means there is nothing left to do: a file was handled or the operator pressed ESC. Only
  // the paper choice goes on to the sheet questions.
  if (choose_contest_output(st_, run_, [this] { write_edi(); })) return;
  ContestSheet sheet;
  if (!ask_sheet(&sheet, false)) return;
  bool continuous = false;
  // The sense is the reverse of ask_sheet: here true means stop.
  if (prepare_printer(st_, &continuous)) return;
  print_contest_log(st_, run_, sheet, distance_mode_, continuous);
}

// Fills the sheet answer by answer, so after false it is only partly filled and the callers drop
// it. With edi set, portable and summary_only are not asked and keep their default of false.
bool VushfContest::ask_sheet(ContestSheet* sheet, bool edi) {
  AppState& st = st_;
  clear_dialog(st);
  put(st, 12, 26, "Nome del contest (20 carat.) ?");
  if (!ask_text(st, 14, 31, 20, 32, 126, &sheet->contest_name)) return false;
  clear_dialog(st);
  put(st, 12, 34, "Categoria ?");
  put(st, 14, 32, "(max. 4 caratteri)");
  if (!ask_text(st, 12, 46, 4, 32, 126, &sheet->category)) return false;
  int k = 0;
  if (!edi) {
    clear_dialog(st);
    put(st, 13, 28, "Fisso o portatile (F/P) ?");
    answer_marker(st, 13, 54);
    k = wait_for_keys(st, "FP");
    if (k == key::kEsc) return false;
    sheet->portable = k == 'P';
  }
  clear_dialog(st);
  put(st, 13, 25, "Singolo o Multioperatore (S/M) ?");
  answer_marker(st, 13, 57);
  k = wait_for_keys(st, "SM");
  if (k == key::kEsc) return false;
  sheet->multi_operator = k == 'M';
  if (!ask_station_details(st, &sheet->equipment, &sheet->power, &sheet->antenna, &sheet->height)) return false;
  if (edi) return true;
  clear_dialog(st);
  put(st, 12, 28, "Stampo solamente il foglio");
  put(st, 14, 28, "riepilogativo (S/N) ?");
  return yes_no(st, 14, 50, &sheet->summary_only);
}

// Checks the band before the first question, so the operator doesn't answer them all for a band
// that is refused. ESC at any later question ends the method before write_edi_file is reached.
void VushfContest::write_edi() {
  if (!check_edi_band(st_)) return;
  ContestSheet sheet;
  if (!ask_sheet(&sheet, true)) return;
  // The contest name loses only its trailing blanks, the category those at both ends. The last,
  // empty value stands until a multi-operator station has given its operators below.
  EdiAnswers a{fixed::rtrim(sheet.contest_name), fixed::trim(sheet.category), sheet.equipment, sheet.power,
               sheet.antenna, sheet.height, ""};
  if (sheet.multi_operator) {
    clear_dialog(st_);
    put(st_, 12, 32, "Altri operatori ?");
    if (!ask_text(st_, 14, 24, 34, 32, 126, &a.operators)) return;
    a.operators = fixed::trim(a.operators);
  }
  std::string name;
  if (!ask_edi_name(st_, &name)) return;
  print_progress(st_);
  // Reads the records of the whole list, duplicates included, in list order: record i belongs to
  // run_.entries[i].
  write_edi_file(st_, name, vushf_edi(st_, run_, read_list_records(st_, run_, 0, run_.count()), a));
}

// Header lines 2-5 of every page (line 1, the empty line, is begin_page's).
void print_header(AppState& st, const ContestRun& run, const ContestSheet& sheet, int page, int pages) {
  (PrintLine(st, "Contest ") << kOn << fixed::pad(sheet.contest_name, 20) << kOff << std::string(18, ' ') << "Page"
                             << spaced(page) << "of" << spaced(pages))
      .end();
  print_line_cp437(st, "");
  PrintLine month(st, "Month " + english_month(run.month) + "`" + run.year);
  month.at(23) << "Category " << sheet.category;
  month.at(44) << "Frequency " << fixed::rtrim(band_long(run.query.band)) << " MHz";
  month.end();
  PrintLine call(st, "Callsign " + fixed::text(st.config.own_call));
  call.at(23) << "Locator " << fixed::raw(st.config.own_locator);
  call.end();
}

// A line with a label at column 1 and "Check ______" at column 22.
PrintLine checked(AppState& st, std::string_view label, long long value) {
  // The line is returned unfinished, so that the caller can add the right-hand half before calling
  // end().
  PrintLine l(st, std::string(label) + spaced(value));
  l.at(22) << "Check ______";
  return l;
}

// Prints the body of the last page; the caller has already begun the page and printed its header.
// best_index is the 1-based place in the printed list, as in the #QSO column, not the number in
// the log. Multipliers and final score are left as blanks to be filled in by hand.
void print_summary(AppState& st, const ContestRun& run, const ContestSheet& sheet, bool distance_mode,
                   int best_index, const std::string& best_call) {
  const ConfigRecord& c = st.config;
  print_line_cp437(st, "");
  print_line_cp437(st, std::string(sheet.portable ? "PORTABLE" : "FIXED") + "   " +
                           (sheet.multi_operator ? "MULTI OPERATOR" : "SINGLE OPERATOR"));
  print_line_cp437(st, "");
  print_line_cp437(st, "First operator " + fixed::text(c.first_name) + " " + fixed::text(c.surname));
  // Fifteen blanks are the length of "First operator ", so the address lines up under the name.
  for (const std::string& l : {fixed::text(c.address), fixed::text(c.city), fixed::text(c.nation)})
    print_line_cp437(st, std::string(15, ' ') + l);
  print_line_cp437(st, "");
  // The dots fill the line to 80 columns: 16 characters of label plus 64 here, 13 plus 67 for the
  // portable QTH.
  if (sheet.multi_operator) print_line_cp437(st, "Other operators " + std::string(64, '.'));
  if (sheet.portable) print_line_cp437(st, "Portable QTH " + std::string(67, '.'));
  PrintLine equipment(st, "Equipment " + sheet.equipment);
  (equipment.at(40) << "Output power " << sheet.power << " Watt").end();
  PrintLine antenna(st, "Antenna " + sheet.antenna);
  (antenna.at(40) << "Height " << sheet.height << " metres ASL").end();
  empty_lines(st, 2);

  PrintLine total = checked(st, "TOTAL QSOs :", run.count());
  (total.at(46) << "COUNTRIES  :" << spaced(run.country_count)).at(69) << "Check ______";
  total.end();
  print_line_cp437(st, "");
  PrintLine dupes = checked(st, "DUPE QSOs  :", run.dupes);
  (dupes.at(46) << "MULTIPLIERS: ______").at(69) << "Check ______";
  dupes.end();
  print_line_cp437(st, "");
  PrintLine valid = checked(st, "VALID QSOs :", run.valid());
  (valid.at(46) << "FINAL SCORE: ______").at(69) << "Check ______";
  valid.end();
  print_line_cp437(st, "");
  PrintLine qrb = checked(st, "TOTAL QRB  :", run.total_qrb);
  if (distance_mode)
    qrb.at(46) << "DX " << best_call << "  Km" << spaced(run.best_qrb) << " QSO #" << spaced(best_index);
  qrb.end();
  print_line_cp437(st, "");
  PrintLine squares = checked(st, "SQUARES    :", run.square_count);
  squares.at(46) << "QRB/QSO average Km" << spaced(run.average_qrb());
  squares.end();
  print_line_cp437(st, "");
  print_line_cp437(st, "Comments:");
  print_line_cp437(st, "");
  for (int i = 0; i < 6; ++i) print_line_cp437(st, kDots);
  print_line_cp437(st, "I hereby declare that the station was operated within the rules and spirit of");
  print_line_cp437(st, "the contest and within the terms of my licence.");
  empty_lines(st, 2);
  (PrintLine(st).at(50) << "Signature .....................").end();
  form_feed(st);
}
}  // namespace

void run_vushf_contest(AppState& st) { VushfContest(st).run(); }

// Each path except paper returns true, even when the operator leaves the EDI questions or the file
// name with ESC, so the caller must not take true as proof that a file was written.
bool choose_contest_output(AppState& st, const ContestList& list, const std::function<void()>& write_edi,
                           bool ask_dupes) {
  clear_dialog(st);
  put(st, kTop, 37, " Stampa ");
  put(st, 12, 28, "Scrivo un File su disco o");
  put(st, 14, 28, "stampo su Carta (F/C) ?");
  answer_marker(st, 14, 52);
  if (write_edi) put(st, 15, 32, "(E per il file EDI)");
  // E is accepted only when write_edi holds a function, so the call further down never meets an
  // empty one.
  int k = wait_for_keys(st, write_edi ? "FCE" : "FC");
  if (k == key::kEsc) return true;
  clear_dialog(st);
  if (k == 'C') return false;
  if (k == 'E') {
    write_edi();
    return true;
  }

  put(st, kTop, 33, " Scrittura file ");
  // Stays true when the question is skipped, which puts the whole list into the file.
  bool with_dupes = true;
  if (ask_dupes) {
    put(st, 13, 25, "Scrivo anche i QSO doppi (S/N)?");
    if (!yes_no(st, 13, 57, &with_dupes)) return true;
    clear_dialog(st);
  }
  put(st, 12, 28, "Scrivo un file Ascii o un");
  put(st, 14, 28, "file per Rivanto (A/F) ?");
  put(st, kAdifChoiceRow, kAdifChoiceCol, kAdifChoiceText);
  answer_marker(st, 14, 53);
  k = wait_for_keys(st, "AFD");
  if (k == key::kEsc) return true;
  // wait_for_keys lets through only A, F, D or ESC, so what remains at the end of the chain is D,
  // the ADIF choice. A new format needs its key in both places.
  const ExportFormat format = k == 'A' ? ExportFormat::kAscii : k == 'F' ? ExportFormat::kLog : ExportFormat::kAdif;
  std::string name;
  if (!ask_export_name(st, format, &name)) return true;
  print_progress(st);
  write_export(st, format, name, Selection(list.numbers(with_dupes)));
  return true;
}

void print_contest_log(AppState& st, const ContestRun& run, const ContestSheet& sheet, bool distance_mode,
                       bool continuous) {
  // Clears an abort left over from an earlier job before the first page begins.
  st.device_aborted = false;
  const HomeStation home = home_station(st);
  // Rounds up: 80 QSOs give 119 / 40 = 2 pages, 81 give 120 / 40 = 3, and an empty list gives
  // none. The summary sheet is then added to the total, so "Page 1 of 4" is right for 81 QSOs.
  const int qso_pages = sheet.summary_only ? 0 : (run.count() + kLinesPerPage - 1) / kLinesPerPage;
  const int pages = qso_pages + 1;
  int best_index = 0;
  std::string best_call;
  // Normally the page loop below meets the best DX while printing. With the summary alone that
  // loop doesn't run, so the QSO is looked up here and its single record read.
  if (sheet.summary_only && distance_mode && run.best_qso > 0) {
    best_index = run.index_of(run.best_qso);
    // index_of counts from 1 while read_list_records counts from 0; a result of 0 would ask for
    // record -1.
    if (best_index > 0) best_call = fixed::text(read_list_records(st, run, best_index - 1, 1)[0].callsign);
  }

  // job.end() is reached only after the summary sheet; an aborted run returns early and leaves job
  // to its destructor.
  PrintRun job(st);
  for (int page = 1; page <= qso_pages; ++page) {
    if (!begin_page(st, page, continuous)) return;
    print_header(st, run, sheet, page, pages);
    print_line_cp437(st, kRule);
    print_line_cp437(st, "#QSO    DATE    UTC   MODE    CALLSIGN  RSTs   RSTr   LOCATOR    REMARK      QRB");
    print_line_cp437(st, kRule);
    const int from = (page - 1) * kLinesPerPage;
    // The last page may be short: with 81 QSOs page 3 starts at 80 and has min(40, 1) = 1 line.
    const int lines = std::min(kLinesPerPage, run.count() - from);
    // Only the records of this page are read, so no more than 40 are held at a time.
    const std::vector<QsoRecord> recs = read_list_records(st, run, from, lines);
    long long page_qrb = 0;
    for (int i = 0; i < lines; ++i) {
      const ListEntry& e = run.entries[static_cast<size_t>(from + i)];
      const QsoRecord& q = recs[static_cast<size_t>(i)];
      std::string line = right_aligned(from + i + 1, 4) + "  " + fixed::raw(q.qso_date) + "  " +
                         fixed::raw(q.utc_time) + "  " + mode_long(fixed::raw(q.mode_code)) + " " +
                         fixed::raw(q.callsign) + " " + fixed::raw(q.rst_sent) + " " + fixed::raw(q.rst_rcvd) + " " +
                         fixed::raw(q.locator) + "  ";
      // A duplicate keeps its line and its number, but shows the marker instead of the remark and
      // 0 km, and adds nothing to the page total.
      if (e.dupe) {
        line += ">>> DUPE <<<     0";
      } else {
        // The distance is worked out again from the home position and the record, not taken from
        // the scan result.
        const int km = home.qrb(q);
        page_qrb += km;
        line += fixed::raw(q.notes) + " " + right_aligned(km, 5);
      }
      // e.qso is the number in the log; what the summary prints is the position in this list, so
      // that a reader can find the line.
      if (e.qso == run.best_qso) {
        best_index = from + i + 1;
        best_call = fixed::text(q.callsign);
      }
      print_line_cp437(st, line);
    }
    print_line_cp437(st, kRule);
    print_line_cp437(st, "QRB of this page Km" + spaced(page_qrb));
    print_line_cp437(st, "");
    (PrintLine(st, "Date " + st.today_text).at(50) << "Signature .....................").end();
    form_feed(st);
  }
  // The summary sheet is a page like the others: an abort during the last QSO page stops the job
  // here.
  if (!begin_page(st, pages, continuous)) return;
  print_header(st, run, sheet, pages, pages);
  print_summary(st, run, sheet, distance_mode, best_index, best_call);
  job.end();
}

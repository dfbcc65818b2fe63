/*
 * Turns the QSO numbers held by a search into paper: full pages with a closing summary, a compact
 * list of squares, or QSL labels. The numbers in SearchRun::found are looked up with read_qsos,
 * the records become lines of text, and the lines go to the printer through helpers that share
 * AppState. Its device_aborted flag is cleared before a job and tested at chosen points, so a stop
 * by the operator takes effect there and not at once. The single label takes its heading from
 * current_qso, which has to be set before its selection starts.
 */
#include "logbook/ricerche/search_print.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"

namespace {
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;
constexpr int kLinesPerPage = 40;
constexpr int kSquaresPerLine = 10;
// Has to stay a multiple of kSquaresPerLine, or the sheet would change while a line is still being
// filled: 500 squares are 50 full lines.
constexpr int kSquaresPerSheet = 500;
constexpr size_t kMaxLabelQsos = 5;

const std::string kRule(80, '=');
constexpr std::string_view kColumnHeader =
    " QSOn   DATA   UTC  MHz   MODO   NOMINATIVO RSTi   RSTr   LOCATOR    NOTE    QSL";

void clear_box(AppState& st) { clear_window(st, kTop, kLeft, kBottom, kRight); }
void say(AppState& st, int row, int col, std::string_view utf8) { put(st, row, col, utf8, kBlack, kWhite); }

// Text starting at column col of a printed line (CP437).
std::string at_column(int col, const std::string& text) { return std::string(static_cast<size_t>(col - 1), ' ') + text; }
// Pads a printed line so that what follows starts at column col.
std::string pad_to_column(std::string line, int col) {
  // Columns count from 1, so 64 characters come before column 65. A longer text is left whole and
  // what follows moves right.
  if (static_cast<int>(line.size()) < col - 1) line.resize(static_cast<size_t>(col - 1), ' ');
  return line;
}

// The long form of the band in use, without trailing blanks ("───" stays).
std::string band_text(const AppState& st) { return fixed::rtrim(band_long(st.current_band)); }



std::string page_heading(const AppState& st, int page, int pages) {
  const std::string left =
      "Ricerche nel file " + st.log_name + ".LOG   Frequenza " + band_text(st) + " MHz";
  return pad_to_column(left, 65) + "Pag." + spaced(page) + "di" + spaced(pages);
}

// The summary of the last page, by kind of search.
std::vector<std::string> summary_lines(const AppState& st, const SearchRun& run) {
  const std::string count = spaced(run.found_count());
  switch (run.search_kind) {
    case kSearchBand:
      return {"", at_column(26, "QSO in banda " + band_text(st) + " MHz n." + count), ""};
    case kSearchBestDx:
      return {"", at_column(21, "Migliore DX in banda " + band_text(st) + " MHz  Km" + spaced(run.best_qrb)), ""};
    case kSearchSquares:
    case kSearchFields: {
      const bool squares = run.search_kind == kSearchSquares;
      return {at_column(27, (squares ? "Squares collegati   n." : "Fields collegati    n.") + count),
              at_column(27, (squares ? "Squares confermati  n." : "Fields confermati   n.") +
                                spaced(run.confirmed_count)),
              at_column(27, "In attesa della QSL n." + spaced(run.awaiting_count)),
              at_column(27, "QSL non richieste   n." + spaced(run.unrequested_count))};
    }
    // Dates, mode, callsign, locator, notes, distance range and country share this form, since
    // name and value make the sentence: "nominativo" and "K0" give "QSO con nominativo K0".
    default:
      return {"", at_column(25, "QSO con " + run.criterion_name + " " + run.search_value + " n." + count), ""};
  }
}

std::vector<std::string> footer_lines(const AppState& st) {
  const ConfigRecord& c = st.config;
  const std::string name = fixed::text(c.own_call) + " " + fixed::text(c.first_name) + " " + fixed::text(c.surname);
  return {pad_to_column(name, 66) + "Data " + st.today_text, fixed::text(c.address), fixed::text(c.city),
          fixed::text(c.nation)};
}

// The pages of the full print-out, after the printer is ready.
void print_pages(AppState& st, const SearchRun& run, bool continuous) {
  const int count = run.found_count();
  // Rounds up: 81 QSOs give (81 + 39) / 40 = 3 pages, 80 give 2. An empty list would give no page
  // and so no summary either.
  const int pages = (count + kLinesPerPage - 1) / kLinesPerPage;
  PrintRun job(st);
  for (int page = 1; page <= pages; ++page) {
    print_line(st, "");
    // Tested once a page, after its first line: a stop in the middle of a page is noticed at the
    // next one, and job.end() still runs after the break.
    if (st.device_aborted) break;
    print_line_cp437(st, page_heading(st, page, pages));
    print_line(st, "");
    print_line(st, kRule);
    print_line(st, kColumnHeader);
    print_line(st, kRule);
    const int first = (page - 1) * kLinesPerPage;
    // A view into run.found, not a copy. Page 3 of 81 QSOs starts at index 80 and takes min(40, 1)
    // = 1 number.
    const std::span<const int> numbers(run.found.data() + first,
                                       static_cast<size_t>(std::min(kLinesPerPage, count - first)));
    const std::vector<QsoRecord> recs = read_qsos(st, numbers);
    // The line already ends with CR LF, hence printer_write and not print_line.
    for (size_t i = 0; i < recs.size(); ++i)
      printer_write(st, search_print_line(run.search_kind, numbers[i], recs[i]));
    print_line(st, kRule);
    if (page < pages) {
      form_feed(st);
      new_sheet(st, continuous);
      continue;
    }
    for (const std::string& l : summary_lines(st, run)) print_line_cp437(st, l);
    print_line(st, kRule);
    for (const std::string& l : footer_lines(st)) print_line_cp437(st, l);
    form_feed(st);
  }
  job.end();
}

// The reduced list of a square search: the squares alone, ten to a line.
void print_square_list(AppState& st, const SearchRun& run) {
  bool continuous = false;
  if (prepare_printer(st, &continuous)) return;
  st.device_aborted = false;
  PrintRun job(st);
  print_line(st, "");
  if (st.device_aborted) return;
  const int count = run.found_count();
  print_line_cp437(st, "Squares collegati n." + spaced(count) + "       Frequenza " + band_text(st) +
                           " MHz        Data " + st.today_text);
  print_line(st, "");
  print_line(st, "");
  std::string line;
  for (int k = 1; k <= count; ++k) {
    // Four characters and four blanks make 8 columns, so ten squares fill an 80-column line.
    line += fixed::pad(run.grid_text[static_cast<size_t>(k - 1)], 4) + "    ";
    // The second condition lets out a last line that is not full: 23 squares are printed at k =
    // 10, 20 and 23.
    if (k % kSquaresPerLine == 0 || k == count) {
      print_line_cp437(st, line);
      line.clear();
    }
    // A new sheet only when squares follow, and none once the operator gave up.
    if (k % kSquaresPerSheet == 0 && k < count) {
      form_feed(st);
      if (st.device_aborted) return;
      new_sheet(st, continuous);
    }
  }
  form_feed(st);
  job.end();
}
}  // namespace

// Squares and fields work on a copy, so the caller's record keeps its full locator: JN45AB prints
// as JN45 for squares and as JN for fields.
std::string search_print_line(int kind, int qso_number, const QsoRecord& q) {
  if (!is_grid_search(kind)) return export_line(qso_number, q);
  QsoRecord shown = q;
  fixed::set(shown.locator, fixed::raw(q.locator).substr(0, kind == kSearchSquares ? 4 : 2));
  return export_line(qso_number, shown);
}

void print_search(AppState& st, const SearchRun& run) {
  open_window(st, kTop, kLeft, kBottom, kRight);
  if (choose_output(st, Selection(run.found))) return;
  if (run.search_kind == kSearchSquares) {
    say(st, 10, 37, " Square ");
    say(st, 13, 25, "Stampa Ridotta o Completa (R/C)?");
    answer_marker(st, 13, 57);
    const int k = wait_for_keys(st, "RC");
    if (k == key::kEsc) return;
    // ESC has returned above, so what remains besides R is C, which goes on to the full pages like
    // the other kinds of search.
    if (k == 'R') {
      print_square_list(st, run);
      return;
    }
  }
  bool continuous = false;
  if (prepare_printer(st, &continuous)) return;
  st.device_aborted = false;
  print_pages(st, run, continuous);
}

void print_search_labels(AppState& st, SearchRun& run) {
  open_window(st, kTop, kLeft, kBottom, kRight);
  say(st, 10, 32, " Stampa etichette ");
  const int kind = run.search_kind;
  // One label carries one callsign, so the records are read to see whether the callsigns agree: a
  // search for "K0" may have found several stations.
  if ((kind == kSearchCallStart || kind == kSearchCallAnywhere) && run.found_count() > 1) {
    const std::vector<QsoRecord> recs = read_qsos(st, run.found);
    const bool one_station = std::all_of(recs.begin(), recs.end(),
                                         [&](const QsoRecord& q) { return q.callsign == recs.front().callsign; });
    if (one_station) {
      // multi_qso_label takes the callsign of its heading from current_qso, here the last QSO
      // found.
      st.current_qso = recs.back();
      clear_box(st);
      say(st, 12, 26, "Su una sola etichetta (S/N) ?");
      answer_marker(st, 12, 56);
      say(st, 14, 32, "(massimo 5 QSO)");
      const YesNo a = ask_yes_no(st);
      if (a == YesNo::kEscape) return;
      if (a == YesNo::kYes) {
        multi_qso_label(st);
        return;
      }
    }
  }
  const int marked = print_qsl_labels(st, Selection(run.found));
  // Newly marked QSOs change group and the sum stays the same: with 3 marked, 10 awaiting and 7
  // not requested become 13 and 4.
  run.awaiting_count += marked;
  run.unrequested_count -= marked;
}

// Collects the numbers, asks about marking, then prints and marks QSO by QSO. ESC at a question
// before the printing leaves with nothing printed or written.
void multi_qso_label(AppState& st) {
  st.device_aborted = false;
  std::vector<int> chosen;
  while (chosen.size() < kMaxLabelQsos) {
    clear_box(st);
    say(st, 12, 26, "Numero del " + std::to_string(chosen.size() + 1));
    say(st, 12, 38, "° QSO ?");
    say(st, 14, 25, "(INVIO per finire la selezione)");
    FieldSettings f = field_settings(12, 46, 5, '0', '9');
    int number = 0;
    for (;;) {
      FieldResult r = edit_field(st, f);
      if (r.outcome == FieldOutcome::kEsc) return;
      // The typed text becomes the field's starting text, so ending the edit with a key other than
      // ENTER does not lose it.
      f.initial = r.text;
      if (r.outcome != FieldOutcome::kEnter) continue;
      if (r.text.empty()) break;
      number = std::stoi(r.text);
      if (number >= 1 && number <= st.qso_count) break;
      // Back to 0 because an empty answer may follow: a refused number such as 99999 would
      // otherwise join the selection when the loop ends.
      number = 0;
      beep(st);
      f.initial.clear();
    }
    if (number == 0) break;  // empty answer: the selection is complete
    chosen.push_back(number);
    st.console().play({{500, 1}});
  }
  if (chosen.empty()) return;

  clear_box(st);
  say(st, 12, 26, "Registro la I nel campo QSL dei");
  say(st, 14, 26, "QSO selezionati (S/N) ?");
  answer_marker(st, 14, 50);
  const YesNo mark = ask_yes_no(st);
  if (mark == YesNo::kEscape) return;
  clear_box(st);
  say(st, 12, 31, "Prepara la stampante.");
  say(st, 14, 29, "Premi INVIO per iniziare.");
  if (!wait_enter_or_esc(st)) return;
  print_progress(st);

  const QsoRecord station = st.current_qso;
  std::vector<QsoRecord> recs = read_qsos(st, chosen);
  PrintRun job(st);
  // Together with the filler loop below this keeps the label at nine lines: three QSOs take 1 + 2
  // + 3 + 1 + 1 + 1, five take 0 + 2 + 5 + 1 + 0 + 1.
  if (chosen.size() < kMaxLabelQsos) print_line(st, "");
  if (st.device_aborted) return;
  const std::array<std::string, 9> head = qsl_label_lines(st, station, "");
  print_line_cp437(st, head[1]);  // "CFM QSO with " and the callsign
  if (st.device_aborted) return;
  print_line_cp437(st, head[3]);  // the column header
  for (size_t i = 0; i < recs.size(); ++i) {
    // recs and chosen run in parallel, so chosen[i] is the number under which q is written back.
    QsoRecord& q = recs[i];
    // A QSO whose line was given up in the printer dialog is not marked sent.
    if (!print_line_cp437(st, qsl_label_lines(st, q, "")[4]) || mark != YesNo::kYes) continue;
    const QsoRecord as_read = q;
    q.qsl_sent = 'I';
    // write_qso is handed the number and the record as it was read; the changed record travels in
    // current_qso, which must be set before the call.
    st.current_qso = q;
    if (write_qso(st, chosen[i], as_read) != 0) update_dx_status(st);
  }
  print_line_cp437(st, qsl_label_lines(st, recs.back(), "")[6]);  // TNX or PSE QSL  73 de ...
  for (size_t k = recs.size(); k < 4; ++k) print_line(st, "");
  print_line(st, "");
  job.end();
}

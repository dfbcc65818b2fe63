/*
 * Shows the log page by page and runs the jobs reached from it. LogReader::run brings page_start_
 * into range, draws the page and waits until handle accepts a key; the handlers change only the
 * state and leave the redraw to the next turn. The QSL update is a search of its own:
 * QslUpdateSearch::run takes turns between find_next, edit_qsl_fields, label_step and ask_continue
 * until the log ends or the operator stops. Its steps pass the QSO on in st_.current_qso, so
 * nothing may replace that between finding, saving and printing.
 */
#include "logbook/leggi/log_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"
#include "logbook/leggi/logbook_print.h"
#include "logbook/core/number_field.h"

namespace {
constexpr int kPageRows = 20;  // table rows 4-23
constexpr int kFirstRow = 4;
constexpr int kHelpTopic = 265;
constexpr int kQslSentHelp = 211, kQslRcvdHelp = 216;

// A list row of the QSO table with no QSO in it.
constexpr std::string_view kEmptyRow =
    "║     │        │    │   │   │          │      │      │      │            │     ║";

// The dialog box of the reader.
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;

void short_tone(AppState& st) { st.console().play({{800, 1}}); }

bool is_sent(char c) { return c == 'I' || c == 'S'; }

// Reads QSOs first..first+count-1 of the log in one go. A short read that
// is not the end of the log is a disk error.
std::vector<QsoRecord> read_block(AppState& st, int first, int count) {
  LogFile log(st.dir, st.log_name);
  std::vector<QsoRecord> recs = log.read_range(first, count);
  // A short result without an error text is simply the end of the log and is returned as it is;
  // callers must go by the size of the result, not by count.
  if (static_cast<int>(recs.size()) < count && !log.error().empty()) throw FatalError(kErrDiskRead, log.error());
  return recs;
}


class LogReader {
 public:
  explicit LogReader(AppState& st) : st_(st) {}
  void run();

 private:
  void draw_menu_bar();
  void draw_screen();
  void show_page();
  // Handles one key; false for a key the reader ignores.
  bool handle(int k);
  void toggle_qrb();
  void jump();
  void range_job(bool labels);
  void qsl_update();

  AppState& st_;
  int page_start_ = 1;
  int qrb_mode_ = kColumnQsl;
  bool leave_ = false;
};

void LogReader::run() {
  if (!open_log(st_)) return;
  draw_screen();
  while (!leave_) {
    // The handlers may move page_start_ past either end, as it is put right only here. In a log of
    // 50 QSOs, page down from 41 gives 61 and becomes 50; in an empty log the start is 1.
    page_start_ = page_start_ < 1 ? 1 : std::min(page_start_, std::max(st_.qso_count, 1));
    show_page();
    // Ignored keys stay in this loop, so the page is read and drawn again only after a key that
    // was handled.
    for (;;) {
      int k = wait_key(st_);
      // Drops the keys that piled up meanwhile, so that a held cursor key does not go on scrolling
      // after its release.
      st_.console().flush_keys();
      if (handle(k)) break;
    }
  }
}

void LogReader::draw_menu_bar() {
  ::draw_menu_bar(st_, 25, {{"F1", "Help   "},
                            {"C", "orreggi   "},
                            {"A", "ggiornaQSL    "},
                            {"Q", "RB/QSL   Sa"},
                            {"l", "to   "},
                            {"E", "tichette   "},
                            {"S", "tampa   "},
                            {"ESC", "i "}});
}

void LogReader::draw_screen() {
  // A full redraw always goes back to the QSL column, so a QRB view does not outlast a QSL update.
  qrb_mode_ = kColumnQsl;
  draw_menu_bar();
  draw_qso_table(st_, 0);
}

void LogReader::show_page() {
  // Clears a printer failure left by a range job, so that it does not carry over into the next
  // one.
  st_.device_aborted = false;
  // In a log of 50 QSOs a page from 41 reads 50 - 41 + 1 = 10 records and leaves ten empty rows;
  // an empty log gives 0.
  const int count = std::clamp(st_.qso_count - page_start_ + 1, 0, kPageRows);
  const std::vector<QsoRecord> recs = read_block(st_, page_start_, count);
  for (int i = 0; i < kPageRows; ++i) {
    // The empty row first, so that no cell of a wider last column stays.
    put(st_, kFirstRow + i, 1, kEmptyRow, kYellow, kBlue);
    if (i < static_cast<int>(recs.size())) {
      // The row is drawn from current_qso, so after a page this holds the last QSO shown, not the
      // first.
      st_.current_qso = recs[static_cast<size_t>(i)];
      show_qso_row(st_, page_start_ + i, qrb_mode_, kFirstRow + i);
    }
  }
}

// True makes run check page_start_ and redraw the page, which also wipes the dialog boxes: they
// cover rows 10 to 16, within the table rows.
bool LogReader::handle(int k) {
  if (help_or_correction_key(st_, k, kHelpTopic, [this] { draw_screen(); })) return true;
  switch (k) {
    case key::kDown: ++page_start_; break;
    case key::kUp: --page_start_; break;
    case key::kPgDn: page_start_ += kPageRows; break;
    case key::kPgUp: page_start_ -= kPageRows; break;
    // The last QSO comes to stand alone in the first row, not at the bottom of a full page.
    case key::kEnd: page_start_ = st_.qso_count; break;
    case key::kHome: page_start_ = 1; break;
    case 'A': qsl_update(); break;
    case 'Q': toggle_qrb(); break;
    case 'L': jump(); break;
    case 'E': range_job(true); break;
    case 'S': range_job(false); break;
    case key::kEsc: leave_ = true; break;
    default: return false;
  }
  return true;
}

void LogReader::toggle_qrb() {
  qrb_mode_ = qrb_mode_ == kColumnQsl ? kColumnQrb : kColumnQsl;
  // Only the column heading is changed here; the cells follow when run draws the page again.
  put(st_, 2, 76, qrb_mode_ == kColumnQrb ? "QRB" : "QSL", kLightGreen, kBlue);
}

void LogReader::jump() {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 10, 38, " Salto ");
  put(st_, 12, 27, "Leggo dal QSO numero ?");
  put(st_, 14, 27, "(il file contiene" + spaced(st_.qso_count) + "QSO)");
  int n = 0;
  // Leaving the question without a number keeps the page where it was.
  if (ask_number(st_, 12, 50, 5, 1, st_.qso_count, &n)) page_start_ = n;
}

void LogReader::range_job(bool labels) {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  if (labels)
    put(st_, 10, 32, " Stampa etichette ");
  else
    put(st_, 10, 37, " Stampa ");
  put(st_, 12, 27, "Stampo dal QSO numero ?");
  put(st_, 14, 35, "al QSO numero ?");
  int first = 0, last = 0;
  if (!ask_number(st_, 12, 51, 5, 1, st_.qso_count, &first)) return;
  // The first number is the lower limit of the second, so the range holds at least one QSO and the
  // size reserved below cannot be negative.
  if (!ask_number(st_, 14, 51, 5, first, st_.qso_count, &last)) return;
  std::vector<int> numbers;
  numbers.reserve(static_cast<size_t>(last - first + 1));
  for (int n = first; n <= last; ++n) numbers.push_back(n);
  const Selection range(std::move(numbers));
  if (labels)
    print_qsl_labels(st_, range);
  else
    print_logbook(st_, first, last, range);
}

void LogReader::qsl_update() {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 10, 32, " Aggiornamento QSL ");
  put(st_, 13, 25, "Cerco il nominativo ?");
  FieldSettings f = field_settings(13, 47, 10, '/', 'Z');
  std::string text;
  // Asks again while the field is empty, since an empty text is found in every callsign and the
  // search would stop at each QSO.
  do {
    if (!read_field(st_, f, &text)) return;
  } while (text.empty());
  const int last = QslUpdateSearch(st_, text).run();
  // The reader goes on from the last QSO found; with no match it stays on its page.
  if (last > 0) page_start_ = last;
  draw_screen();
}
}  // namespace

void log_reader(AppState& st) { LogReader(st).run(); }

// --- QslUpdateSearch ---------------------------------------------------------

int QslUpdateSearch::run() {
  // Each turn handles one match. The result is the last match shown, whether or not its fields
  // were saved.
  draw_screen();
  for (;;) {
    const int n = find_next();
    if (n == 0) {
      report_end();
      return last_found_;
    }
    last_found_ = n;
    put(st_, 6, 24, " Per continuare la ricerca premi F2 ", kBlack, kWhite);
    show_qso_row(st_, n, kColumnQsl, kFirstRow);
    short_tone(st_);
    // F2 goes straight to the next match. Saving and ESC both go on to the label question.
    if (edit_qsl_fields(n) == Edit::kNext) continue;
    // The question whether to go on is put only if the label step did not already end the search.
    if (label_step() == Step::kEnd || !ask_continue()) return last_found_;
  }
}

void QslUpdateSearch::draw_screen() {
  st_.colour = st_.palette.menu_text();
  put(st_, 25, 1, " ");
  int col = menu_entry(st_, 25, 2, "F1", "Help" + std::string(27, ' '));
  col = menu_entry(st_, 25, col, "F2", "Continua ricerca" + std::string(23, ' '));
  menu_entry(st_, 25, col, "ESC", "i ");
  // The entry frame's rows 1-6 are the one-row table with its message row.
  draw_entry_frame(st_);
  set_colour(st_, kYellow, kBlue);
  std::string bottom = "╚";
  for (int k = 0; k < 78; ++k) bottom += "═";
  put(st_, 7, 1, bottom + "╝");
  for (int r = 8; r <= 24; ++r) put(st_, r, 1, std::string(80, ' '));
  put(st_, 1, 31, " Aggiornamento QSL ");
}

// Resumes after position_, which outlasts the call: a match at QSO 7 leaves it at 7, and the next
// call reads from 8. The rest of the block read with a match is dropped and read again then.
int QslUpdateSearch::find_next() {
  refresh_status_line(st_);
  hide_clock(st_);
  set_colour(st_, kLightCyan, kBlue);
  put(st_, 6, 2, std::string(78, ' '));
  put(st_, 6, 29, "Lettura del QSO n.");
  const int count = st_.qso_count;
  while (position_ < count) {
    const int first = position_ + 1;
    const std::vector<QsoRecord> recs = read_block(st_, first, std::min(LogFile::kScanBlock, count - position_));
    if (recs.empty()) return 0;  // the log got shorter
    for (const QsoRecord& q : recs) {
      const int n = ++position_;
      put(st_, 6, 47, std::to_string(n));
      // Brings the running number to the screen within the loop, which waits for no key.
      st_.console().present();
      if (std::string_view(q.callsign.data(), q.callsign.size()).find(text_) != std::string_view::npos) {
        st_.current_qso = q;
        return n;
      }
    }
  }
  return 0;
}

void QslUpdateSearch::report_end() {
  beep(st_);
  put(st_, 6, 24, std::string(35, ' '), kLightCyan, kBlue);
  open_window(st_, 10, 21, 16, 60);
  put(st_, 10, 31, " Aggiornamento QSL ");
  put(st_, 12, 32, "Ricerca terminata.");
  // Half the text length keeps both messages centred in the window, columns 21 to 60. For a text
  // of 6 characters the first has 24 and starts at 29, the second has 32 and starts at 25.
  const double half = static_cast<double>(text_.size()) / 2;
  if (last_found_ > 0)
    put(st_, 14, static_cast<int>(std::lround(32 - half)), "Non ci sono altri " + text_);
  else
    put(st_, 14, static_cast<int>(std::lround(28 - half)), "Il nominativo " + text_ + " non esiste.");
  wait_for_esc(st_);
}

// Edits the two QSL fields in current_qso itself. Nothing reaches the log until Enter in the
// second field; ESC and F2 before that put the old values back.
QslUpdateSearch::Edit QslUpdateSearch::edit_qsl_fields(int n) {
  QsoRecord& q = st_.current_qso;
  const char old_sent = q.qsl_sent, old_rcvd = q.qsl_rcvd;
  auto settings = [](int col, int lowest, int highest) {
    FieldSettings f = field_settings(4, col, 1, lowest, highest);
    f.fg = kLightCyan;
    f.bg = kBlue;
    f.cursor = kAlert;
    return f;
  };
  FieldSettings sent = settings(76, 'I', 'S'), rcvd = settings(78, 'R', 'R');
  sent.initial = is_sent(q.qsl_sent) ? std::string(1, q.qsl_sent) : "";
  // Leaving without saving: the record stays as stored, and so does its row.
  auto abandon = [&](Edit e) {
    q.qsl_sent = old_sent;
    q.qsl_rcvd = old_rcvd;
    show_qso_row(st_, n, kColumnQsl, kFirstRow);
    return e;
  };
  bool on_sent = true;
  for (;;) {
    FieldSettings& f = on_sent ? sent : rcvd;
    FieldResult r = edit_field(st_, f);
    // Keeps what was typed when the field is opened again after help or a refused letter.
    f.initial = r.text;
    switch (r.outcome) {
      case FieldOutcome::kEsc: return abandon(Edit::kToLabel);
      case FieldOutcome::kF2: return abandon(Edit::kNext);
      case FieldOutcome::kF1: show_help(st_, on_sent ? kQslSentHelp : kQslRcvdHelp, HelpMode::kWindow); break;
      case FieldOutcome::kLeft:
        if (!on_sent) {
          on_sent = true;
          // Going back shows the value already entered in this pass, not the stored one, because
          // Enter has put it into current_qso.
          sent.initial = is_sent(q.qsl_sent) ? std::string(1, q.qsl_sent) : "";
        }
        break;
      case FieldOutcome::kEnter: {
        // Enter on an empty field means no QSL and clears a value set earlier.
        const char v = r.text.empty() ? '-' : r.text[0];
        if (on_sent) {
          if (v != '-' && !is_sent(v)) break;  // J..R: not a QSL-sent value
          q.qsl_sent = v;
          set_colour(st_, kLightCyan, kBlue);
          put_raw(st_, 4, 76, std::string(1, v));
          on_sent = false;
          rcvd.initial = q.qsl_rcvd == 'R' ? "R" : "";
        } else {
          q.qsl_rcvd = v;
          set_colour(st_, kLightCyan, kBlue);
          put_raw(st_, 4, 78, std::string(1, v));
          save(n, old_sent, old_rcvd);
          return Edit::kSaved;
        }
        break;
      }
    }
  }
}

// Writes the changed QSO and then brings the .dx cell into line; that second step is skipped when
// the log was not written.
void QslUpdateSearch::save(int n, char old_sent, char old_rcvd) {
  QsoRecord& q = st_.current_qso;
  short_tone(st_);
  // The record as read: write_qso replaces it only where the log still holds it.
  QsoRecord as_read = q;
  as_read.qsl_sent = old_sent;
  as_read.qsl_rcvd = old_rcvd;
  if (write_qso(st_, n, as_read) == 0) {
    // Not written (its window said why): the row shows the log again.
    q = as_read;
    show_qso_row(st_, n, kColumnQsl, kFirstRow);
    return;
  }
  // Merging can only raise a .dx cell: a change that lowers it recomputes
  // the cell from the whole log.
  const bool lowered = (is_sent(old_sent) && q.qsl_sent == '-' && q.qsl_rcvd == '-') ||
                       (old_rcvd == 'R' && q.qsl_rcvd == '-');
  if (!lowered) {
    update_dx_status(st_);
    return;
  }
  clear_lower_screen(st_);
  rebuild_dx_entry(st_, q.country_no, q.slot_no);
  clear_lower_screen(st_);
}

QslUpdateSearch::Step QslUpdateSearch::label_step() {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 10, 31, " Aggiornamento QSL ");
  put(st_, 13, 27, "Stampo l'etichetta (S/N) ?");
  answer_marker(st_, 13, 54);
  // ESC counts as no here and leads on to the question whether to go on; at the later questions of
  // this step it ends the whole search.
  if (ask_yes_no(st_) != YesNo::kYes) return Step::kGoOn;

  clear_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 12, 27, "Scrivo una riga di commento");
  put(st_, 14, 27, "sulle etichette (S/N) ?");
  answer_marker(st_, 14, 51);
  const YesNo with_comment = ask_yes_no(st_);
  if (with_comment == YesNo::kEscape) return Step::kEnd;
  std::string comment;
  if (with_comment == YesNo::kYes) {
    clear_window(st_, kTop, kLeft, kBottom, kRight);
    put(st_, 12, 26, "Digita il commento (32 carat.).");
    FieldSettings f = field_settings(14, 25, 32, 32, 126);
    // Offers the comment of the previous label again. Answering no to the comment prints none but
    // keeps the old text for a later label.
    f.initial = comment_;
    for (;;) {
      FieldResult r = edit_field(st_, f);
      if (r.outcome == FieldOutcome::kEsc) return Step::kEnd;
      f.initial = r.text;
      if (r.outcome == FieldOutcome::kEnter) {
        comment = comment_ = r.text;
        break;
      }
    }
  }

  clear_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 12, 31, "Prepara la stampante.");
  put(st_, 14, 29, "Premi INVIO per iniziare.");
  if (!wait_enter_or_esc(st_)) return Step::kEnd;

  // A printer given up on during an earlier label of this search must not
  // end this one once the printer works again.
  st_.device_aborted = false;
  PrintRun run(st_);
  const std::array<std::string, 9> lines = qsl_label_lines(st_, st_.current_qso, comment);
  // The first line goes out alone as a trial of the printer; if it is given up on, the other eight
  // are not sent.
  print_line_cp437(st_, lines[0]);
  if (st_.device_aborted) return Step::kEnd;
  for (size_t i = 1; i < lines.size(); ++i) print_line_cp437(st_, lines[i]);
  run.end();
  return Step::kGoOn;
}

bool QslUpdateSearch::ask_continue() {
  clear_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 13, 27, "Proseguo la ricerca (S/N) ?");
  answer_marker(st_, 13, 55);
  const YesNo a = ask_yes_no(st_);
  set_colour(st_, kLightCyan, kBlue);
  // Clears the area below the table after either answer, so the next match is not shown above an
  // old box.
  for (int r = 8; r <= 24; ++r) put(st_, r, 1, std::string(80, ' '));
  return a == YesNo::kYes;
}

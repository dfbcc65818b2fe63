/*
 * Supplies the drawing, log reading and print-out helpers of the award screens. A table is painted
 * row by row from its border columns, and list rows and summaries are then written over those
 * rows, so the frame has to come first. A scan goes through AwardScan, which opens the log, paints
 * the progress box and afterwards turns the result of the pass into a ScanEnd or a fatal error.
 * Print-out lines are assembled as CP437 bytes, one byte to a column.
 */
#include "logbook/diplomi/award_common.h"

#include <algorithm>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/scan_progress.h"
#include "logbook/core/ui.h"

namespace {
bool sent(char c) { return c == 'I' || c == 'S'; }

// An 80-cell table line: `left` at column 1, `inner` at the inner borders,
// `right` at column 80 and `fill` elsewhere (UTF-8 glyphs).
std::string table_line(const std::vector<int>& borders, std::string_view left, std::string_view inner,
                       std::string_view fill, std::string_view right) {
  // The loop covers columns 2 to 79; `left` and `right` fill 1 and 80, so those two entries of
  // borders match nothing here.
  std::string s(left);
  for (int col = 2; col < 80; ++col)
    s += std::find(borders.begin(), borders.end(), col) != borders.end() ? inner : fill;
  return s + std::string(right);
}

std::string plain_line(std::string_view left, std::string_view fill, std::string_view right) {
  return table_line({}, left, fill, fill, right);
}

}  // namespace

void QslCounts::add(char qsl_sent, char qsl_rcvd) {
  // Received "R" is tested first and wins whatever the sent field holds. A QSO sent "S" but
  // received neither "R" nor "-" falls through all three tests, so the counts need not add up to
  // the number of QSOs.
  if (qsl_rcvd == 'R')
    ++confirmed;
  else if (sent(qsl_sent) && qsl_rcvd == '-')
    ++awaiting;
  else if (qsl_sent == '-' && qsl_rcvd == '-')
    ++unsent;
}


// --- Screen --------------------------------------------------------------------

void put_cp437(AppState& st, int row, int col, std::string_view bytes, int fg, int bg) {
  set_colour(st, fg, bg);
  put_raw(st, row, col, bytes);
}

void draw_award_table(AppState& st, const AwardTable& t) {
  set_colour(st, kYellow, kBlue);
  put(st, 1, 1, top_frame_line());
  // Centres the title on column 40: an 8-letter name starts at 35 - 4 = 31, and its 19 characters
  // end at 49.
  put(st, 1, 35 - static_cast<int>(st.log_name.size()) / 2, " File " + st.log_name + ".LOG ");
  put(st, 2, 1, plain_line("║", " ", "║"));
  put(st, 2, 3, t.heading, kLightGreen, kBlue);
  // The heading made light green current, so the frame colour must be set again.
  set_colour(st, kYellow, kBlue);
  put(st, 3, 1, table_line(t.borders, "╠", "╤", "═", "╣"));
  for (int r = t.first_row(); r <= t.last_row(); ++r) empty_list_row(st, t, r);
  set_colour(st, kYellow, kBlue);
  put(st, t.last_row() + 1, 1, table_line(t.borders, "╠", "╧", "═", "╣"));
  for (int r = t.summary_row(); r < t.summary_row() + 4; ++r) put(st, r, 1, plain_line("║", " ", "║"));
  put(st, t.summary_row() + 4, 1, plain_line("╚", "═", "╝"));
}

void empty_list_row(AppState& st, const AwardTable& t, int row) {
  put(st, row, 1, table_line(t.borders, "║", "│", " ", "║"), kYellow, kBlue);
}

void blank_list_and_summary(AppState& st, const AwardTable& t) {
  for (int r = t.first_row(); r <= t.last_row(); ++r) empty_list_row(st, t, r);
  // These rows take the yellow on blue that empty_list_row left current.
  for (int r = t.summary_row(); r < t.summary_row() + 4; ++r) put(st, r, 1, plain_line("║", " ", "║"));
}

void show_qso_part(AppState& st, int row, int n, const QsoRecord& q) {
  set_colour(st, kLightCyan, kBlue);
  put(st, row, 2, right_aligned(n, 5));
  put_raw(st, row, 8, fixed::raw(q.qso_date));
  put_raw(st, row, 17, fixed::raw(q.utc_time));
  put_raw(st, row, 22, fixed::raw(q.band_code));
  put_raw(st, row, 26, fixed::raw(q.mode_code));
  put_raw(st, row, 30, fixed::raw(q.callsign));
  put_raw(st, row, 41, std::string{q.qsl_sent, ' ', q.qsl_rcvd});
}

int award_key(AppState& st) {
  int k = wait_key(st);
  // Without this, repeats of a held arrow key would queue up during a page redraw and go on
  // scrolling after its release.
  st.console().flush_keys();
  return k;
}

// --- Scan --------------------------------------------------------------------

namespace {
// The scan window of the award box; returns the log's QSO count.
int open_scan_window(AppState& st, const LogFile& log) {
  st.qso_count = log.qso_count();
  hide_clock(st);
  clear_window(st, 10, 22, 16, 59);
  put(st, 12, 29, "Lettura del QSO n.", kBlack, kWhite);
  put(st, 14, 29, "Totale  dei QSO n." + right_aligned(st.qso_count, 5));
  st.colour = st.palette.key_label();
  put(st, 16, 30, " ESC per interrompere ");
  return st.qso_count;
}
}  // namespace

// Members are initialised in their declaration order, st, log, progress. open_scan_window reads
// the QSO count from log, so log must stay declared before progress.
AwardScan::AwardScan(AppState& s)
    : st(s), log(s.dir, s.log_name), progress(s, 12, 47, kBlack, kWhite, open_scan_window(s, log)) {}

ScanEnd AwardScan::end(LogFile::Scan r, bool interrupted) {
  progress.finish();
  if (r == LogFile::Scan::Failed) throw FatalError(kErrDiskRead, log.error());
  // ESC and a false from take both end the pass through a false from the callback; the flag tells
  // them apart, so it is tested before Stopped.
  if (interrupted) return ScanEnd::kInterrupted;
  return r == LogFile::Scan::Stopped ? ScanEnd::kStopped : ScanEnd::kDone;
}

std::optional<QsoRecord> read_listed_qso(AppState& st, int n) {
  LogFile log(st.dir, st.log_name);
  std::optional<QsoRecord> q = log.read(n);
  // No record and no error text means that n lies outside the log, which the caller handles.
  if (!q && !log.error().empty()) throw FatalError(kErrDiskRead, log.error());
  return q;
}

std::vector<QsoRecord> read_listed_qsos(AppState& st, const std::vector<int>& numbers) {
  std::vector<QsoRecord> out;
  if (numbers.empty()) return out;
  // Reads the whole span from the lowest to the highest number, then picks from it. For 7, 3, 5 it
  // reads the five records 3 to 7 and returns elements 4, 0 and 2. The empty list has returned
  // above, as it has no minimum to dereference.
  auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
  LogFile log(st.dir, st.log_name);
  const std::vector<QsoRecord> span = log.read_range(*lo, *hi - *lo + 1);
  if (static_cast<int>(span.size()) != *hi - *lo + 1)
    throw FatalError(kErrDiskRead, log.error().empty() ? log.path().string() : log.error());
  out.reserve(numbers.size());
  for (int n : numbers) out.push_back(span[static_cast<size_t>(n - *lo)]);
  return out;
}

// --- Print-outs -------------------------------------------------------------

void put_at(std::string& line, int col, std::string_view text) {
  // Column 66 is offset 65, so a 4-byte text needs a line of 69 bytes. Text already there is
  // overwritten and anything beyond it stays; col must be at least 1.
  const size_t at = static_cast<size_t>(col - 1);
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

void award_line(AppState& st, std::string_view cp437) {
  if (!st.device_aborted) print_line_cp437(st, cp437);
}

void award_form_feed(AppState& st) {
  if (!st.device_aborted) form_feed(st);
}

const std::string& print_rule() {
  static const std::string kRule(80, '=');
  return kRule;
}

std::string award_title_line(const AppState& st, std::string_view word, int blanks, int page, int pages) {
  return std::string(kDoubleWidthOn) + std::string(word) + std::string(kDoubleWidthOff) + " di " +
         std::string(kDoubleWidthOn) + fixed::raw(st.config.own_call) + std::string(kDoubleWidthOff) +
         std::string(static_cast<size_t>(blanks), ' ') + "Pag." + spaced(page) + "di" + spaced(pages);
}

std::vector<std::string> award_footer(const AppState& st, bool signature) {
  const ConfigRecord& c = st.config;
  std::string first = fixed::text(c.own_call) + " " + fixed::text(c.first_name) + " " + fixed::text(c.surname);
  // Names that reach past column 65 are overwritten by the date.
  put_at(first, 66, "Data " + st.today_text);
  std::string nation = fixed::text(c.nation);
  if (signature) put_at(nation, 53, "Firma ......................");
  return {first, fixed::text(c.address), fixed::text(c.city), nation};
}

// Pieces shared by the award screens (country awards and regional awards):
// the framed list table, the QSO part of a list row, the MenuBar, the scan
// of the log with its progress box, the QSL classes and the representative
// rule, and the helpers of the print-outs.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "logbook/core/app_state.h"
#include "logbook/core/scan_progress.h"

// --- QSL classes and the representative QSO ----------------------------------

// Counts of the QSOs standing for countries or regions, by their QSL fields:
// confirmed (received "R"), awaiting (sent "I"/"S", not received) and not
// sent (both "-"). Other values are in none of the three.
struct QslCounts {
  int confirmed = 0, awaiting = 0, unsent = 0;
  void add(char qsl_sent, char qsl_rcvd);
};

// True when a new QSO takes over from the one standing for a country or a
// region: it is confirmed and the standing one is not, or its QSL was sent
// and the standing one has both QSL fields "-".
// (Inline, the standing QSO's confirmation tested first: the scans call it
// for every QSO, most standing QSOs are soon confirmed, and the new QSO's
// QSL fields, which vary from QSO to QSO, are then never looked at.)
inline bool takes_over(char old_sent, char old_rcvd, char new_sent, char new_rcvd) {
  return old_rcvd == '-' && (new_rcvd == 'R' || ((new_sent == 'I' || new_sent == 'S') && old_sent == '-'));
}

// The QSOs the country and zone awards count at all: none with a report
// beginning "-", a maritime mobile callsign or a beacon ("/B").
inline bool counts_for_awards(const QsoRecord& q) {
  const std::string_view call = fixed::trimmed(q.callsign);  // no copy: asked for every QSO
  return !is_no_report(q.rst_sent) && !is_no_report(q.rst_rcvd) && !is_maritime_mobile(call) && !is_beacon(call);
}

// The band filter: band_code without trailing blanks equals band (CP437), or
// band is "───" (every band). The mode filter: mode_code without trailing
// blanks equals mode, or mode is "MISTO"; the digital codes count with "RTY",
// as in the slots of the .dx file.
// (Inline and byte by byte: the scans ask for every QSO.)
template <size_t N>
bool field_is(const std::array<char, N>& f, std::string_view text) {
  const std::string_view t = fixed::trimmed(f);
  if (t.size() != text.size()) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != text[i]) return false;
  return true;
}
inline bool band_matches(const QsoRecord& q, std::string_view band) {
  return (band.size() == 3 && band[0] == kNoBand[0] && band[1] == kNoBand[1] && band[2] == kNoBand[2]) ||
         field_is(q.band_code, band);
}
inline bool mode_matches(const QsoRecord& q, std::string_view mode) {
  return (mode.size() == 5 && mode[0] == 'M' && mode == "MISTO") || field_is(q.mode_code, mode) ||
         (mode == "RTY" && is_digital_code(std::string_view(q.mode_code.data(), q.mode_code.size())));
}


// --- Screen --------------------------------------------------------------------

// The framed list of an award screen: top line with " File NAME.LOG ",
// heading on row 2, column line on row 3, data_rows list rows from row 4
// with their borders at the given columns, the closing line, four plain
// summary rows and the bottom line. Frame yellow on blue.
struct AwardTable {
  std::vector<int> borders;  // columns of "║" and "│", 1 and 80 included
  int data_rows;
  const char* heading;       // at (2,3) in light green

  int first_row() const { return 4; }
  int last_row() const { return 3 + data_rows; }
  int summary_row() const { return 5 + data_rows; }  // first of the four
};

void draw_award_table(AppState& st, const AwardTable& t);
// A list row with only its borders.
void empty_list_row(AppState& st, const AwardTable& t, int row);
// Every list row empty and the summary rows blank.
void blank_list_and_summary(AppState& st, const AwardTable& t);
// The QSO part of a list row (columns 2-43) in light cyan: the number, date,
// time, band, mode, callsign and QSL fields of q.
void show_qso_part(AppState& st, int row, int n, const QsoRecord& q);
// CP437 bytes at (row, col) in palette colours fg on bg.
void put_cp437(AppState& st, int row, int col, std::string_view bytes, int fg, int bg);


// A key of the award screens, upper-cased; keys typed after it are dropped.
int award_key(AppState& st);

// --- Scan --------------------------------------------------------------------

enum class ScanEnd { kDone, kInterrupted, kStopped };

// One pass over the log in the award box (10,22)-(16,59), which the caller
// has open: the clock hidden, "Lettura del QSO n." with each QSO number,
// "Totale  dei QSO n." and " ESC per interrompere ". Before each QSO the keys
// typed are taken, ESC interrupting. take(n, q) returns false to stop the
// pass. A read error ends the program with the fatal message.
template <class Take>
ScanEnd scan_log(AppState& st, Take&& take);

// The pieces of scan_log around its loop (the loop is in the template, so
// take is called directly for every QSO).
struct AwardScan {
  explicit AwardScan(AppState& st);  // the window drawn, the log opened
  ScanEnd end(LogFile::Scan r, bool interrupted);  // a read error is fatal
  AppState& st;
  LogFile log;
  ProgressNumber progress;
};

template <class Take>
ScanEnd scan_log(AppState& st, Take&& take) {
  AwardScan scan(st);
  bool interrupted = false;
  const LogFile::Scan r = scan.log.for_each([&](int n, const QsoRecord& q) {
    if (st.console().escape_pressed()) {
      interrupted = true;
      return false;
    }
    if (scan.progress.show(n)) st.console().present();  // nothing else on the screen changes
    return take(n, q);
  });
  return scan.end(r, interrupted);
}

// QSO n of the log for a list row; nullopt when it lies outside the log.
std::optional<QsoRecord> read_listed_qso(AppState& st, int n);
// The records of the given QSO numbers (all within the log), in their order,
// read in one go.
std::vector<QsoRecord> read_listed_qsos(AppState& st, const std::vector<int>& numbers);

// --- Print-outs -------------------------------------------------------------

inline constexpr int kAwardLinesPerPage = 40;
// Pages for n lines, forty to a page.
inline int award_page_count(int n) { return (n + kAwardLinesPerPage - 1) / kAwardLinesPerPage; }

// Writes text into line from column col (from 1), widening line with blanks.
void put_at(std::string& line, int col, std::string_view text);
// One line of an award print-out (CP437) with CR LF, or the form feed.
// Once the printer dialog has been left with ESC (device_aborted) they
// print nothing, so the rest of the page goes without further dialogs and
// the print-out stops at the start of the next page.
void award_line(AppState& st, std::string_view cp437);
void award_form_feed(AppState& st);
// A rule of 80 "=".
const std::string& print_rule();
// word and own_call in double width, `blanks` blanks, "Pag." page "di" pages.
std::string award_title_line(const AppState& st, std::string_view word, int blanks, int page, int pages);
// The station's footer: call, names and "Data " with today at column 66;
// address, city, nation; with signature "Firma ..." from column 53 after the
// nation (CP437, no line ends).
std::vector<std::string> award_footer(const AppState& st, bool signature);

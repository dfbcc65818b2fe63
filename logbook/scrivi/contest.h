// Contest writing: the running tally of the contest log, its preparation
// from the log (with the clock setting), serial numbers, the duplicate check
// and the tally panel under the edit row.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "logbook/core/app_state.h"
#include "logbook/core/qso_fields.h"

// Rebuilt from the log each time contest writing starts. The containers grow
// with the log: the start screen promises room for 3000 QSOs and squares,
// and counting stays right beyond that.
struct ContestTally {
  std::unordered_map<std::string, int> worked_calls;  // callsign -> first QSO number
  std::unordered_set<std::string> squares;            // first four locator characters
  std::unordered_set<int> countries;                  // country numbers above 0
  long long last_qrb = 0, total_qrb = 0, best_qrb = 0;
  int serial = 0;  // serial number of the last QSO

  // Counts QSO n: its callsign when keep_call (duplicate check), its country
  // and square, and with with_qrb its distance from home.
  void add(AppState& st, int n, const QsoRecord& q, bool keep_call, bool with_qrb);
  // Number of the first QSO worked with this callsign (trailing blanks
  // ignored), 0 when none.
  int dupe_of(std::string_view callsign) const;
};

// The serial number as sent: three digits with leading zeros below 100.
std::string serial_text(int serial);

// Choice 2 of the start screen: sets contest_entry, reads the whole log once
// into the tally (progress window, ESC between records) and, when
// opt_set_clock, asks for the new time of day and moves the logbook clock
// (clock_changed). False when the user left with ESC: qso_entry ends.
bool prepare_contest(AppState& st, ContestTally& tally);

// Edit row rules of one contest QSO: shortened sequence (Left still walks
// the full one), serial number, real-time date and time, duplicate check,
// the tally panel in place of the country panel. first: the first QSO since
// the entry screen opened; n: QSOs in the log.
QsoEditRules contest_rules(AppState& st, ContestTally& tally, bool first, int n);

// After QSO n has been written: counts it (distance always computed).
void count_written_qso(AppState& st, ContestTally& tally, int n);

// Rows 14-16: the unknown-prefix warning, or the duplicate warning for QSO
// dupe_qso (0 none); rows 17-23, when the log holds a QSO: the country of
// current_qso and the totals.
void draw_tally_panel(AppState& st, const ContestTally& tally, int dupe_qso = 0);

// The log reader (LEGGI, main menu L): the current log twenty QSOs at a time
// in the QSO table, moved with the cursor keys or by jumping to a QSO
// number, with the jobs reached from it: correcting a QSO, updating the QSL
// fields of the QSOs of one callsign (with one label each), toggling the
// last column between the QSL fields and the QRB, QSL labels and the station
// logbook for a range of QSO numbers.
#pragma once
#include <string>
#include <utility>

#include "logbook/core/app_state.h"

// Main menu L. Returns at once when the log cannot be opened (open_log shows
// why); otherwise runs until ESC.
void log_reader(AppState& st);

// The QSL update of the reader: from the first QSO of the log on, each QSO
// whose callsign contains the text (anywhere in its 10 characters) is shown;
// the operator sets its QSL fields (saved with the .dx cell raised or
// rebuilt), may print one QSL label for it and goes on or stops. Draws its
// own screen; the caller redraws its own afterwards.
class QslUpdateSearch {
 public:
  // text: what the operator typed (upper case, 1 to 10 characters).
  QslUpdateSearch(AppState& st, std::string text) : st_(st), text_(std::move(text)) {}
  // Runs the search; returns the number of the last QSO found, 0 when none.
  int run();

 private:
  enum class Edit { kSaved, kNext, kToLabel };
  enum class Step { kGoOn, kEnd };

  void draw_screen();
  // The next match after position_ (current_qso holds it), 0 when none.
  int find_next();
  void report_end();
  Edit edit_qsl_fields(int n);
  void save(int n, char old_sent, char old_rcvd);
  Step label_step();
  bool ask_continue();

  AppState& st_;
  std::string text_;
  int position_ = 0;   // last QSO read by the search
  int last_found_ = 0;
  std::string comment_;  // the comment of the previous label
};

// The MARATHONA ORSA, a monthly activity contest scored by the rules of
// 1993: the QSOs of the current band made from the 10th to the 25th of a
// month, once per station and day, each worth points by its distance; the
// final score is the points times the counted QSOs. The Italian log of
// 40-QSO pages with its summary sheet, a file, or QSL labels.
#pragma once
#include <string>

#include "logbook/contest/contest_score.h"
#include "logbook/core/app_state.h"

// The answers asked before printing.
struct MarathonaSheet {
  std::string category;   // up to 5 characters
  std::string equipment;  // up to 20
  std::string power;      // up to 4 digits
  std::string antenna;    // up to 20
  std::string height;     // up to 4 digits
};

// Choice 1 of the contest menu. Returns on ESC, or at once when open_log
// rejects the log.
void run_marathona(AppState& st);

// Prints the MARATHONA log of run (CP437 bytes, CR LF lines, double width
// with ESC "W" 1/0, a form feed ending every page): the QSO pages, then the
// summary sheet. ESC in the printer dialog stops at the start of the next
// page.
void print_marathona_log(AppState& st, const MarathonaRun& run, const MarathonaSheet& sheet, bool continuous);

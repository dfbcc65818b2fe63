// The station logbook print-out ("Quaderno di stazione"): a range of QSOs,
// forty to a page, each page with the station's heading and page number and
// a signature line at its foot. The range may instead go to a file.
#pragma once
#include <string>

#include "logbook/core/app_state.h"
#include "logbook/core/report.h"

// Prints QSOs first..last (range holds their numbers, in order) inside the
// standard print window, which the caller has open: the paper-or-file
// choice, the first page number, the printer preparation, then the pages.
// ESC in any question ends the job with nothing printed. ESC in the
// printer-not-ready dialog lets the current page finish and stops at the
// start of the next one.
void print_logbook(AppState& st, int first, int last, const Selection& range);

// The title line of a page: "Quaderno di stazione di ", own_call (10
// characters, double width), 26 blanks, "Pag." and the page number (CP437).
std::string logbook_title_line(const AppState& st, int page);

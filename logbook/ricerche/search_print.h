// The output of a search: the print-out "Ricerche nel file" (forty QSOs a
// page with a summary by kind of search and the station's name and address,
// or for squares the reduced list of the squares alone), the export to a
// file, and QSL labels, ordinary or one label for up to five QSOs of one
// station.
#pragma once
#include <string>

#include "logbook/core/app_state.h"
#include "logbook/ricerche/search_run.h"

// "S" with QSOs found: opens the print window, offers a file or paper and
// prints. ESC at any question ends it with nothing printed; ESC in the
// printer-not-ready dialog stops the print-out at the start of the next
// page. The caller shows its screen again.
void print_search(AppState& st, const SearchRun& run);

// "E" with QSOs found: the labels of the found QSOs (print_qsl_labels), or
// after a callsign search whose QSOs all share one callsign, on request, a
// single label for up to five QSOs. The QSOs newly marked as sent by the
// ordinary labels move from unrequested_count to awaiting_count.
void print_search_labels(AppState& st, SearchRun& run);

// One label for up to five QSOs typed by number (any QSO of the log), headed
// by the callsign of current_qso; optionally marks them "I" (record and .dx
// cell). Talks inside the print window, which the caller has open.
void multi_qso_label(AppState& st);

// The 80-column QSO line of the print-out (CP437, CR LF included): the
// station logbook layout, with the locator cut to the square (kind 19) or
// field (kind 20) and blank-padded.
std::string search_print_line(int kind, int qso_number, const QsoRecord& q);

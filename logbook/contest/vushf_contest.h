// The generic V-U-SHF contest: one band and one mode (or all) over a range
// of QSO numbers; duplicates marked, distances from the home locator
// totalled, squares and countries counted, the best DX found; the English
// contest log of 40-QSO pages with its summary sheet, a file, or QSL labels.
#pragma once
#include <functional>
#include <string>

#include "logbook/contest/contest_score.h"
#include "logbook/core/app_state.h"

// The answers asked before printing.
struct ContestSheet {
  std::string contest_name;  // up to 20 characters (printed blank-padded to 20)
  std::string category;      // up to 4
  bool portable = false;     // "PORTABLE", else "FIXED"
  bool multi_operator = false;  // "MULTI OPERATOR", else "SINGLE OPERATOR"
  std::string equipment;     // up to 20
  std::string power;         // up to 4 digits
  std::string antenna;       // up to 20
  std::string height;        // up to 4 digits
  bool summary_only = false;
};

// Choice 2 of the contest menu. Returns on ESC, or at once when open_log
// rejects the log.
void run_vushf_contest(AppState& st);

// The output choice of key S inside the open print window: paper (false:
// the caller prints), or a file with or without the duplicates, or ESC
// (true). With write_edi the first question also takes E, which runs it
// (true). Without ask_dupes the file holds the whole list and the question
// about the duplicates is not asked.
bool choose_contest_output(AppState& st, const ContestList& list, const std::function<void()>& write_edi = {},
                           bool ask_dupes = true);

// Prints the contest log of run (CP437 bytes, CR LF lines, double width
// with ESC "W" 1/0, a form feed ending every page): the QSO pages unless
// summary_only, then the summary sheet. distance_mode: the sheet shows the
// best DX. ESC in the printer dialog stops at the start of the next page.
void print_contest_log(AppState& st, const ContestRun& run, const ContestSheet& sheet, bool distance_mode,
                       bool continuous);

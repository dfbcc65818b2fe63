// The search screen (RICERCHE, main menu R): finds the QSOs of the current
// log that meet one criterion, limited to the band in use, lists them in the
// 15-row QSO table with their statistics, and from there corrects a QSO,
// prints or exports the result, or prints QSL labels for it.
#pragma once
#include <optional>
#include <string>

#include "logbook/core/app_state.h"

// Main menu R. Returns at once when the log cannot be opened (open_log shows
// why); otherwise runs until ESC.
void searches(AppState& st);

// The country chosen in the search's country list: its number and its name
// without trailing blanks (CP437).
struct PickedCountry {
  int number = 0;
  std::string name;
};
// The full-screen list of paesi.dat (as loaded), ten rows from the one
// between the arrows. ENTER chooses that country, ESC (or an empty table)
// gives none. The screen is put back either way.
std::optional<PickedCountry> pick_search_country(AppState& st);

// Empties the table rows 4-18 and the message rows 20-22 of the search
// screen, leaving the text colour light cyan on blue.
void clear_search_area(AppState& st);

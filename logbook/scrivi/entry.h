// QSO entry ("SCRITTURA", main menu S): the start screen with the defaults
// of normal and contest writing, and the entry screen that appends one QSO
// after another to the log, each on disk once its last field is accepted.
#pragma once
#include "logbook/core/app_state.h"

// Main menu S. Returns on ESC (start screen or any field), after the
// 30000-QSO message, or when the contest preparation is left. The caller
// clears live_clock_on and offers the clock reset when clock_changed.
void qso_entry(AppState& st);

enum class EntryChoice { kNormal, kContest, kLeave };
// The start screen: F1 edits the normal defaults, F2 the contest options
// and defaults (each saved to rivanto.ini); "1", "2" or ESC ends it.
EntryChoice entry_options(AppState& st);

// The contest menu (main menu C): the MARATHONA ORSA or a generic V-U-SHF
// contest, each scored from the current log and printed as a contest log.
#pragma once
#include "logbook/core/app_state.h"

// Shows the menu until ESC; 1 runs the MARATHONA, 2 the V-U-SHF contest,
// and the menu is drawn again after either.
void contests(AppState& st);

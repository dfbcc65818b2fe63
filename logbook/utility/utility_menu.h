// The UTILITY menu of the main menu: eight numbered tools, the three locator
// calculators, the QSL status of a country and the log and table maintenance.
#pragma once
#include "logbook/core/app_state.h"

// Runs until ESC; draws the menu again after each tool. After the distance
// calculator the home position is set back from own_locator, so distances
// shown elsewhere stay measured from the station's own locator.
void utility_menu(AppState& st);

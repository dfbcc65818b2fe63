// The awards module (DIPLOMI, main menu D): a menu of four screens, the
// country awards (DXCC, 5BDXCC, WAC, New One) and the three regional
// awards (WAIP, RSGB counties, WAS).
#pragma once
#include "logbook/core/app_state.h"

// awards_menu: runs until ESC; each screen returns to it.
void awards(AppState& st);

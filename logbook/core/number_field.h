// The number fields of the reader's dialogs: digits only, accepted with
// ENTER when the value lies in a range, otherwise a beep and the field again,
// empty. Left arrow, F1 and F2 go on editing with the digits typed.
#pragma once
#include "logbook/core/ui.h"

// A digits field of `length` at (row, col), initially empty, in the dialog
// colours. Returns false on ESC; otherwise *value is in [lowest, highest]
// (an empty field counts as 0).
bool ask_number(AppState& st, int row, int col, int length, int lowest, int highest, int* value);

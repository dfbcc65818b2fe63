// The correction screen shared by the reader, the searches, the awards and
// the contests: asks a QSO number, edits the QSO on the edit row and writes
// it back as the same record, keeping the .dx file in step.
#pragma once
#include "logbook/core/app_state.h"

// Returns true only when ESC was pressed at "Correggere il QSO numero ?".
// ESC in a field leaves the record on disk unchanged (current_qso may hold
// the partial edit: callers re-read before showing it).
bool correct_qso(AppState& st);

// RIVAMIG, the converter of old-format logs: the start screen, the list of
// the directory's old logs, the loading of the prefix and country tables,
// the confirmation, the conversion of each log with its progress and the
// final message.
#pragma once
#include "rivamig/convert.h"

struct AppState;

// Runs the converter in the station directory st.dir on st's console;
// returns the exit code (0, or 1 after a disk error). The lines to show on
// the terminal afterwards are in st.final_lines.
int run_rivamig(AppState& st);
// The same, with hooks called during each log's conversion after the
// screen's own progress (tests stop the run at a chosen point).
int run_rivamig(AppState& st, const ConvertHooks& hooks);

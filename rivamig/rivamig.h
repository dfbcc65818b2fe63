// The converter of old-format logs.
#pragma once

struct AppState;

// Runs the converter in the station directory of st; returns the exit code.
int run_rivamig(AppState& st);

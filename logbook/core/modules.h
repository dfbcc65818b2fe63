// The modules reached from the main menu. Each is one call that runs to
// completion and returns to the menu; a module not built is left empty and
// its key does nothing.
#pragma once
#include <functional>

struct AppState;

struct Modules {
  std::function<void(AppState&)> log_reader;  // L
  std::function<void(AppState&)> qso_entry;   // S
  std::function<void(AppState&)> searches;    // R
  std::function<void(AppState&)> awards;      // D
  std::function<void(AppState&)> contests;    // C
  std::function<void(AppState&)> utilities;   // U
};

// The modules of the full program.
Modules standard_modules();

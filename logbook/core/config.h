// The station configuration in rivanto.ini: loading, saving, the
// " Configurazione " dialog and the summary on the main screen.
#pragma once
#include "logbook/core/app_state.h"

// Reads record 1 of rivanto.ini into config; sets log_name, the home
// position and the Palette.
void load_config(AppState& st);
// Sets log_name, the home position and the Palette from config as it is in
// memory (load_config without the read).
void apply_config(AppState& st);
// Writes config as record 1. On failure shows why in a window, waits for
// ESC and returns false; config stays as it is in memory.
bool save_config(AppState& st);
// The dialog; changes config in memory only.
void edit_config(AppState& st);
// The block on rows 12-22 of the main screen.
void show_config_summary(AppState& st);
// The UI form of the locator check: on an invalid text beeps and empties
// the field's initial text. Returns the stored form of a valid locator.
std::optional<std::string> check_locator(AppState& st, std::string_view text, struct FieldSettings* field);

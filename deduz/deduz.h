// DEROV, the map program: its state for the whole run, the start-up and
// main menu, the File and Frequenza commands, and the hand-over back to the
// logbook.
#pragma once
#include <filesystem>
#include <ostream>
#include <string>

#include "common/config_record.h"
#include "common/station_files.h"
#include "deduz/map_screen.h"
#include "deduz/worked_tables.h"
#include "platform/system.h"

struct DeduzState {
  std::filesystem::path dir;  // the station directory
  ConfigRecord config;        // record 1 of rivanto.ini as read at start
  std::string own_call;       // own_call without trailing blanks
  std::string log_name;       // current_file without trailing blanks
  std::string map_band;       // band typed by the operator; empty until chosen
  WorkedTables tables;        // rebuilt only by load_worked_tables
  MapScreen* screen = nullptr;
  Launcher* launcher = nullptr;

  // World map state shared by the map screens (set by draw_world_map).
  int field_w = 32, field_h = 17;
  bool map_overwritten = false;
  // The last field whose square list the locator cursor showed.
  std::string last_cursor_field;

  MapScreen& ms() { return *screen; }
};

// Start-up step 2: reads rivanto.ini of st.dir into config, own_call and
// log_name (a missing file reads as blanks).
void load_deduz_config(DeduzState& st);

// The main loop (start-up steps 5 on). Returns only after ESC, when the
// launcher came back instead of replacing the program: its message.
std::string deduz_main(DeduzState& st);

// The File command (key L): asks for a log name; a log with QSOs becomes
// the current log, is named in rivanto.ini and its tables are loaded.
void choose_map_log(DeduzState& st);

// The Frequenza command (key F): asks for the band and rebuilds the tables
// from the current log.
void load_worked_tables(DeduzState& st);

// Writes name (blank-padded to 8) as current_file into rivanto.ini of dir,
// changing no other byte of the file; error text on failure.
IoError write_config_log_name(const std::filesystem::path& dir, std::string_view name);

// The message of a PC without VGA, in text mode (cleared screen, row 12,
// column 18, when out is a terminal).
void show_vga_message(std::ostream& out, bool terminal);

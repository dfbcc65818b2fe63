// The screens of DEROV's main menu. Each starts in its initial state and
// returns to the main menu, which then draws the main screen again.
#pragma once

struct DeduzState;

void squares_screen(DeduzState& st);         // S: worked squares on the squares map
void fields_screen(DeduzState& st);          // I: worked fields on the world map
void locator_cursor_screen(DeduzState& st);  // U: locator cursor on the world map
void time_zone_screen(DeduzState& st);       // O: time zones
void italy_screen(DeduzState& st);           // T: Italy, its squares and call areas

// The world map of the main screen (also the base of the fields, time zone
// and cursor screens).
void draw_world_map(DeduzState& st);

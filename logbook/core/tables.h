// The prefix, country and region tables held in the program state, and the
// screens built on them: the country panel with its 39 .dx cells, the F2
// country picker and the country lookup window.
#pragma once
#include "logbook/core/app_state.h"

// Loads prefissi.dat and paesi.dat into the program state. Country numbers
// that do not fit the table end the program with the fatal message.
void load_prefix_tables(AppState& st);
// Loads province.dat, contee.dat and stati.dat.
void load_award_tables(AppState& st);
// Country of a callsign (CP437) on a date DD.MM.YY; `unchanged` for an empty one.
int find_country(AppState& st, std::string_view callsign, std::string_view date, int unchanged);

void draw_country_grid(AppState& st);
void draw_country_table(AppState& st);
// The rows 12-21 of the country table from record t (1-based) of paesi.dat.
void show_country_list(AppState& st, int t);
// Country c (0 maritime mobile, -1 unknown prefix) with its .dx cells.
void show_country_panel(AppState& st, int c);
// F2 in entry and correction: may set current_qso.country_no.
void pick_country(AppState& st);
// The window that shows the country of any typed callsign or prefix.
void country_lookup(AppState& st);

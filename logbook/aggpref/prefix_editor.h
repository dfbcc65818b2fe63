// The editor of the prefix and country tables (utilities menu, entry 5):
// prefissi.dat and paesi.dat side by side in two scrolling panels; prefixes
// are added, corrected and deleted, countries added and corrected. Every
// change is written to its file at once, one whole record; the re-sort
// ("Riordino") drops deleted prefixes, orders both files and reloads the
// lookup tables, which see the changes only from then on.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/station_files.h"
#include "logbook/core/app_state.h"

// The editor. Returns on ESC, after a re-sort when anything was changed.
void prefix_editor(AppState& st);
// The re-sort with its window: resort_table_files, then load_prefix_tables.
// A disk error ends the program with the fatal message.
void resort_tables(AppState& st);

// --- File layer ----------------------------------------------------------------

// Drops deleted prefixes (country number 0), orders the prefixes by country
// number and the countries by primary prefix with the logbook's Shell sort.
// Each file is written whole to prefissi.$$$ / paesi.$$$, flushed and
// renamed over the old one, so a crash leaves the old or the new table.
IoError resort_table_files(const std::filesystem::path& dir);

// old_until_date (YYMMDD) as shown in the panel, DD.MM.YY; "--.--.--" when
// not greater than 0.
std::string until_date_text(int32_t yymmdd);
// A typed date DDMMYY: exactly 6 digits, day "01".."31", month "01".."12"
// (only the ranges are checked). Returns YYMMDD.
std::optional<int32_t> parse_until_date(std::string_view ddmmyy);

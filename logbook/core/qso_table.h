// The look shared by every QSO list and QSO edit: the QSO table, one QSO row
// of it, the entry and correction frame, and the edit row on which entry and
// correction take a QSO field by field. These only draw: they read
// current_qso and log_name and change nothing.
#pragma once
#include <string>
#include <string_view>

#include "logbook/core/app_state.h"

// Last column of a QSO row and layout of the QSO table.
enum QsoColumn : int { kColumnQsl = 0, kColumnQrb = 1, kColumnPoints = 2 };

// The QSO table with " File NAME.LOG " on its top line. Mode 0: list rows
// 4-23, bottom line row 24. Mode 1: list rows 4-18, summary rows 20-23.
// Mode 2: list rows 4-18, summary rows 20-22, bottom line row 23.
void draw_qso_table(AppState& st, int mode);
// current_qso as QSO number n on `row` of the table; the last column shows
// the QSL fields (kColumnQsl), the distance (kColumnQrb) or the MARATHONA
// points (kColumnPoints).
void show_qso_row(AppState& st, int n, int last_column, int row);
// The frame of the entry and correction screens: the QSO table's heading and
// one list row (rows 1-5), and the edit row's heading and box (rows 7-13).
void draw_entry_frame(AppState& st);
// current_qso on the edit row (row 10), the date given as 6 characters
// (DDMMYY or blanks). NUL fields show as blanks.
void show_entry_line(AppState& st, std::string_view date_text);

// A number right-aligned in width positions, as the tables show numbers.
std::string right_aligned(long long v, int width);

// Columns of the edit row's fields (date, time, band, mode, callsign, RST
// sent, RST received, locator, notes, QSL sent, QSL received).
inline constexpr int kEntryColumns[11] = {2, 10, 16, 21, 26, 38, 46, 54, 62, 76, 78};

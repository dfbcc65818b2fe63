/*
 * Draws the frames of the QSO list and of the edit screen and prints current_qso into them. The
 * frame functions come first and the row functions write over them, so the box strings and the
 * column numbers in the code must agree. Frames are yellow on blue and data light cyan on blue,
 * and each function sets its own colours. Record fields go out through put_raw as stored bytes,
 * while the frame texts go through put.
 */
#include "logbook/core/qso_table.h"

#include <string>

#include "common/fixed_text.h"
#include "common/locator.h"
#include "logbook/core/ui.h"

namespace {
const char* const kHeading = "QSOn   DATA   UTC  MHz 2X  NOMINATIVO  RSTi   RSTr  LOCATOR    NOTE      QSL";
const char* const kColumnTop =
    "╠═════╤════════╤════╤═══╤═══╤══════════╤══════╤══════╤══════╤════════════╤═════╣";
const char* const kColumnRow =
    "║     │        │    │   │   │          │      │      │      │            │     ║";
const char* const kColumnEnd =
    "╠═════╧════════╧════╧═══╧═══╧══════════╧══════╧══════╧══════╧════════════╧═════╣";
const char* const kColumnBottom =
    "╚═════╧════════╧════╧═══╧═══╧══════════╧══════╧══════╧══════╧════════════╧═════╝";

// 78 fills between two borders make the 80 columns of the screen. fill must be one screen
// character, however many bytes it takes.
std::string line(std::string_view left, std::string_view fill, std::string_view right) {
  std::string s(left);
  for (int k = 0; k < 78; ++k) s += fill;
  return s + std::string(right);
}


// Leaves yellow on blue set, so that the frame lines drawn after the heading have their colour.
void heading(AppState& st, int row, const char* text) {
  put(st, row, 3, text, kLightGreen, kBlue);
  set_colour(st, kYellow, kBlue);
}
}  // namespace

// Pads but does not cut: 42 in width 5 gets three blanks in front, while 123456 comes back whole
// and takes a sixth column.
std::string right_aligned(long long v, int width) {
  std::string s = std::to_string(v);
  return static_cast<int>(s.size()) < width ? std::string(width - s.size(), ' ') + s : s;
}

void draw_qso_table(AppState& st, int mode) {
  set_colour(st, kYellow, kBlue);
  put(st, 1, 1, top_frame_line());
  // Centres the title: an 8-character name starts it at column 31, and its 19 characters end at
  // 49.
  put(st, 1, 35 - static_cast<int>(st.log_name.size()) / 2, " File " + st.log_name + ".LOG ");
  const std::string plain = line("║", " ", "║");
  put(st, 2, 1, plain);
  heading(st, 2, kHeading);
  put(st, 3, 1, kColumnTop);
  // Mode 0 uses rows 4-23 for QSOs, 20 in all. The other modes keep 15, on rows 4-18, and leave an
  // open area below.
  if (mode == 0) {
    for (int r = 4; r <= 23; ++r) put(st, r, 1, kColumnRow);
    put(st, 24, 1, kColumnBottom);
    return;
  }
  for (int r = 4; r <= 18; ++r) put(st, r, 1, kColumnRow);
  put(st, 19, 1, kColumnEnd);
  // Mode 2 closes the frame one row higher, so row 24 stays outside it.
  const int bottom = mode == 2 ? 23 : 24;
  for (int r = 20; r < bottom; ++r) put(st, r, 1, plain);
  put(st, bottom, 1, line("╚", "═", "╝"));
}

void show_qso_row(AppState& st, int n, int last_column, int row) {
  const QsoRecord& q = st.current_qso;
  set_colour(st, kLightCyan, kBlue);
  put(st, row, 2, right_aligned(n, 5));
  put_raw(st, row, 8, fixed::raw(q.qso_date));
  put_raw(st, row, 17, fixed::raw(q.utc_time));
  // Band to locator, each field followed by its separator.
  const std::string fields[] = {fixed::raw(q.band_code), fixed::raw(q.mode_code), fixed::raw(q.callsign),
                                fixed::raw(q.rst_sent),  fixed::raw(q.rst_rcvd),  fixed::raw(q.locator)};
  // Columns follow from the field widths: the band fills 22-24 and its separator lands on 25, and
  // so on until the separator after the locator lands on 61. The notes at 62 rely on this sum, so
  // a changed width must be followed here and in the box strings.
  int col = 22;
  for (const std::string& f : fields) {
    set_colour(st, kLightCyan, kBlue);
    put_raw(st, row, col, f);
    col += static_cast<int>(f.size());
    put(st, row, col++, "│", kYellow, kBlue);
  }
  set_colour(st, kLightCyan, kBlue);
  put_raw(st, row, 62, fixed::raw(q.notes));
  if (last_column == kColumnQsl) {
    put_raw(st, row, 75, std::string{' ', q.qsl_sent, ' ', q.qsl_rcvd});
  } else {
    // Distance and points are worked out afresh for each row shown, from the station's own locator
    // and the QSO's.
    Qrb r = compute_qrb(st.home, fixed::raw(st.config.own_locator), fixed::raw(q.locator), 0, 0);
    put(st, row, 75, right_aligned(last_column == kColumnQrb ? r.qrb_km : r.points, 5));
  }
}

void draw_entry_frame(AppState& st) {
  set_colour(st, kYellow, kBlue);
  put(st, 1, 1, top_frame_line());
  const std::string plain = line("║", " ", "║");
  put(st, 2, 1, plain);
  heading(st, 2, kHeading);
  put(st, 3, 1, kColumnTop);
  // Row 4 holds the QSO as stored and row 10 the one being edited; correct_qso fills both after
  // this call.
  put(st, 4, 1, kColumnRow);
  put(st, 5, 1, kColumnEnd);
  put(st, 6, 1, plain);
  put(st, 7, 1, line("╠", "═", "╣"));
  put(st, 8, 1, plain);
  heading(st, 8, "DATA   UTC   MHz  2X   NOMINATIVO  RSTi    RSTr    LOCATOR     NOTE      QSL");
  put(st, 9, 1, "╠═══════╤═════╤════╤════╤═══════════╤═══════╤═══════╤═══════╤═════════════╤════╣");
  put(st, 10, 1, "║       │     │    │    │           │       │       │       │             │    ║");
  put(st, 11, 1, "╠═══════╧═════╧════╧════╧═══════════╧═══════╧═══════╧═══════╧═════════════╧════╣");
  put(st, 12, 1, plain);
  put(st, 13, 1, line("╚", "═", "╝"));
  // Blanks the rows below the frame, so nothing of the previous screen remains there.
  for (int r = 14; r <= 24; ++r) put(st, r, 1, std::string(80, ' '));
}

void show_entry_line(AppState& st, std::string_view date_text) {
  const QsoRecord& q = st.current_qso;
  set_colour(st, kLightCyan, kBlue);
  // The padding makes a short date cover all 6 places of an earlier one.
  put_raw(st, 10, 2, fixed::pad(date_text, 6));
  const std::string fields[] = {fixed::raw(q.utc_time), fixed::raw(q.band_code), fixed::raw(q.mode_code),
                                fixed::raw(q.callsign), fixed::raw(q.rst_sent),  fixed::raw(q.rst_rcvd),
                                fixed::raw(q.locator),  fixed::raw(q.notes),
                                std::string{q.qsl_sent, ' ', q.qsl_rcvd}};
  // Each pass writes a blank, a separator and a field. From column 8 the separator falls on 9 and
  // the time on 10-13, then col becomes 14 and the next separator falls on 15, as in the box of
  // draw_entry_frame. The last field, the two QSL marks, starts at 76.
  int col = 8;
  for (const std::string& f : fields) {
    set_colour(st, kLightCyan, kBlue);
    put(st, 10, col, " ");
    put(st, 10, col + 1, "│", kYellow, kBlue);
    set_colour(st, kLightCyan, kBlue);
    put_raw(st, 10, col + 2, f);
    col += 2 + static_cast<int>(f.size());
  }
}

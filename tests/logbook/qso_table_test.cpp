/*
 * Paints the QSO table and the entry form on a test screen and compares whole rows with the
 * expected text. The frame is drawn first; the row functions then fill it from st.current_qso,
 * which must be set before they are called. Rows and columns count from 1 on a screen 80 wide, in
 * characters and not in bytes.
 */
#include "logbook/core/qso_table.h"

#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "common/locator.h"
#include "support/station.h"

namespace {

const std::string kListRow = "║     │        │    │   │   │          │      │      │      │            │     ║";
const std::string kListEnd = "╠═════╧════════╧════╧═══╧═══╧══════════╧══════╧══════╧══════╧════════════╧═════╣";
const std::string kListBottom = "╚═════╧════════╧════╧═══╧═══╧══════════╧══════╧══════╧══════╧════════════╧═════╝";
const std::string kPlain = "║" + std::string(78, ' ') + "║";
// Built in a loop because ═ takes several bytes in UTF-8, and std::string(78, c) repeats a single
// byte.
std::string bottom_line() {
  std::string s = "╚";
  for (int k = 0; k < 78; ++k) s += "═";
  return s + "╝";
}

TEST(QsoTable, ModesDifferOnlyInTheirLowerRows) {
  struct Case {
    int mode;
    // Mode 0 closes the list on row 24. Modes 1 and 2 close it on row 19 and leave a plain box
    // below, ending on row 24 or 23. An empty row24 is not compared.
    std::string row18, row19, row22, row23, row24;
  };
  const Case cases[] = {
      {0, kListRow, kListRow, kListRow, kListRow, kListBottom},
      {1, kListRow, kListEnd, kPlain, kPlain, bottom_line()},
      {2, kListRow, kListEnd, kPlain, bottom_line(), ""},
  };
  for (const Case& c : cases) {
    TestStation s;
    s.st.log_name = "CONTEST";
    draw_qso_table(s.st, c.mode);
    SCOPED_TRACE(c.mode);
    // Integer division makes 7 / 2 = 3, so the title starts at 32 and, 18 wide, ends at 49,
    // centred in 80 columns.
    EXPECT_EQ(s.text(1, 32, 18), " File CONTEST.LOG ");  // column 35 - 7 / 2
    EXPECT_EQ(s.text(2, 3, 4), "QSOn");
    EXPECT_EQ(s.screen().attr(2, 3), Palette::make_attr(kLightGreen, kBlue));
    EXPECT_EQ(s.row(18), c.row18);
    EXPECT_EQ(s.row(19), c.row19);
    EXPECT_EQ(s.row(22), c.row22);
    EXPECT_EQ(s.row(23), c.row23);
    if (!c.row24.empty()) {
      EXPECT_EQ(s.row(24), c.row24);
    }
  }
}

TEST(QsoTable, RowShowsFieldsBetweenYellowSeparatorsAndTheChosenLastColumn) {
  TestStation s;
  draw_qso_table(s.st, 0);
  s.st.current_qso = make_qso("22.12.26", "1030", "144", "SSB", "I1ABC", "59", "57", "JN45AA", "PROVA", 'I', 'R');
  show_qso_row(s.st, 123, kColumnQsl, 4);
  EXPECT_EQ(s.row(4), "║  123│22.12.26│1030│144│SSB│I1ABC     │59    │57    │JN45AA│PROVA       │ I R ║");
  // Column 25 separates band and mode; 26 starts the mode and 62 the notes.
  EXPECT_EQ(s.screen().attr(4, 25), Palette::make_attr(kYellow, kBlue));
  EXPECT_EQ(s.screen().attr(4, 26), Palette::make_attr(kLightCyan, kBlue));
  EXPECT_EQ(s.screen().attr(4, 62), Palette::make_attr(kLightCyan, kBlue));

  // The expected values come from compute_qrb itself, so the checks are about which result is
  // shown in columns 75 to 79 and its alignment.
  const Qrb q = compute_qrb(s.st.home, "JN61FV", "JN45AA", 0, 0);
  show_qso_row(s.st, 1, kColumnQrb, 5);
  EXPECT_EQ(s.text(5, 75, 5), right_aligned(q.qrb_km, 5));
  show_qso_row(s.st, 1, kColumnPoints, 6);
  EXPECT_EQ(s.text(6, 75, 5), right_aligned(q.points, 5));

  // No locator: distance 0.
  fixed::set(s.st.current_qso.locator, "------");
  show_qso_row(s.st, 1, kColumnQrb, 7);
  EXPECT_EQ(s.text(7, 75, 5), "    0");
}

TEST(QsoTable, EntryFrameAndEditRowShowNulFieldsAsBlanks) {
  TestStation s;
  draw_entry_frame(s.st);
  EXPECT_EQ(s.row(4), kListRow);
  EXPECT_EQ(s.row(5), kListEnd);
  EXPECT_EQ(s.text(8, 3, 4), "DATA");
  EXPECT_EQ(s.row(10), "║       │     │    │    │           │       │       │       │             │    ║");
  EXPECT_EQ(s.row(13), bottom_line());
  EXPECT_EQ(s.row(14), std::string(80, ' '));

  QsoRecord q;  // a QSO not yet typed: NUL everywhere
  fixed::set(q.band_code, "432");
  fixed::set(q.mode_code, "CW");
  fixed::set(q.locator, "JN61");
  q.qsl_sent = '-';
  q.qsl_rcvd = 'R';
  s.st.current_qso = q;
  // The date shown comes from the argument, as typed, because qso_date in the record is still NUL.
  show_entry_line(s.st, "221226");
  EXPECT_EQ(s.row(10), "║221226 │     │432 │CW  │           │       │       │JN61   │             │- R ║");
  // Every field starts at the column of its input field.
  for (int col : kEntryColumns) EXPECT_EQ(s.screen().attr(10, col), Palette::make_attr(kLightCyan, kBlue)) << col;
  EXPECT_EQ(s.screen().attr(10, 9), Palette::make_attr(kYellow, kBlue));
  EXPECT_EQ(s.text(10, 54, 4), "JN61");
  EXPECT_EQ(s.text(10, 76, 3), "- R");
}

}  // namespace

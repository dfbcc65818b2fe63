// The locator cursor: square to position to square round trips over the
// whole map, the map's edges, the starting square, and the screen with its
// QSO line, field list and restored background.
#include "deduz/utility.h"

#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "deduz/screens.h"
#include "deduz_station.h"

namespace {
std::string square_of(int col, int row) {  // col, row: 0..179 from the west and the south
  return {static_cast<char>('A' + col / 10), static_cast<char>('A' + row / 10), static_cast<char>('0' + col % 10),
          static_cast<char>('0' + row % 10)};
}

QsoRecord qso(const std::string& call, const std::string& loc, const std::string& notes, char sent = '-',
              char rcvd = '-') {
  return make_qso("07.08.26", "2105", "144", "FM", call, "59", "59", loc, notes, sent, rcvd);
}
}  // namespace

TEST(DeduzCursor, EverySquareRoundTripsWithItsLatitudeAndLongitude) {
  for (int col = 0; col < 180; ++col)
    for (int row = 0; row < 180; ++row) {
      const std::string sq = square_of(col, row);
      CursorPos p = cursor_start(sq);
      ASSERT_EQ(cursor_locator(p), sq);
      ASSERT_EQ(cursor_latitude(p), row - 90) << sq;
      // The western degree of the square (JN31: 6, shown "6& 7").
      ASSERT_EQ(cursor_longitude(p), 2 * col - 180) << sq;
    }
  // Moving square by square accumulates the steps in single precision and
  // still lands in the next square every time, across the whole map.
  for (int start_row : {0, 7, 92, 179}) {
    CursorPos p = cursor_start(square_of(0, start_row));
    for (int col = 1; col < 180; ++col) {
      ASSERT_TRUE(move_cursor(p, key::kRight)) << col;
      ASSERT_EQ(cursor_locator(p), square_of(col, start_row));
    }
    EXPECT_FALSE(move_cursor(p, key::kRight));
  }
  for (int start_col : {0, 2, 7, 179}) {
    CursorPos p = cursor_start(square_of(start_col, 179));
    for (int row = 178; row >= 0; --row) {
      ASSERT_TRUE(move_cursor(p, key::kDown)) << row;
      ASSERT_EQ(cursor_locator(p), square_of(start_col, row));
    }
    EXPECT_FALSE(move_cursor(p, key::kDown));
  }
}

TEST(DeduzCursor, TheCursorNeverLeavesTheMap) {
  // Every square of the last column and of the top row, whatever its place
  // inside the square, is the limit: the key does nothing there.
  for (int i = 0; i < 180; ++i) {
    for (int start = 170; start < 180; ++start) {
      CursorPos p = cursor_start(square_of(start, i));
      while (move_cursor(p, key::kRight)) {
      }
      ASSERT_EQ(cursor_locator(p), square_of(179, i)) << "east from " << square_of(start, i);
      CursorPos q = cursor_start(square_of(i, start));
      while (move_cursor(q, key::kUp)) {
      }
      ASSERT_EQ(cursor_locator(q), square_of(i, 179)) << "north from " << square_of(i, start);
    }
  }
  CursorPos p = cursor_start("AA00");
  EXPECT_FALSE(move_cursor(p, key::kLeft));
  EXPECT_FALSE(move_cursor(p, key::kDown));
  EXPECT_FALSE(move_cursor(p, 'X'));
  EXPECT_EQ(cursor_locator(p), "AA00");
}

TEST(DeduzCursor, StartingSquareOfTheAnswer) {
  struct Case {
    const char *typed, *own;
    std::optional<std::string> expect;
  };
  const Case cases[] = {
      {"JN45FV", "JN61FV", "JN45"},  // six characters: the square of the first four
      {"", "JN61FV", "JN61"},        // no answer: the own locator
      {"J", "JN61FV", "JN61"},
      {"JN", "JN61FV", "JN00"},      // missing digits count as 0
      {"JN4", "JN61FV", "JN40"},
      {"RR99", "JN61FV", "RR99"},
      {"SA00", "JN61FV", std::nullopt},  // beyond R
      {"JN4X", "JN61FV", std::nullopt},
      {"", "      ", std::nullopt},      // no own locator either: asked again
  };
  for (const Case& c : cases) EXPECT_EQ(starting_square(c.typed, c.own), c.expect) << c.typed << "/" << c.own;
}

TEST(DeduzCursor, ScreenShowsTheSquareItsQsoAndTheFieldList) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  s.write_log({qso("I0AAA", "JN61AB", "ROMA", 'S'), qso("I0BBB", "JN62CD", "TERNI", '-', 'R'),
               qso("I1CCC", "JN45EF", "MILANO"), qso("DL1DDD", "JO40AA", "FRANKFURT")},
              "PROVA");
  s.device.type("144\r").press(key::kEsc);
  deduz_main(s.st);
  draw_world_map(s.st);
  const Framebuffer before = s.fb();
  const Pixel start = s.fb().map(cursor_start("JN61").x, cursor_start("JN61").y);
  s.device
      .then([&] {
        // The answer is typed at column 47, before the own square shown.
        EXPECT_EQ(s.text(25, 27, 20), "Locator di partenza ");
        EXPECT_EQ(s.text(25, 49, 4), "JN61");
      })
      .type("\r")
      .then([&] {
        EXPECT_EQ(s.text(23, 1, 17), "Frequenza 144 MHz");
        EXPECT_EQ(s.text(24, 1, 14), "File PROVA.LOG");
        EXPECT_EQ(s.text(23, 30, 50), "Data      UTC   2x   Nominativo  Note          QSL");
        EXPECT_EQ(s.text(25, 1, 17), "QTH locator  JN61");
        EXPECT_EQ(s.text(26, 1, 16), "Latitudine   41 ");
        EXPECT_EQ(s.text(27, 1, 22), "Longitudine  12& 13   ");
        EXPECT_EQ(s.text(24, 30, 50), "07.08.26  2105  FM   I0AAA       ROMA          S -");
        EXPECT_EQ(s.text(25, 30, 51), "QSO con gli squares: 45 61 62                      ");
        EXPECT_EQ(s.screen.text.colour(25, 30), 13);
        EXPECT_EQ(s.fb().at(start.x + 6, start.y), 0);  // the cursor's circle
        // A mark over the list shows whether it is written again.
        put_map_raw(s.screen, 25, 30, "XXXX", 13);
      })
      .press(key::kUp)
      .then([&] {
        EXPECT_EQ(s.text(25, 14, 4), "JN62");
        EXPECT_EQ(s.text(24, 30, 50), "07.08.26  2105  FM   I0BBB       TERNI         - R");
        EXPECT_EQ(s.text(25, 30, 4), "XXXX");  // same field: the list is not repeated
      })
      .press(key::kRight)
      .then([&] { EXPECT_EQ(s.text(24, 30, 50), "───────── Nessun QSO con questo square ───────────"); })
      .press(key::kRight)
      .press(key::kRight)
      .press(key::kRight)  // into field KN
      .then([&] {
        EXPECT_EQ(s.text(25, 14, 4), "KN02");
        EXPECT_EQ(s.text(25, 30, 51), "───────── Nessun QSO con questo field ──────────── ");
        EXPECT_EQ(s.text(27, 13, 10), " 20& 21   ");
        // The map under the cursor's first place is back.
        for (int dy = -6; dy <= 6; ++dy)
          for (int dx = -6; dx <= 4; ++dx)
            ASSERT_EQ(s.fb().at(start.x + dx, start.y + dy), before.at(start.x + dx, start.y + dy)) << dx << "," << dy;
      })
      .press('L')
      .type("jo40aa\r")
      .then([&] {
        EXPECT_EQ(s.text(25, 14, 4), "JO40");
        EXPECT_EQ(s.text(24, 30, 50), "07.08.26  2105  FM   DL1DDD      FRANKFURT     - -");
        EXPECT_EQ(s.text(25, 30, 51), "QSO con gli squares: 40                            ");
      })
      .press(key::kEsc);
  locator_cursor_screen(s.st);
  EXPECT_EQ(fixed::rtrim(s.row(30)),
            "Cancella        N.Field        Locator       Frequenza       ←↕→Muove       ESCi");
  EXPECT_EQ(s.device.keys_left(), 0u);
}

TEST(DeduzCursor, FieldListRowsAndEmptyTables) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  WorkedTableBuilder b("144", 30);
  for (int i = 0; i < 30; ++i)
    b.add(i + 1, qso("I0AAA", "JN" + std::to_string(10 + 2 * i) + "AA", "------------"));
  s.st.tables = b.finish();
  draw_world_map(s.st);
  s.device.type("JN31\r")
      .then([&] {
        EXPECT_EQ(s.text(25, 30, 51), "QSO con gli squares: 10 12 14 16 18 20 22 24 26 28 ");
        EXPECT_EQ(s.text(26, 30, 51), "30 32 34 36 38 40 42 44 46 48 50 52 54 56 58 60 62 ");
        EXPECT_EQ(s.text(27, 30, 51), "64 66 68                                           ");
        EXPECT_EQ(fixed::rtrim(s.text(28, 30, 51)), "");
        EXPECT_EQ(s.text(24, 30, 50), "───────── Nessun QSO con questo square ───────────");
      })
      .press(key::kEsc);
  locator_cursor_screen(s.st);
  // Entering again in the same field shows the list again.
  s.device.type("JN32\r").then([&] { EXPECT_EQ(s.text(25, 30, 21), "QSO con gli squares: "); }).press(key::kEsc);
  clear_map_screen(s.screen);
  draw_world_map(s.st);
  locator_cursor_screen(s.st);

  // No tables: every square says so, and an invalid start is asked again.
  s.st.tables = {};
  s.device.type("ZZ99\r")
      .then([&] { EXPECT_EQ(s.text(25, 49, 4), "JN61"); })
      .type("\r")
      .then([&] { EXPECT_EQ(s.text(25, 30, 51), "───────── Nessun QSO valido in memoria ─────────── "); })
      .press(key::kLeft)
      .then([&] {
        EXPECT_EQ(s.text(25, 14, 4), "JN51");
        EXPECT_EQ(s.text(25, 30, 51), "───────── Nessun QSO valido in memoria ─────────── ");
      })
      .press(key::kEsc);
  locator_cursor_screen(s.st);
  EXPECT_EQ(s.device.keys_left(), 0u);
}

TEST(DeduzCursor, FrequenzaReloadsAndKeepsTheSquare) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  QsoRecord hf = qso("G4AAA", "------", "LONDRA");  // 14 MHz: nothing with a locator
  hf.band_code = {'1', '4', ' '};
  s.write_log({qso("I0AAA", "JN61AB", "ROMA", 'S'), qso("I0BBB", "JN62CD", "TERNI"), hf}, "PROVA");
  s.st.log_name = "PROVA";
  s.st.map_band = "144";
  WorkedTableBuilder b("144", 2);
  b.add(1, qso("I0AAA", "JN61AB", "ROMA", 'S'));
  b.add(2, qso("I0BBB", "JN62CD", "TERNI"));
  s.st.tables = b.finish();
  draw_world_map(s.st);
  s.device.type("JN61\r")
      .press(key::kUp)
      .press('F')
      .type("14\r")
      .press('Z')  // ends the two-second wait after a band with nothing worked
      .then([&] {
        EXPECT_EQ(s.text(23, 1, 16), "Frequenza 14 MHz");
        EXPECT_EQ(s.text(25, 14, 4), "JN62");  // the square the cursor was on
        EXPECT_EQ(s.text(25, 30, 51), "───────── Nessun QSO valido in memoria ─────────── ");
        EXPECT_EQ(fixed::rtrim(s.text(24, 30, 50)), "");
      })
      .press('F')
      .type("144\r")
      .then([&] {
        EXPECT_EQ(s.text(25, 14, 4), "JN62");
        // The display was cleared, so the list of the same field comes again.
        EXPECT_EQ(s.text(25, 30, 51), "QSO con gli squares: 61 62                         ");
        EXPECT_EQ(s.text(24, 30, 50), "07.08.26  2105  FM   I0BBB       TERNI         - -");
      })
      .press(key::kEsc);
  locator_cursor_screen(s.st);
  EXPECT_EQ(s.device.keys_left(), 0u);
}

TEST(DeduzCursor, AFullFieldListLeavesTheMenuRow) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  WorkedTableBuilder b("144", 100);
  for (int i = 0; i < 100; ++i) {
    std::string loc = "JN" + std::string(1, static_cast<char>('0' + i / 10)) +
                      std::string(1, static_cast<char>('0' + i % 10)) + "AA";
    b.add(i + 1, qso("I0AAA", loc, "------------"));
  }
  s.st.tables = b.finish();
  draw_world_map(s.st);
  s.device.type("\r")
      .then([&] {
        EXPECT_EQ(s.text(25, 30, 51), "QSO con gli squares: 00 01 02 03 04 05 06 07 08 09 ");
        EXPECT_EQ(s.text(26, 30, 6), "10 11 ");
        EXPECT_EQ(s.text(29, 30, 51), "61 62 63 64 65 66 67 68 69 70 71 72 73 74 75 76 77 ");
      })
      .press(key::kEsc);
  locator_cursor_screen(s.st);
  EXPECT_EQ(fixed::rtrim(s.row(30)),
            "Cancella        N.Field        Locator       Frequenza       ←↕→Muove       ESCi");
}

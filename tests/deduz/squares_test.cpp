// The squares screen: marks and counters per band, zoom and move limits,
// labels, and the list with its pages.
#include "deduz/squares.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/fixed_text.h"
#include "deduz/screens.h"
#include "deduz_station.h"

namespace {
// Date, time, mode, reports and contest are fixed so that the list test can compare whole rows of
// text. Both QSL marks default to '-', which the table counts as no QSL.
QsoRecord qso(const std::string& band, const std::string& call, const std::string& loc, char sent = '-',
              char rcvd = '-') {
  return make_qso("03.04.26", "0915", band, "CW", call, "599", "579", loc, "CONTEST", sent, rcvd);
}

// Colour of the top edge of the mark drawn in square sq ("bf1br1 r9..."
// from the north-west corner), at drawing scale `scale`.
int mark_colour(const Framebuffer& fb, const std::string& sq, int scale) {
  // The corner goes through the window in force, so the lookup still works after a move or a zoom.
  // The offset lands 3 pixels into the top edge: x + 5, y + 1 at scale 1 and x + 7, y + 2 at scale
  // 2.
  MapPoint c = square_corner(sq);
  Pixel p = fb.map(c.x, c.y);
  return fb.at(p.x + 2 * scale + 3, p.y + scale);
}

// ADD_FAILURE does not stop the test, so the scripted keys after a wrong picture still run and
// later checks still report.
void check_picture(const Framebuffer& fb, const std::string& name, uint64_t expected) {
  if (fb.hash() != expected)
    ADD_FAILURE() << name << ": hash 0x" << std::hex << fb.hash() << " instead of 0x" << expected
                  << "; picture in " << save_snapshot(fb, name);
  else if (std::getenv("DEDUZ_SNAPSHOTS"))
    save_snapshot(fb, name);
}
}  // namespace

// Runs key sequences straight on SquaresView, without a screen, and compares the whole window.
// Moves go by 128 units across and 70 up or down in both scales.
TEST(DeduzSquares, ViewZoomAndMoveStayWithinTheMap) {
  struct Case {
    std::vector<int> keys;
    SquaresView expect;
    const char* what;
  };
  const int U = key::kUp, D = key::kDown, L = key::kLeft, R = key::kRight;
  // The east and south limits are tested before the step, so the window may end beyond them. Going
  // east x2 runs 1758, 1886, 2014, 2142, 2270, 2398: 2270 is still below 2304, so a fifth step is
  // made and the last two keys do nothing. Going south y2 reaches 1213, then 1283 on the tenth
  // step, and two keys are left over.
  const std::vector<Case> cases = {
      {{'-'}, {1152, 210, 1758, 583, 1}, "minus in the normal view does nothing"},
      {{'+'}, {1152, 280, 1455, 466.5, 2}, "zoomed window"},
      {{'+', '+'}, {1152, 280, 1455, 466.5, 2}, "plus when zoomed does nothing"},
      {{R, '+'}, {1152, 280, 1455, 466.5, 2}, "zooming resets the position"},
      {{'+', R, '-'}, {1152, 210, 1758, 583, 1}, "back to the normal start"},
      {{U, U, U, U}, {1152, 70, 1758, 443, 1}, "north stops at the top field row"},
      {{R, R, R, R, R, R, R}, {1792, 210, 2398, 583, 1}, "east stops once x2 reaches 2304"},
      {{'+', R, R, R, R, R, R, R, R, R}, {2048, 280, 2351, 466.5, 2}, "zoomed east limit"},
      {{L, L, L, L, L, L, L, L, L, L}, {128, 210, 734, 583, 1}, "west stops at 180 W"},
      {std::vector<int>(12, D), {1152, 910, 1758, 1283, 1}, "south stops once y2 reaches 1265"},
      {{'x', key::kHome}, {1152, 210, 1758, 583, 1}, "other keys do nothing"},
  };
  for (const Case& c : cases) {
    // A new view for each case, so every sequence starts from the normal window.
    SquaresView v;
    for (int k : c.keys) {
      // Only plus and minus are picked out here. Anything else, 'x' and Home included, reaches
      // move(), which has to ignore keys that are not arrows.
      if (k == '+') v.zoom_in();
      else if (k == '-') v.zoom_out();
      else v.move(k);
    }
    // Exact comparison is fine here: whole and half units such as 466.5 have exact values in a
    // double.
    EXPECT_EQ(v.x1, c.expect.x1) << c.what;
    EXPECT_EQ(v.y1, c.expect.y1) << c.what;
    EXPECT_EQ(v.x2, c.expect.x2) << c.what;
    EXPECT_EQ(v.y2, c.expect.y2) << c.what;
    EXPECT_EQ(v.scale, c.expect.scale) << c.what;
  }
  SquaresView v;
  // The zoom calls return whether the view changed, so the second zoom_in() gives false.
  EXPECT_FALSE(v.zoom_out());
  EXPECT_TRUE(v.zoom_in());
  EXPECT_FALSE(v.zoom_in());
  // Square corners: JN61 is 12-14 E, 41-42 N, north-west corner at 12 E 42 N.
  MapPoint c = square_corner("JN61");
  // For JN61 this is x = 128 + 6.4 * 192 = 1356.8 and y = 70 + 7 * 48 = 406: 6.4 units per degree
  // of longitude, 7 per degree of latitude.
  EXPECT_DOUBLE_EQ(c.x, 128 + 6.4 * (12 + 180));
  EXPECT_DOUBLE_EQ(c.y, 70 + 7 * (90 - 42));
}

// Loads two bands one after the other from the same log. The script is only queued at first; its
// keys and callbacks run inside squares_screen().
TEST(DeduzSquares, MarksAndCountersOfEachBand) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  s.write_log({qso("144", "I0AAA", "JN61AB", 'S'),        // sent: red
               qso("144", "DL1BBB", "JO40CD", '-', 'R'),  // received: black
               qso("144", "G4CCC", "IO91EF"),             // nothing: blue
               qso("144", "I0DDD", "JN61GH"),             // does not improve JN61
               qso("432", "F1EEE", "JN18AA", 'I', 'R'),   // another band
               qso("432", "I1BCN/B", "JN45AA")},          // a beacon
              "PROVA");
  // Filled by the first callback and checked after the screen returns. They must be copied then,
  // because loading 432 rewrites the same rows.
  std::string counters[5], band, file;
  int colours[4] = {};
  // F reads the band and builds its tables, then G draws the marks. The callback comes after G, so
  // it sees both the counters and the marks.
  s.device.press('F').type("144\r").press('G').then([&] {
    for (int i = 0; i < 5; ++i) counters[i] = s.text(24 + i, 26, 29);
    band = s.text(24, 3, 17);
    file = s.text(24, 62, 14);
    colours[0] = mark_colour(s.fb(), "JN61", 1);
    colours[1] = mark_colour(s.fb(), "JO40", 1);
    colours[2] = mark_colour(s.fb(), "IO91", 1);
    colours[3] = mark_colour(s.fb(), "JN18", 1);
    EXPECT_EQ(s.screen.text.colour(24, 26), 11);
    EXPECT_EQ(s.screen.text.colour(24, 50), 15);
    EXPECT_EQ(s.screen.text.colour(24, 3), 10);
  });
  // F1EEE has both 'I' and 'R': the received QSL wins, so JN18 counts as received and is black.
  // The beacon is not counted, which leaves one square.
  s.device.press('F').type("432\r").press('G').then([&] {
    EXPECT_EQ(s.text(24, 26, 29), "SQUARES collegati           1");
    EXPECT_EQ(s.text(26, 26, 29), "QSL ricevute (nero)         1");
    EXPECT_EQ(s.text(24, 3, 17), "Frequenza 432 MHz");
    EXPECT_EQ(mark_colour(s.fb(), "JN18", 1), 0);
    EXPECT_NE(mark_colour(s.fb(), "JN61", 1), 4);  // the 144 marks are gone
    EXPECT_NE(mark_colour(s.fb(), "JN45", 1), 9);  // the beacon is not marked
  });
  s.device.press(key::kEsc);
  squares_screen(s.st);
  EXPECT_EQ(counters[0], "SQUARES collegati           3");
  EXPECT_EQ(counters[1], "-----------------------------");
  EXPECT_EQ(counters[2], "QSL ricevute (nero)         1");
  EXPECT_EQ(counters[3], "QSL inviate (rosso)         1");
  EXPECT_EQ(counters[4], "QSL non richieste (blu)     1");
  EXPECT_EQ(band, "Frequenza 144 MHz");
  EXPECT_EQ(file, "File PROVA.LOG");
  EXPECT_EQ(colours[0], 4);
  EXPECT_EQ(colours[1], 0);
  EXPECT_EQ(colours[2], 9);
  EXPECT_NE(colours[3], 0);  // 432 only
  EXPECT_EQ(s.text(1, 3, 17), "IL DEROV di I0ABC");
  EXPECT_EQ(fixed::rtrim(s.row(30)), "Elenco  Grafico  N.Field  N.Square  Frequenza  Cancella  +-Zoom  ←↕→Muove  ESCi");
  EXPECT_EQ(s.screen.text.colour(30, 18), 14);  // the S of N.Square
}

// Follows one pair of marks through labels, zoom, move and clear. Both zooming and moving must
// draw the marks again without another G.
TEST(DeduzSquares, ZoomMoveAndLabelsRedrawTheMarks) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  // Band, log name and tables are set directly, so the script needs no F and the test needs no log
  // file.
  s.st.map_band = "144";
  s.st.log_name = "PROVA";
  WorkedTableBuilder b("144", 2);
  b.add(1, qso("144", "I0AAA", "JN61AB", 'S'));
  b.add(2, qso("144", "DL1BBB", "JO40CD"));
  s.st.tables = b.finish();
  // The pixels of the map viewport (the counters below it stay after C).
  auto map_hash = [&] {
    // Each pixel is mixed in by XOR and then a multiplication, so the result depends on where a
    // colour is as well as on how often it occurs.
    uint64_t h = 1469598103934665603ull;
    for (int y = 16; y <= 359; ++y)
      for (int x = 15; x <= 623; ++x) h = (h ^ s.fb().at(x, y)) * 1099511628211ull;
    return h;
  };
  // Plain is taken before G, with no marks on the map; it is the reference for the last step,
  // after C and minus.
  uint64_t plain = 0, labelled = 0;
  s.device.then([&] { plain = map_hash(); })
      .press('G')
      .then([&] { check_picture(s.fb(), "squares_marks", 0xe69e2a78641ac744ull); })
      .press('S')
      .press('N')
      .then([&] {
        labelled = map_hash();
        check_picture(s.fb(), "squares_labels", 0xa7ffcffde9e1a6beull);
      })
      .press('+')
      .then([&] {
        // Zoomed: the mark is twice as large and still red; the labels are gone.
        EXPECT_EQ(mark_colour(s.fb(), "JN61", 2), 4);
        // At scale 2 the top edge runs from x + 4 to x + 22. The pixel at x + 19 is on it, while
        // an edge drawn at scale 1 would end at x + 11.
        Pixel p = s.fb().map(square_corner("JN61").x, square_corner("JN61").y);
        EXPECT_EQ(s.fb().at(p.x + 2 + 17, p.y + 2), 4);
        EXPECT_EQ(s.fb().at(p.x + 2 + 17, p.y + 2 + 8), 4);
        check_picture(s.fb(), "squares_zoomed", 0x8cceb470a2decc93ull);
      })
      .press(key::kRight)
      .then([&] {
        // One field east: JN61's mark is 128 units further west on the screen.
        EXPECT_EQ(mark_colour(s.fb(), "JN61", 2), 4);
      })
      .press('C')
      .then([&] { EXPECT_NE(mark_colour(s.fb(), "JN61", 2), 4); })
      .press('-')
      .then([&] { EXPECT_EQ(map_hash(), plain); })  // C cleared the marks; the normal view again
      .press(key::kEsc);
  squares_screen(s.st);
  // Shows that map_hash() notices marks and labels; otherwise its equality with plain after C
  // would prove little.
  EXPECT_NE(labelled, plain);
}

// Tries both sides of a page boundary: 15 QSOs fill rows 5 to 19 exactly, and 16 leave one for the
// second page.
TEST(DeduzSquares, ListPagesOfFifteenAndTheClosingLine) {
  for (int n : {15, 16}) {
    DeduzStation s;
    s.write_config("I0ABC", "JN61FV", "PROVA");
    std::vector<QsoRecord> log;
    // Every QSO has its own square, JN10 up to JN25, so the SQUARES counter equals n. The first
    // has a QSL sent and the second a QSL received, to show both columns.
    for (int i = 0; i < n; ++i)
      log.push_back(qso("144", "I0Q" + std::string(1, static_cast<char>('A' + i)),
                        "JN" + std::to_string(10 + i) + "AA", i == 0 ? 'S' : '-', i == 1 ? 'R' : '-'));
    s.write_log(log, "PROVA");
    const std::string closing = "──────────────────────────── Fine elenco ───────────────────────────────";
    uint64_t after_list = 0;
    s.device.press('F').type("144\r").press('E').then([&] {
      EXPECT_EQ(s.text(3, 5, 72), "Data      UTC   2x   Nominativo  RSTi    RSTr    SQUARE Note         QSL");
      EXPECT_EQ(s.text(5, 5, 72), "03.04.26  0915  CW   I0QA        599     579     JN10   CONTEST      S -");
      EXPECT_EQ(s.text(6, 5, 72), "03.04.26  0915  CW   I0QB        599     579     JN11   CONTEST      - R");
      // Row 19 holds the fifteenth QSO, the last on the page.
      EXPECT_EQ(s.text(19, 5, 13), "03.04.26  091");
      EXPECT_EQ(s.text(30, 22, 39), "Premi BARRA SPAZIATRICE per proseguire.");
      EXPECT_EQ(s.text(24, 26, 29), "SQUARES collegati          " + std::to_string(n));
    });
    // At the page prompt only the space bar goes on. ESC is swallowed there and leaves neither the
    // list nor the screen.
    s.device.press('x').press(key::kEsc).press(' ').then([&] {
      // A full last page still waits for the space bar, and the closing line then stands alone on
      // row 5. With 16 QSOs, JN25 takes row 5 and the line moves to row 6.
      const int closing_row = n == 15 ? 5 : 6;
      if (n == 16) {
        EXPECT_EQ(s.text(5, 54, 4), "JN25");
      }
      EXPECT_EQ(s.text(closing_row, 5, 72), closing);
      EXPECT_EQ(s.screen.text.colour(closing_row, 5), 14);
      // Nothing of the first page may remain below the closing line.
      EXPECT_EQ(fixed::rtrim(s.row(closing_row + 1)), "");
      EXPECT_EQ(fixed::rtrim(s.row(19)), "");
      after_list = s.fb().hash();
    });
    // The labels do nothing over the list; G draws the map and the marks.
    s.device.press('S').press('N').then([&] { EXPECT_EQ(s.fb().hash(), after_list); }).press('G').then([&] {
      EXPECT_NE(s.fb().hash(), after_list);
      EXPECT_EQ(fixed::rtrim(s.row(5)), "");
      EXPECT_EQ(mark_colour(s.fb(), "JN10", 1), 4);
    });
    s.device.press(key::kEsc);
    squares_screen(s.st);
    // Had the ESC at the prompt ended the screen, the keys after it would still be queued.
    EXPECT_EQ(s.device.keys_left(), 0u) << n;
  }
}

// The Italy screen: its menu, the list and marks of the JM/JN squares, and
// zooming and moving within the map's limits.
#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "deduz/italy.h"
#include "deduz/screens.h"
#include "deduz_station.h"

namespace {
std::string square_name(int i) {
  // JN00, JN01 ... in table order.
  return std::string("JN") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
}
}  // namespace

TEST(DeduzItaly, ListsJmJnSquaresInColumnsAndMarksThemInTheirQslColour) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  auto& e = s.st.tables.squares.entries;
  e.push_back({"IO91", '-', '-', 1});  // not JM/JN: neither listed nor marked
  for (int i = 0; i < 30; ++i) e.push_back({square_name(i), '-', '-', i + 2});
  e[1 + 25] = {"JN64", '-', 'R', 26};  // confirmed: black
  e[1 + 26] = {"JN65", 'S', '-', 27};  // sent: red
  e[1 + 27] = {"JN66", '-', '-', 28};  // no QSL: light blue
  s.device.press('S').then([&] {
    EXPECT_EQ(s.text(2, 60, 14), "Fields JM & JN");
    EXPECT_EQ(s.text(3, 60, 4), "JN00");
    EXPECT_EQ(s.text(28, 60, 4), "JN64");
    EXPECT_EQ(s.text(3, 65, 4), "JN65");  // the 27th, right of the first
    EXPECT_EQ(s.text(6, 65, 4), "JN29");
    EXPECT_EQ(s.screen.text.colour(3, 65), 15);
    // Marks: the rectangle's bottom edge runs from the box corner (72 d1 - 211,
    // 316 - 46 d2) moved one unit down and two right.
    Framebuffer& fb = s.fb();
    auto mark_colour = [&](int d1, int d2) {
      Pixel p = fb.map(72.0 * d1 - 211, 316.0 - 46.0 * d2);
      return fb.at(p.x + 30, p.y + 1);
    };
    EXPECT_EQ(mark_colour(6, 4), 0);
    EXPECT_EQ(mark_colour(6, 5), 4);
    EXPECT_EQ(mark_colour(6, 6), 9);
  }).press(key::kEsc);
  italy_screen(s.st);
  EXPECT_EQ(s.text(1, 60, 17), "L'ITALIA di I0ABC");
  EXPECT_EQ(fixed::rtrim(s.row(30)),
            "Square     Call-Area     N.Square     Cancella     +-Zoom     ←↕→Muove     ESCi");
  EXPECT_EQ(s.screen.text.colour(30, 17), 14);  // the A of Call-Area
}

TEST(DeduzItaly, ZoomAndMoveStayWithinTheMap) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  std::vector<uint64_t> h;
  auto snap = [&] { h.push_back(s.fb().hash()); };
  s.device.then(snap)                 // 0: normal view
      .press('-').then(snap)          // 1: minus at scale 1 does nothing
      .press(key::kUp).press(key::kLeft).press(key::kRight).press(key::kDown).then(snap)  // 2: no room to move
      .press('+').then(snap)          // 3: zoomed, top left
      .press(key::kRight).then(snap)  // 4: moved east
      .press('+').then(snap)          // 5: plus at scale 2 does nothing
      .press('-').then(snap)          // 6: normal again
      .press('+').then(snap)          // 7: zoomed, back at the top left
      .press(key::kLeft).press(key::kUp).then(snap)  // 8: west and north edges
      .press(key::kEsc);
  italy_screen(s.st);
  ASSERT_EQ(h.size(), 9u);
  EXPECT_EQ(h[1], h[0]);
  EXPECT_EQ(h[2], h[0]);
  EXPECT_NE(h[3], h[0]);
  EXPECT_NE(h[4], h[3]);
  EXPECT_EQ(h[5], h[4]);
  EXPECT_EQ(h[6], h[0]);
  EXPECT_EQ(h[7], h[3]);
  EXPECT_EQ(h[8], h[3]);
}

TEST(DeduzItaly, EastAndSouthLimitsOfTheZoomedView) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  int rights = 0, downs = 0;
  uint64_t last = 0;
  s.device.press('+');
  // Right moves while x2 < 387: 230 -> 302 -> 374 -> 446, then no more.
  for (int i = 0; i < 5; ++i)
    s.device.then([&] { last = s.fb().hash(); }).press(key::kRight).then([&] { rights += s.fb().hash() != last; });
  // Down moves while y2 < 433: 240, 286, 332, 378, 424 -> 470.
  for (int i = 0; i < 7; ++i)
    s.device.then([&] { last = s.fb().hash(); }).press(key::kDown).then([&] { downs += s.fb().hash() != last; });
  s.device.press(key::kEsc);
  italy_screen(s.st);
  EXPECT_EQ(rights, 3);
  EXPECT_EQ(downs, 5);
}

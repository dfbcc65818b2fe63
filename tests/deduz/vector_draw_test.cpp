// The drawing language and the glyph table.
#include "deduz/vector_draw.h"

#include <gtest/gtest.h>

#include "deduz/glyphs.h"

namespace {
// Counts over the whole framebuffer, so a stray pixel anywhere changes the result.
int count(const Framebuffer& fb, int colour) {
  int n = 0;
  for (uint8_t p : fb.pixels()) n += p == colour;
  return n;
}

// How far the pen moved from its start, y growing downwards, and how many pixels have its colour.
struct Drawn {
  double x, y;
  int pixels;
};

// Starts at (100, 100) on a new framebuffer, which leaves room for moves up and left.
Drawn run(std::string_view s, double scale = 1) {
  Framebuffer fb;
  DrawPen pen{15, scale};
  fb.point(100, 100);
  draw_vector(fb, pen, s);
  return {fb.pen_x() - 100, fb.pen_y() - 100, count(fb, pen.colour)};
}
}  // namespace

TEST(DeduzVector, MovesDrawAndEndWhereTheyShould) {
  struct Case {
    const char* s;
    double dx, dy;
    int pixels;
  };
  // A line includes both its ends, so R3 gives 4 pixels, while the closed square R4D4L4U4 shares
  // its corners and gives 16. B makes only the next move blind, even across a space or semicolon:
  // in "B;d1 r1" just r1 is drawn, 2 pixels. The unknown letter x is skipped.
  const Case cases[] = {
      {"R3", 3, 0, 4},        {"u", 0, -1, 2},          {"D2L2", -2, 2, 5},     {"E3", 3, -3, 4},
      {"f2g2", 0, 4, 5},      {"h1", -1, -1, 2},        {"BR5", 5, 0, 0},       {"br2 r2", 4, 0, 3},
      {"r2;u2 ;l2", 0, -2, 7}, {"R4D4L4U4", 0, 0, 16},  {"bu2bd2", 0, 0, 0},    {"x r1", 1, 0, 2},
      {"b r2", 2, 0, 0},      {"B;d1 r1", 1, 1, 2},
  };
  for (const Case& c : cases) {
    Drawn d = run(c.s);
    EXPECT_EQ(d.x, c.dx) << c.s;
    EXPECT_EQ(d.y, c.dy) << c.s;
    EXPECT_EQ(d.pixels, c.pixels) << c.s;
  }
  // S8: two pixels per unit; the scale also applies to blind moves.
  Drawn d = run("S8 R3 BD1");
  // S counts in quarters, so S8 is scale 2: R3 moves 6 and draws 7 pixels, and BD1 moves 2 without
  // drawing.
  EXPECT_EQ(d.x, 6);
  EXPECT_EQ(d.y, 2);
  EXPECT_EQ(d.pixels, 7);
  EXPECT_EQ(run("r3", 2).x, 6);
}

TEST(DeduzVector, ColourAndScalePersistFromOneStringToTheNext) {
  Framebuffer fb;
  DrawPen pen;
  fb.point(10, 10);
  draw_vector(fb, pen, "C4 S8 R1");
  // This string sets neither colour nor scale; both come from the pen, and the position from the
  // framebuffer.
  draw_vector(fb, pen, "D1");
  EXPECT_EQ(pen.colour, 4);
  EXPECT_EQ(pen.scale, 2);
  EXPECT_EQ(fb.at(12, 12), 4);
  // Three pixels across and two more down, the corner counted once.
  EXPECT_EQ(count(fb, 4), 5);
}

TEST(DeduzVector, PaintFillsFromTheCurrentPointUpToTheBorderColour) {
  Framebuffer fb;
  DrawPen pen;
  fb.point(10, 10);
  draw_vector(fb, pen, "c1 r10d10l10u10 bf2 p14,1");
  // The square runs from 10 to 20 each way, so 9 by 9 pixels lie inside its border of 4 * 10.
  EXPECT_EQ(count(fb, 14), 9 * 9);
  EXPECT_EQ(count(fb, 1), 40);
}

TEST(DeduzVector, GlyphsEndAtTheStartOfTheNextCharacter) {
  const GlyphTable& g = glyph_table();
  struct Group {
    int first, last;
    double advance;
  };
  // The advance includes the gap: glyph 1 is 3 wide plus br2, which makes 5.
  const Group groups[] = {{1, 26, 5}, {27, 28, 3}, {29, 38, 4}, {39, 56, 20}, {57, 58, 4}, {59, 68, 3}};
  for (const Group& grp : groups)
    for (int n = grp.first; n <= grp.last; ++n) {
      Drawn d = run(g.glyph(n));
      EXPECT_EQ(d.x, grp.advance) << "glyph " << n;
      EXPECT_EQ(d.y, 0) << "glyph " << n;
      EXPECT_GT(d.pixels, 0) << "glyph " << n;
    }
  EXPECT_EQ(g.glyph(1), "U4R3D2L3R3D2br2");
  EXPECT_EQ(g.glyph(39), "U16R12D8L12R12D8 br8");
  EXPECT_EQ(g.small('A'), g.glyph(1));
  EXPECT_EQ(g.small('0'), g.glyph(29));
  EXPECT_EQ(g.big('R'), g.glyph(56));
  EXPECT_EQ(g.tiny('9'), g.glyph(68));
  // Big letters stop at R and the table at 68; beyond them the result is an empty string.
  EXPECT_TRUE(g.big('S').empty());
  EXPECT_TRUE(g.glyph(69).empty());
  // A big letter is its small letter four times as large.
  for (char c = 'A'; c <= 'R'; ++c) {
    Framebuffer a, b;
    // The hashes can match only if the default pen also draws in colour 15.
    DrawPen pa, pb{15, 4};
    a.point(100, 100);
    b.point(100, 100);
    draw_vector(a, pa, g.big(c));
    draw_vector(b, pb, g.small(c));
    EXPECT_EQ(a.hash(), b.hash()) << c;
  }
}

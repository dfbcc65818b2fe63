// The 8 x 16 font read from a Unifont .hex file and the text grid over the
// framebuffer.
#include "deduz/text_grid.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/station.h"

TEST(DeduzTextGrid, ReadsNarrowAndWideGlyphsOfTheCp437Codes) {
  TempDir tmp;
  auto hex = tmp.path() / "font.hex";
  {
    std::ofstream out(hex);
    out << "0041:0000000018242442427E424242420000\n";  // A, 8 pixels wide
    // U+25BA (CP437 16), 16 pixels wide: left half set in row 0, pixels
    // 14-15 in row 1.
    out << "25BA:FF000003" << std::string(56, '0') << "\n";
    out << "00E8:00000000000000000000000000000000\n";  // è exists, blank
    out << "bad line\n";
  }
  std::string why;
  auto font = Font8x16::load(hex, &why);
  ASSERT_TRUE(font) << why;
  EXPECT_EQ(font->glyph('A')[4], 0x18);
  EXPECT_EQ(font->glyph('A')[9], 0x7E);
  EXPECT_EQ(font->glyph(16)[0], 0xF0);
  EXPECT_EQ(font->glyph(16)[1], 0x01);
  EXPECT_EQ(font->glyph('B')[4], 0);  // not in the file: blank
  EXPECT_FALSE(Font8x16::load(tmp.path() / "missing.hex", &why));
  EXPECT_NE(why.find("missing.hex"), std::string::npos);
}

TEST(DeduzTextGrid, CellsAreDrawnOpaqueAndRemembered) {
  auto font = Font8x16::blocks();
  Framebuffer fb;
  fb.clear_screen(3);
  fb.set_viewport(0, 0, 10, 10);  // text ignores the viewport
  TextGrid grid(font.get());
  grid.write(fb, 2, 79, "AB C", 14);  // cut at column 80
  grid.write(fb, 31, 1, "X", 14);     // no row 31
  EXPECT_EQ(grid.text(2, 79, 2), "AB");
  EXPECT_EQ(grid.colour(2, 79), 14);
  EXPECT_EQ(fb.at(78 * 8, 16), 14);      // A: solid block
  EXPECT_EQ(fb.at(78 * 8 + 7, 31), 14);
  grid.write(fb, 3, 1, " ", 14);         // a blank is black, not see-through
  EXPECT_EQ(fb.at(0, 32), 0);
  EXPECT_EQ(fb.at(0, 48), 3);
  grid.write(fb, 4, 1, "\x8a", 15);      // CP437 è
  EXPECT_EQ(grid.text(4, 1, 1), "è");
}

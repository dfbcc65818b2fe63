// The graphics primitives DEROV's pictures rest on.
#include "platform/framebuffer.h"

#include <gtest/gtest.h>

#include "platform/png_snapshot.h"

namespace {
int count(const Framebuffer& fb, int colour) {
  int n = 0;
  for (uint8_t p : fb.pixels()) n += p == colour;
  return n;
}

void box_outline(Framebuffer& fb, int x1, int y1, int x2, int y2, int colour) {
  fb.pixel_line(x1, y1, x2, y1, colour);
  fb.pixel_line(x2, y1, x2, y2, colour);
  fb.pixel_line(x2, y2, x1, y2, colour);
  fb.pixel_line(x1, y2, x1, y1, colour);
}
}  // namespace

TEST(DeduzFramebuffer, FloodFillPaintsTheInsideOfABorderOnly) {
  Framebuffer fb;
  box_outline(fb, 10, 10, 29, 19, 1);  // inside: 18 x 8
  EXPECT_EQ(fb.flood_fill(15, 15, 14, 1), 18 * 8);
  EXPECT_EQ(count(fb, 14), 18 * 8);
  EXPECT_EQ(fb.at(9, 15), 0);
  // On a pixel of the border or of the fill colour nothing happens.
  EXPECT_EQ(fb.flood_fill(10, 10, 14, 1), 0);
  EXPECT_EQ(fb.flood_fill(15, 15, 14, 1), 0);
  // Another colour repaints the area, pixels of other colours included.
  fb.set_pixel(20, 15, 4);
  // Only colour 1 stops this fill, so the pixel of colour 4 is painted and counted with the rest,
  // giving 144 again.
  EXPECT_EQ(fb.flood_fill(12, 12, 2, 1), 18 * 8);
}

TEST(DeduzFramebuffer, FloodFillDoesNotCrossADiagonalLineButLeaksThroughAGap) {
  Framebuffer fb;
  fb.set_viewport(0, 0, 19, 19);
  fb.pixel_line(0, 19, 19, 0, 1);  // a 45-degree line parts the viewport
  long below = fb.flood_fill(19, 19, 14, 1);
  // Of the 400 pixels the line takes 20, and half of the other 380 is 190. The line's pixels touch
  // only at corners, so the fill must spread through pixel sides alone, not diagonally.
  EXPECT_EQ(below, 19 * 20 / 2);  // the triangle under the diagonal
  EXPECT_EQ(fb.at(0, 0), 0);
  Framebuffer leak;
  leak.set_viewport(0, 0, 19, 19);
  leak.pixel_line(0, 19, 19, 0, 1);
  // The point lies on the line, as 10 + 9 = 19. Through it the fill reaches both triangles and the
  // gap itself, 400 less the 19 pixels left.
  leak.set_pixel(10, 9, 0);  // one missing pixel of the line
  EXPECT_EQ(leak.flood_fill(19, 19, 14, 1), 20 * 20 - 19);
}

TEST(DeduzFramebuffer, FloodFillStaysInTheViewport) {
  Framebuffer fb;
  fb.set_viewport(100, 100, 109, 104);
  // No border is drawn, so the viewport alone stops the fill; its limits are inclusive, which
  // gives 10 by 5.
  EXPECT_EQ(fb.flood_fill(105, 102, 3, 1), 10 * 5);
  EXPECT_EQ(count(fb, 3), 50);
  EXPECT_EQ(fb.flood_fill(50, 50, 4, 1), 0);  // start outside the viewport
}

TEST(DeduzFramebuffer, LinesIncludeBothEndsAndAreClipped) {
  struct Case {
    int x1, y1, x2, y2, pixels;
  };
  // The expected count is the longer of the two distances plus one: 0,0 to 9,3 gives 10, in either
  // direction.
  const Case cases[] = {{5, 5, 5, 5, 1}, {0, 0, 9, 0, 10}, {3, 8, 3, 1, 8}, {0, 0, 7, 7, 8}, {0, 0, 9, 3, 10}, {9, 3, 0, 0, 10}};
  for (const Case& c : cases) {
    Framebuffer fb;
    fb.pixel_line(c.x1, c.y1, c.x2, c.y2, 15);
    EXPECT_EQ(count(fb, 15), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    EXPECT_EQ(fb.at(c.x1, c.y1), 15);
    EXPECT_EQ(fb.at(c.x2, c.y2), 15);
  }
  Framebuffer fb;
  fb.set_viewport(10, 10, 19, 19);
  fb.pixel_line(-1000, 15, 1000, 15, 15);
  EXPECT_EQ(count(fb, 15), 10);
}

TEST(DeduzFramebuffer, WindowMapsOntoTheViewport) {
  Framebuffer fb;
  fb.set_window(1, 1, 638, 342);
  fb.set_viewport(1, 16, 638, 338, -1, 3);
  EXPECT_EQ(fb.map(1, 1).x, 1);
  EXPECT_EQ(fb.map(1, 1).y, 16);
  EXPECT_EQ(fb.map(638, 342).x, 638);
  EXPECT_EQ(fb.map(638, 342).y, 338);
  EXPECT_EQ(fb.map(32, 16).y, 30);  // 16 + 15 * 322 / 341, rounded
  // The border lies one pixel outside the viewport, the inside is untouched.
  EXPECT_EQ(fb.at(0, 15), 3);
  EXPECT_EQ(fb.at(639, 339), 3);
  EXPECT_EQ(fb.at(1, 16), 0);
  // box_fill takes window units while at takes pixels: y 14 becomes 16 + 13 * 322 / 341, about
  // 28.3, so the top row is 28.
  fb.box_fill(32, 14, 608, 320, 3);
  EXPECT_EQ(fb.at(32, 28), 3);
  EXPECT_EQ(fb.at(31, 28), 0);
}

TEST(DeduzFramebuffer, CircleIsSymmetricAndUsesTheWindowScale) {
  Framebuffer fb;
  // With no viewport set the full 640 by 480 screen is used: 639 / 319.5 is 2, so centre 100
  // becomes 200 and radius 6 becomes 12.
  fb.set_window(0, 0, 319.5, 239.5);  // two pixels per unit
  fb.circle(100, 100, 6, 15);
  int cx = 200, cy = 200, r = 12;
  EXPECT_EQ(fb.at(cx + r, cy), 15);
  EXPECT_EQ(fb.at(cx, cy - r), 15);
  EXPECT_EQ(fb.at(cx + r + 1, cy), 0);
  int n = 0;
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x) {
      int dx = x - cx, dy = y - cy;
      uint8_t p = fb.at(x, y);
      n += p == 15;
      EXPECT_EQ(p, fb.at(cx - dx, cy + dy)) << dx << "," << dy;
      EXPECT_EQ(p, fb.at(cx + dx, cy - dy)) << dx << "," << dy;
      // Swapping the two offsets tests the diagonal mirror too, which holds only with equal scales
      // in x and y.
      EXPECT_EQ(p, fb.at(cx + dy, cy + dx)) << dx << "," << dy;
    }
  // Equal counts prove that no circle pixel lies outside the square scanned.
  EXPECT_EQ(n, count(fb, 15));
  EXPECT_EQ(fb.pen_x(), cx);
}

TEST(DeduzFramebuffer, SavedRectangleComesBack) {
  Framebuffer fb;
  fb.box_fill(0, 0, 639, 479, 3);
  fb.pixel_line(40, 40, 60, 60, 12);
  PixelBlock under = fb.get_image(40, 40, 60, 60);
  EXPECT_EQ(under.w, 21);
  EXPECT_EQ(under.h, 21);
  uint64_t before = fb.hash();
  fb.circle(50, 50, 6, 0);
  fb.set_pixel(50, 50, 0);
  EXPECT_NE(fb.hash(), before);
  // The block carries its own position, since no coordinates are passed to put it back.
  fb.put_image(under);
  EXPECT_EQ(fb.hash(), before);
}

TEST(DeduzFramebuffer, PngHasThePictureSizeAndPalette) {
  Framebuffer fb;
  std::string png = png_bytes(fb);
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    // The cast to unsigned keeps a byte of 128 or more from turning negative and filling the upper
    // bits.
    return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
           (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(16), 640);
  EXPECT_EQ(be32(20), 480);
  EXPECT_EQ(png[25], 3);  // palette colour type
  EXPECT_NE(png.find("PLTE"), std::string::npos);
}

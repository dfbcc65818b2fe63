// The 640 x 480 graphics screen of 16 colour indices that DEROV draws on,
// with the primitives of a VGA graphics library: a viewport that clips every
// drawing, a window of logical coordinates mapped linearly onto it (y grows
// downwards), points, lines, boxes, circles, flood fill and saving/restoring
// pixel rectangles. Backends show it (SDL window) or save it (PNG).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kFbWidth = 640;
constexpr int kFbHeight = 480;

// The 16 standard VGA colours as 0xRRGGBB, by colour number.
const std::array<uint32_t, 16>& vga_palette();

// A pixel position on the screen.
struct Pixel {
  int x = 0, y = 0;
};

// Saved pixels of a rectangle (get_image / put_image).
struct PixelBlock {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<uint8_t> pixels;
};

class Framebuffer {
 public:
  Framebuffer();

  // --- Viewport and window ---------------------------------------------------
  // Whole screen as viewport; the window is kept.
  void reset_viewport();
  // Viewport (x1,y1)-(x2,y2) in screen pixels (inclusive, put in order and
  // cut to the screen). fill >= 0 fills it; border >= 0 draws a frame one
  // pixel outside it.
  void set_viewport(int x1, int y1, int x2, int y2, int fill = -1, int border = -1);
  // Window of logical coordinates mapped onto the viewport: x1 to its left
  // edge, x2 to its right, y1 to its top, y2 to its bottom.
  void set_window(double x1, double y1, double x2, double y2);
  // Logical coordinates are screen pixels again.
  void reset_window();
  // The pixel of a logical point (rounded to the nearest).
  Pixel map(double x, double y) const;
  // Pixels per logical unit along x.
  double x_scale() const;
  // Fills the viewport with a colour.
  void clear_viewport(int colour = 0);
  // Fills the whole screen (viewport ignored).
  void clear_screen(int colour = 0);

  // --- Drawing (logical coordinates, clipped to the viewport) ----------------
  // Sets the current point there; draws it when colour >= 0.
  void point(double x, double y, int colour = -1);
  void line(double x1, double y1, double x2, double y2, int colour);
  // Filled box with corners (x1,y1) and (x2,y2).
  void box_fill(double x1, double y1, double x2, double y2, int colour);
  // Circle of radius r (logical x units) around (x, y); the centre becomes
  // the current point.
  void circle(double x, double y, double r, int colour);

  // --- Pixel level (screen pixels) ---------------------------------------------
  // The current point in screen pixels (the vector drawings move it).
  double pen_x() const { return pen_x_; }
  double pen_y() const { return pen_y_; }
  void set_pen(double px, double py) { pen_x_ = px, pen_y_ = py; }
  void set_pixel(int x, int y, int colour);  // clipped to the viewport
  void set_screen_pixel(int x, int y, int colour);  // clipped to the screen only
  void pixel_line(int x1, int y1, int x2, int y2, int colour);  // clipped, both ends drawn
  // Fills, from (x, y), the 4-connected area of pixels that are neither the
  // border colour nor already the fill colour, inside the viewport. Returns
  // the number of pixels painted (0 when the start is outside the viewport or
  // on such a pixel).
  long flood_fill(int x, int y, int fill, int border);
  // Pixels of the rectangle between two logical points (cut to the screen).
  PixelBlock get_image(double x1, double y1, double x2, double y2) const;
  void put_image(const PixelBlock& block);

  uint8_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * kFbWidth + x]; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // FNV-1a hash of the pixels, for tests that compare pictures.
  uint64_t hash() const;

  // Viewport in screen pixels.
  int vx1() const { return vx1_; }
  int vy1() const { return vy1_; }
  int vx2() const { return vx2_; }
  int vy2() const { return vy2_; }

 private:
  bool in_view(int x, int y) const { return x >= vx1_ && x <= vx2_ && y >= vy1_ && y <= vy2_; }

  std::vector<uint8_t> pixels_;
  int vx1_ = 0, vy1_ = 0, vx2_ = kFbWidth - 1, vy2_ = kFbHeight - 1;
  bool window_ = false;
  double wx1_ = 0, wy1_ = 0, wx2_ = 1, wy2_ = 1;
  double pen_x_ = 0, pen_y_ = 0;
};

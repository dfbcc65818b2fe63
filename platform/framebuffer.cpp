/*
 * Keeps the picture as one colour index per pixel, row after row, and draws into it. Logical
 * shapes pass through map, which reads the window and viewport at the moment of the call, so both
 * must be set before drawing; changing them later leaves what is already drawn in place. Writes
 * mask the colour to 0-15, so a stored pixel is a valid index into vga_palette. Points, lines,
 * boxes and circles also move the pen, in screen pixels.
 */
#include "platform/framebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Pixel coordinates far outside the screen are held here, so huge logical
// values never overflow an int.
constexpr double kFar = 1e6;

// Floor after adding 0.5 rounds halves upwards on both sides of zero: -0.5 gives 0 and -1.5 gives
// -1. A bare cast would cut towards zero and make the steps uneven there.
int to_pixel(double v) { return static_cast<int>(std::floor(std::clamp(v, -kFar, kFar) + 0.5)); }
}  // namespace

const std::array<uint32_t, 16>& vga_palette() {
  static const std::array<uint32_t, 16> p = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return p;
}

Framebuffer::Framebuffer() : pixels_(static_cast<size_t>(kFbWidth) * kFbHeight, 0) {}

void Framebuffer::reset_viewport() {
  vx1_ = 0, vy1_ = 0, vx2_ = kFbWidth - 1, vy2_ = kFbHeight - 1;
}

// Clamping comes after the ordering and keeps at least one pixel: x from 700 to 800 becomes 639 to
// 639. An active window stays set, so its logical coordinates now map onto the new rectangle.
void Framebuffer::set_viewport(int x1, int y1, int x2, int y2, int fill, int border) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  vx1_ = std::clamp(x1, 0, kFbWidth - 1);
  vx2_ = std::clamp(x2, 0, kFbWidth - 1);
  vy1_ = std::clamp(y1, 0, kFbHeight - 1);
  vy2_ = std::clamp(y2, 0, kFbHeight - 1);
  if (fill >= 0) clear_viewport(fill);
  // set_pixel would drop the frame, since it clips to the viewport. Sides that fall off the screen
  // are skipped, so a full-screen viewport shows no frame.
  if (border >= 0) {
    // The frame lies just outside the viewport, so it is never drawn over.
    for (int x = vx1_ - 1; x <= vx2_ + 1; ++x) {
      set_screen_pixel(x, vy1_ - 1, border);
      set_screen_pixel(x, vy2_ + 1, border);
    }
    for (int y = vy1_ - 1; y <= vy2_ + 1; ++y) {
      set_screen_pixel(vx1_ - 1, y, border);
      set_screen_pixel(vx2_ + 1, y, border);
    }
  }
}

void Framebuffer::set_window(double x1, double y1, double x2, double y2) {
  // A window without width or height would make map divide by zero, so it switches the mapping off
  // and coordinates count as screen pixels.
  window_ = x1 != x2 && y1 != y2;
  wx1_ = x1, wy1_ = y1, wx2_ = x2, wy2_ = y2;
}

void Framebuffer::reset_window() { window_ = false; }

// The window's edges land on the first and last viewport pixels: with a window of 0 to 100 on
// columns 0 to 639, x = 50 gives 319.5 and so pixel 320. Edges given in reverse order mirror the
// axis.
Pixel Framebuffer::map(double x, double y) const {
  if (!window_) return {to_pixel(x), to_pixel(y)};
  // The outline generator reproduces this expression to the bit.
  double px = vx1_ + (x - wx1_) * (vx2_ - vx1_) / (wx2_ - wx1_);
  double py = vy1_ + (y - wy1_) * (vy2_ - vy1_) / (wy2_ - wy1_);
  return {to_pixel(px), to_pixel(py)};
}

// Negative when the window's x axis is mirrored, which is why circle takes the absolute value.
double Framebuffer::x_scale() const { return window_ ? (vx2_ - vx1_) / (wx2_ - wx1_) : 1.0; }

void Framebuffer::clear_viewport(int colour) {
  for (int y = vy1_; y <= vy2_; ++y)
    std::fill_n(pixels_.begin() + static_cast<long>(y) * kFbWidth + vx1_, vx2_ - vx1_ + 1,
                static_cast<uint8_t>(colour & 15));
}

void Framebuffer::clear_screen(int colour) { std::fill(pixels_.begin(), pixels_.end(), static_cast<uint8_t>(colour & 15)); }

void Framebuffer::set_screen_pixel(int x, int y, int colour) {
  if (x >= 0 && x < kFbWidth && y >= 0 && y < kFbHeight)
    pixels_[static_cast<size_t>(y) * kFbWidth + x] = static_cast<uint8_t>(colour & 15);
}

void Framebuffer::set_pixel(int x, int y, int colour) {
  if (in_view(x, y)) pixels_[static_cast<size_t>(y) * kFbWidth + x] = static_cast<uint8_t>(colour & 15);
}

// The pen moves even when the pixel is clipped or no colour is given.
void Framebuffer::point(double x, double y, int colour) {
  Pixel p = map(x, y);
  pen_x_ = p.x, pen_y_ = p.y;
  if (colour >= 0) set_pixel(p.x, p.y, colour);
}

void Framebuffer::pixel_line(int x1, int y1, int x2, int y2, int colour) {
  // Nothing to do when the line lies wholly on one side of the viewport.
  if ((x1 < vx1_ && x2 < vx1_) || (x1 > vx2_ && x2 > vx2_) || (y1 < vy1_ && y2 < vy1_) ||
      (y1 > vy2_ && y2 > vy2_))
    return;
  // Bresenham's line with dy held negative, so one error term serves every slope. From (0,0) to
  // (3,1), dx = 3, dy = -1 and err = 2, and the pixels are (0,0), (1,0), (2,1), (3,1).
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set_pixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Both tests must use the same doubled error; after the first one err has already changed.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

void Framebuffer::line(double x1, double y1, double x2, double y2, int colour) {
  Pixel a = map(x1, y1), b = map(x2, y2);
  pixel_line(a.x, a.y, b.x, b.y, colour);
  pen_x_ = b.x, pen_y_ = b.y;
}

// The box is cut before the loops, so a huge one costs only its visible part, and one outside the
// viewport leaves an empty range. The pen still goes to the uncut second corner.
void Framebuffer::box_fill(double x1, double y1, double x2, double y2, int colour) {
  Pixel a = map(x1, y1), b = map(x2, y2);
  int xa = std::max(std::min(a.x, b.x), vx1_), xb = std::min(std::max(a.x, b.x), vx2_);
  int ya = std::max(std::min(a.y, b.y), vy1_), yb = std::min(std::max(a.y, b.y), vy2_);
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) pixels_[static_cast<size_t>(y) * kFbWidth + x] = static_cast<uint8_t>(colour & 15);
  pen_x_ = b.x, pen_y_ = b.y;
}

void Framebuffer::circle(double x, double y, double r, int colour) {
  Pixel c = map(x, y);
  pen_x_ = c.x, pen_y_ = c.y;
  // Only the x scale counts, so the circle stays round in pixels when the window scales y
  // differently.
  int rad = to_pixel(std::fabs(r * x_scale()));
  // Midpoint circle: the eight octants drawn from one, so the circle is
  // symmetric about both axes and both diagonals.
  int px = rad, py = 0, d = 1 - rad;
  while (px >= py) {
    const int pts[8][2] = {{px, py}, {py, px}, {-py, px}, {-px, py}, {-px, -py}, {-py, -px}, {py, -px}, {px, -py}};
    for (const auto& p : pts) set_pixel(c.x + p[0], c.y + p[1], colour);
    ++py;
    // A negative d means the midpoint lies inside the circle, so px stays. Radius 3 visits (3,0),
    // (3,1) and (2,2), then stops; radius 0 draws just the centre.
    if (d < 0) {
      d += 2 * py + 1;
    } else {
      --px;
      d += 2 * (py - px) + 1;
    }
  }
}

long Framebuffer::flood_fill(int x, int y, int fill, int border) {
  // Masked first, because both are compared with stored pixels, which are 0-15.
  fill &= 15, border &= 15;
  auto open = [&](int px, int py) {
    if (!in_view(px, py)) return false;
    uint8_t c = at(px, py);
    return c != border && c != fill;
  };
  if (!open(x, y)) return 0;
  long painted = 0;
  // Scanline fill: each popped seed paints its whole run, then seeds the
  // runs above and below it.
  std::vector<Pixel> stack{{x, y}};
  while (!stack.empty()) {
    Pixel s = stack.back();
    stack.pop_back();
    // Another run may have painted this seed since it was pushed.
    if (!open(s.x, s.y)) continue;
    int l = s.x, r = s.x;
    while (open(l - 1, s.y)) --l;
    while (open(r + 1, s.y)) ++r;
    for (int px = l; px <= r; ++px) pixels_[static_cast<size_t>(s.y) * kFbWidth + px] = static_cast<uint8_t>(fill);
    painted += r - l + 1;
    for (int ny : {s.y - 1, s.y + 1}) {
      // One seed for each open stretch is enough, as it widens both ways when popped: open columns
      // 3-5 and 8-9 give seeds at 3 and 8.
      bool in_run = false;
      for (int px = l; px <= r; ++px) {
        bool o = open(px, ny);
        if (o && !in_run) stack.push_back({px, ny});
        in_run = o;
      }
    }
  }
  return painted;
}

// Clamping keeps at() within the buffer and the block at least one pixel in size, even for a
// rectangle beyond the screen. The viewport plays no part.
PixelBlock Framebuffer::get_image(double x1, double y1, double x2, double y2) const {
  Pixel a = map(x1, y1), b = map(x2, y2);
  PixelBlock blk;
  int xa = std::clamp(std::min(a.x, b.x), 0, kFbWidth - 1), xb = std::clamp(std::max(a.x, b.x), 0, kFbWidth - 1);
  int ya = std::clamp(std::min(a.y, b.y), 0, kFbHeight - 1), yb = std::clamp(std::max(a.y, b.y), 0, kFbHeight - 1);
  blk.x = xa, blk.y = ya, blk.w = xb - xa + 1, blk.h = yb - ya + 1;
  blk.pixels.reserve(static_cast<size_t>(blk.w) * blk.h);
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) blk.pixels.push_back(at(x, y));
  return blk;
}

void Framebuffer::put_image(const PixelBlock& blk) {
  size_t i = 0;
  // The index advances for pixels off the screen too, so the rows stay aligned. pixels must hold w
  // * h entries.
  for (int y = blk.y; y < blk.y + blk.h; ++y)
    for (int x = blk.x; x < blk.x + blk.w; ++x) set_screen_pixel(x, y, blk.pixels[i++]);
}

uint64_t Framebuffer::hash() const {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t p : pixels_) {
    h ^= p;
    h *= 1099511628211ull;
  }
  return h;
}

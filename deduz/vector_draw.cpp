/*
 * Interprets a drawing string character by character, moving the framebuffer's pen and drawing
 * lines or filling areas on the way. A small reader walks the string and picks up the optional
 * count after a command. Position lives in the framebuffer, colour and scale in the caller's pen,
 * so a string carries on from the state the previous one left.
 */
#include "deduz/vector_draw.h"

#include <cmath>
#include <cstdlib>

#include "common/cp437.h"

namespace {
int round_px(double v) { return static_cast<int>(std::floor(v + 0.5)); }

struct Reader {
  std::string_view s;
  size_t i = 0;

  bool done() const { return i >= s.size(); }
  void skip_blanks() {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  // A decimal count after a command; `dflt` when there is none.
  long number(long dflt) {
    skip_blanks();
    size_t j = i;
    long v = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && v < 100000) v = v * 10 + (s[j++] - '0');
    // With no digits only the blanks are consumed, so the next character is still read as a
    // command.
    if (j == i) return dflt;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;  // absurdly long counts are capped
    i = j;
    return v;
  }
};

bool move_step(char c, int& dx, int& dy) {
  switch (c) {
    case 'U': dx = 0, dy = -1; return true;
    case 'D': dx = 0, dy = 1; return true;
    case 'L': dx = -1, dy = 0; return true;
    case 'R': dx = 1, dy = 0; return true;
    case 'E': dx = 1, dy = -1; return true;
    case 'F': dx = 1, dy = 1; return true;
    case 'G': dx = -1, dy = 1; return true;
    case 'H': dx = -1, dy = -1; return true;
    default: return false;
  }
}
}  // namespace

void draw_vector(Framebuffer& fb, DrawPen& pen, std::string_view commands) {
  Reader r{commands};
  bool blind = false;
  while (!r.done()) {
    char c = static_cast<char>(cp437::upcase(static_cast<unsigned char>(r.s[r.i++])));
    int dx = 0, dy = 0;
    // Separators do not end a "B" prefix: "b r2" is a blind move.
    if (c == ' ' || c == ';') continue;
    if (c == 'B') {
      blind = true;
      continue;
    }
    if (move_step(c, dx, dy)) {
      double n = static_cast<double>(r.number(1)) * pen.scale;
      double x0 = fb.pen_x(), y0 = fb.pen_y();
      double x1 = x0 + dx * n, y1 = y0 + dy * n;
      if (!blind) fb.pixel_line(round_px(x0), round_px(y0), round_px(x1), round_px(y1), pen.colour);
      // The pen keeps the unrounded end, so fractions add up: at S3 two moves of R1 end 1.5 pixels
      // along.
      fb.set_pen(x1, y1);
    } else if (c == 'C') {
      pen.colour = static_cast<int>(r.number(pen.colour) & 15);
    } else if (c == 'S') {
      long n = r.number(4);
      // S0 leaves the scale as it was; S8 makes a unit 2 pixels.
      if (n > 0) pen.scale = n / 4.0;
    } else if (c == 'P') {
      long f = r.number(pen.colour);
      r.skip_blanks();
      // Without a second number the fill colour is also the border.
      long b = f;
      if (!r.done() && r.s[r.i] == ',') {
        ++r.i;
        b = r.number(f);
      }
      fb.flood_fill(round_px(fb.pen_x()), round_px(fb.pen_y()), static_cast<int>(f & 15), static_cast<int>(b & 15));
    }
    // The blind prefix covers one command, whether or not that was a move.
    blind = false;
  }
}

// The world map of the main screen.
#include <string>

#include "deduz/deduz.h"
#include "deduz/glyphs.h"
#include "deduz/outline.h"
#include "deduz/screens.h"

namespace {
// Pixel width of a small-glyph label (from its start to its last pixel).
int label_width(std::string_view text) {
  int w = 0;
  for (char c : text) w += (c >= '0' && c <= '9') ? 4 : 3;
  return w - 2;
}

std::string signed_label(int v) { return v > 0 ? "+" + std::to_string(v) : std::to_string(v); }

// Relative blind move between two pixels.
std::string move_by(int dx, int dy) {
  std::string s;
  if (dx) s += (dx > 0 ? "BR" : "BL") + std::to_string(dx > 0 ? dx : -dx);
  if (dy) s += (dy > 0 ? "BD" : "BU") + std::to_string(dy > 0 ? dy : -dy);
  return s;
}

// The coordinate labels, as one string per label: longitudes every 20
// degrees under the map, then latitudes every 10 degrees left of it. Each
// string draws its label and moves on to the start of the next one.
void draw_coordinate_labels(DeduzState& st) {
  MapScreen& ms = st.ms();
  const GlyphTable& g = glyph_table();
  ms.fb.point(32, 16);
  Pixel origin = ms.fb.map(32, 16);
  const int bottom = ms.fb.map(0, 320).y + 10;  // baseline under the map
  Pixel at = origin;
  for (int i = 0; i <= 18; ++i) {
    std::string text = signed_label(-180 + 20 * i);
    int meridian = ms.fb.map(32 + 32 * i, 0).x;
    Pixel start{meridian - label_width(text) / 2 + (text[0] == '+' || text[0] == '-' ? 1 : 0), bottom};
    std::string s = (i == 0 ? "C14" : "") + move_by(start.x - at.x, start.y - at.y) + g.small_text(text);
    draw(ms, s);
    at = {static_cast<int>(ms.fb.pen_x()), static_cast<int>(ms.fb.pen_y())};
  }
  draw(ms, move_by(origin.x - at.x, origin.y - at.y));  // back to the top left
  at = origin;
  for (int j = 0; j <= 18; ++j) {
    std::string text = signed_label(90 - 10 * j);
    int parallel = ms.fb.map(0, 14 + 17 * j).y;
    Pixel start{30 - label_width(text) + (text[0] == '+' || text[0] == '-' ? 1 : 0), parallel + 2};
    draw(ms, move_by(start.x - at.x, start.y - at.y) + g.small_text(text));
    at = {static_cast<int>(ms.fb.pen_x()), static_cast<int>(ms.fb.pen_y())};
  }
}
}  // namespace

void draw_world_map(DeduzState& st) {
  MapScreen& ms = st.ms();
  Framebuffer& fb = ms.fb;
  const GlyphTable& g = glyph_table();
  st.field_w = 32, st.field_h = 17;
  st.map_overwritten = false;
  // The main screen's strings are drawn at scale 1 whatever a zoomed screen
  // left behind.
  ms.pen.scale = 1.0;
  fb.set_window(1, 1, 638, 342);
  fb.set_viewport(1, 16, 638, 338, -1, vga::kCyan);
  fb.box_fill(32, 14, 608, 320, vga::kCyan);
  draw_coordinate_labels(st);
  draw_outline(fb, ms.pen, world_outline());
  for (int i = 0; i < 18; ++i) {
    double x = 32 + 32 * i;
    fb.point(x, 8);
    draw(ms, std::string("C14BR14") + std::string(g.small(static_cast<char>('A' + i))));
    fb.line(x, 2, x, 324, vga::kDarkGrey);
  }
  for (int j = 0; j < 18; ++j) {
    double y = 320 - 17 * j;
    fb.point(9.6, y, vga::kDarkGrey);
    draw(ms, std::string("c14BU4") + std::string(g.small(static_cast<char>('A' + j))));
    fb.line(28, y, 628, y, vga::kDarkGrey);
  }
  fb.point(1, 1);
  draw(ms, "c12;bd307br10u3d3h2f2e2 bg5bd3 " + std::string(g.small('G')) + "rbe2 r3h2f2g2 be308br283 r3h2f2g2br4" +
               g.small_text("LOC") + "br2rbd2d3h2f2e2");
  fb.point(32, 14);
  draw(ms, "C12R576D289L576U289R288D289R288U144L576U144");
}

/*
 * Shows fields JM and JN on a map that can be zoomed and moved. italy_screen holds one ItalyView;
 * zoom and arrow keys change it, then the map is painted again, with the square marks over it
 * while squares_shown is set. draw_italy_map must run first, since it sets the viewport and window
 * in which marks and labels place their points. Call areas and labels are not remembered and go at
 * the next repaint.
 */
#include "deduz/italy.h"

#include "deduz/deduz.h"
#include "deduz/glyphs.h"
#include "deduz/outline.h"
#include "deduz/screens.h"

void draw_italy_map(DeduzState& st, const ItalyView& v, bool call_areas) {
  MapScreen& ms = st.ms();
  Framebuffer& fb = ms.fb;
  fb.set_viewport(1, 1, 460, 459, vga::kCyan, vga::kCyan);
  fb.set_window(v.x1, v.y1, v.x2, v.y2);
  fb.point(1, 1);
  // Drawing strings take their lengths from the S scale, not from the window, so both must change
  // together.
  draw(ms, v.scale_string() + "c1");
  draw_outline(fb, ms.pen, italy_outline());
  if (call_areas) draw_outline(fb, ms.pen, call_area_outline());
  // Grid lines stand at x = 1, 73, 145 and y = 1, 47, 93 and so on, one cell for each locator
  // square; marks and labels are fitted to them.
  for (double x = 1; x <= v.x2; x += 72) fb.line(x, 1, x, v.y2, vga::kDarkGrey);
  for (double y = 1; y <= v.y2; y += 46) fb.line(1, y, v.x2, y, vga::kDarkGrey);
  fb.point(1, 1);
  draw(ms, "bd308 c12r460");
}

void draw_italy_squares(DeduzState& st, const ItalyView& v) {
  MapScreen& ms = st.ms();
  put_map_text(ms, 2, 60, "Fields JM & JN", vga::kBrightWhite);
  int listed = 0;
  for (const WorkedSquare& e : st.tables.squares.entries) {
    std::string_view f = std::string_view(e.square).substr(0, 2);
    if (f != "JN" && f != "JM") continue;
    // Four columns of 26 rows; further squares are marked but not listed.
    if (listed < 104) put_map_raw(ms, 3 + listed % 26, 60 + 5 * (listed / 26), e.square, vga::kBrightWhite);
    ++listed;
    int d1 = e.square[2] - '0', d2 = e.square[3] - '0';
    // JN45 gives x = 288 - 211 = 77 and y = 316 - 230 = 86, inside the cell 73-145 by 47-93. JM
    // lies ten rows of 46 lower, hence 776.
    double x = 72.0 * d1 - 211, y = (f == "JN" ? 316.0 : 776.0) - 46.0 * d2;
    ms.fb.point(x, y, vga::kCyan);
    draw(ms, v.scale_string());
    switch (qsl_colour(e.qsl_sent, e.qsl_rcvd)) {
      case 0: draw(ms, "C0bf1br1 R60U32L60D32"); break;
      case 4: draw(ms, "c4bf1br1 r60U32l60D32"); break;
      default: draw(ms, "c9bf1br1 r60U32l60D32"); break;
    }
  }
}

void draw_italy_labels(DeduzState& st, const ItalyView& v) {
  MapScreen& ms = st.ms();
  const GlyphTable& g = glyph_table();
  int row = 0;
  for (double y = -117; y <= v.y2; y += 46, ++row) {
    // The digit falls from 9 to 0 and starts again: row 9 (y = 297) is JN0, row 10 (y = 343) is
    // JM9.
    char lat_digit = static_cast<char>('0' + (9 - row % 10 + 10) % 10);
    std::string field = y > 297 ? "JM" : "JN";
    int col = 0;
    for (double x = -190; x <= v.x2; x += 72, ++col) {
      char lon_digit = static_cast<char>('0' + col % 10);
      ms.fb.point(x + 3, y, vga::kCyan);
      draw(ms, v.scale_string() + " bd4c8; " + g.small_text(field) + "BR3" + std::string(g.small(lon_digit)) +
                   std::string(g.small(lat_digit)));
    }
  }
}

void italy_screen(DeduzState& st) {
  MapScreen& ms = st.ms();
  clear_map_screen(ms);
  draw(ms, "S4");
  ItalyView v;
  bool squares_shown = false;
  draw_italy_map(st, v);
  for (;;) {
    put_map_raw(ms, 1, 60, "L'ITALIA di " + st.own_call, vga::kLightRed);
    draw_map_menu(ms, {"S", "quare     Call-", "A", "rea     ", "N", ".Square     ", "C", "ancella     ", "+-",
                       "Zoom     ", "←↕→", "Muove     ", "ESC", "i"});
    int k = read_map_key(ms);
    bool redraw = false;
    switch (k) {
      case 'S':
        draw_italy_squares(st, v);
        squares_shown = true;
        break;
      case 'A': draw_italy_map(st, v, true); break;
      case 'N': draw_italy_labels(st, v); break;
      case 'C':
        squares_shown = false;
        draw_italy_map(st, v);
        break;
      case '+':
        // Zooming in starts at the top left corner; half the window at twice the scale keeps the
        // marks fitted to the squares.
        if (v.scale == 1) v = {1, 1, 230, 240, 2}, redraw = true;
        break;
      case '-':
        if (v.scale == 2) v = {1, 1, 460, 480, 1}, redraw = true;
        break;
      case key::kUp:
        if (v.y1 > 46) v.y1 -= 46, v.y2 -= 46, redraw = true;
        break;
      case key::kLeft:
        if (v.x1 > 72) v.x1 -= 72, v.x2 -= 72, redraw = true;
        break;
      case key::kRight:
        // At scale 2, x2 goes 230, 302, 374, 446 and stops; at scale 1 it is 460, so the whole map
        // does not move.
        if (v.x2 < 387) v.x1 += 72, v.x2 += 72, redraw = true;
        break;
      case key::kDown:
        if (v.y2 < 433) v.y1 += 46, v.y2 += 46, redraw = true;
        break;
      case key::kEsc: return;
      default: break;
    }
    if (redraw) {
      draw(ms, v.scale_string());
      draw_italy_map(st, v);
      if (squares_shown) draw_italy_squares(st, v);
    }
  }
}

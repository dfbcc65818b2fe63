/*
 * Runs the worked-squares screen as a key loop over the state held in squares_screen: the view,
 * whether squares are drawn, and whether the list covers the map. draw_squares_background sets
 * viewport, window and pen scale, so it has to run before squares or labels are drawn, and again
 * after the list, which resets the viewport. Positions are in map units, with fields of 128 by 70
 * and y growing southwards. Squares, counters and list come from st.tables; the list also reads
 * the log for its text.
 */
#include "deduz/squares.h"

#include <optional>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "deduz/campi.h"
#include "deduz/deduz.h"
#include "deduz/glyphs.h"
#include "deduz/outline.h"
#include "deduz/screens.h"

namespace {
// A tenth of a field each way: 128 / 10 and 70 / 10.
constexpr double kSquareW = 12.8, kSquareH = 7;

// The light red outer frame of the squares map, the Greenwich meridian and
// the equator, at the current drawing scale.
void draw_red_frame(MapScreen& ms) {
  // The pen draws the left, bottom and right sides, goes half way back along the top (1152 of
  // 2304), down and up the meridian, and finishes the top. bd576 then moves half the height
  // without drawing, to start the equator.
  ms.fb.point(128, 70);
  draw(ms, "c12 D1152 r2304 U1152 l1152 d1152 u1152 l1152 bd576 r2304");
}

// One list line: the representative QSO as read from the log, with the
// square (4 characters and 3 blanks) or the field (2 and 5).
std::string list_line(const std::optional<QsoRecord>& rec, WorkedList which, char sent, char rcvd) {
  // The 69 blanks stand for all the columns before the QSL letters, which so stay under their
  // heading.
  if (!rec) {
    // The log changed since the tables were loaded: only the QSL state is known.
    return std::string(69, ' ') + sent + ' ' + rcvd;
  }
  const QsoRecord& q = *rec;
  std::string place = which == WorkedList::Squares ? fixed::raw(q.locator).substr(0, 4) + "   "
                                                   : fixed::raw(q.locator).substr(0, 2) + "     ";
  return fixed::raw(q.qso_date) + "  " + fixed::raw(q.utc_time) + "  " + fixed::raw(q.mode_code) + "  " +
         fixed::raw(q.callsign) + "  " + fixed::raw(q.rst_sent) + "  " + fixed::raw(q.rst_rcvd) + "  " + place +
         fixed::raw(q.notes) + " " + q.qsl_sent + " " + q.qsl_rcvd;
}

// The background again; after the list, its text cells over the map are
// forgotten first (rows 24 on keep the counters).
void redraw_background(DeduzState& st, const SquaresView& v, bool& overwritten) {
  if (overwritten) clear_list_rows(st.ms());
  draw_squares_background(st, v);
  overwritten = false;
}
}  // namespace

// Returns false when the view is already enlarged, which spares the caller a redraw.
bool SquaresView::zoom_in() {
  if (scale != 1) return false;
  *this = zoomed();
  return true;
}

bool SquaresView::zoom_out() {
  if (scale != 2) return false;
  *this = normal();
  return true;
}

// Shifts the view by one whole field, so its corner stays on a field boundary as the grid and the
// labels require. The limits are tested before the step: x2 below 2304 may still grow by 128, but
// stays below 2432, the right edge of the map.
bool SquaresView::move(int k) {
  double dx = 0, dy = 0;
  if (k == key::kUp && y1 > 70) dy = -70;
  if (k == key::kLeft && x1 > 128) dx = -128;
  if (k == key::kRight && x2 < 2304) dx = 128;
  if (k == key::kDown && y2 < 1265) dy = 70;
  if (dx == 0 && dy == 0) return false;
  x1 += dx, x2 += dx, y1 += dy, y2 += dy;
  return true;
}

MapPoint square_corner(const std::string& s) {
  // s must hold two capital letters and two digits; nothing is checked here. The result is the
  // north-west corner, hence d2 + 1. JN45 gives f1 = 10, f2 = 14, so x = 1280 + 51.2 = 1331.2 and
  // y = 1400 - 980 - 42 = 378.
  const int f1 = s[0] - 'A' + 1, f2 = s[1] - 'A' + 1, d1 = s[2] - '0', d2 = s[3] - '0';
  return {128.0 * f1 + kSquareW * d1, 1400.0 - 70.0 * f2 - kSquareH * (d2 + 1)};
}

std::string band_text(const DeduzState& st) { return "Frequenza " + st.map_band + " MHz"; }
std::string file_text(const DeduzState& st) { return "File " + st.log_name + ".LOG"; }

void clear_list_rows(MapScreen& ms) {
  static const std::string blanks(kTextCols, ' ');
  for (int r = 2; r <= 22; ++r) put_map_raw(ms, r, 1, blanks, vga::kBrightWhite);
}

void show_qsl_counters(MapScreen& ms, int row, int col, const char* heading, const char* dashes,
                       const WorkedCounts& c, int width) {
  // The labels are padded to 24 characters, so the numbers begin right after them.
  const int value_col = col + 24;
  put_map_text(ms, row, col, heading, vga::kLightCyan);
  put_map_raw(ms, row, value_col, picture_number(c.worked, width), vga::kBrightWhite);
  put_map_text(ms, row + 1, col, dashes, vga::kLightCyan);
  const char* labels[] = {"QSL ricevute (nero)     ", "QSL inviate (rosso)     ", "QSL non richieste (blu) "};
  const int values[] = {c.confirmed_count, c.sent_count, c.unrequested_count};
  for (int i = 0; i < 3; ++i) {
    put_map_text(ms, row + 2 + i, col, labels[i], vga::kLightCyan);
    put_map_raw(ms, row + 2 + i, value_col, picture_number(values[i], width), vga::kBrightWhite);
  }
}

void draw_squares_background(DeduzState& st, const SquaresView& v) {
  MapScreen& ms = st.ms();
  Framebuffer& fb = ms.fb;
  fb.set_viewport(16, 17, 622, 358, -1, vga::kLightRed);
  fb.set_window(v.x1, v.y1, v.x2, v.y2);
  // S8 doubles the vector strings for the enlarged view, so that the outlines keep matching the
  // grid, which is drawn in map coordinates.
  draw(ms, v.scale == 1 ? "S4" : "S8");
  fb.box_fill(v.x1, v.y1, v.x2, v.y2, vga::kCyan);
  draw_outline(fb, ms.pen, squares_outline_1());
  draw_outline(fb, ms.pen, squares_outline_2());
  for (int x = 128; x <= 2432; x += 128) fb.line(x, 4, x, 1340, vga::kDarkGrey);
  for (int y = 1330; y >= 0; y -= 70) fb.line(112, y, 2512, y, vga::kDarkGrey);
  // Comes last because the meridian and the frame sides lie on grey grid lines, which would cover
  // them.
  draw_red_frame(ms);
}

void draw_worked_squares(DeduzState& st, const SquaresView& v) {
  MapScreen& ms = st.ms();
  Framebuffer& fb = ms.fb;
  // The window starts on a field boundary, so every tenth line is one.
  for (int k = 1; v.x1 + kSquareW * k <= v.x2; ++k) {
    double x = v.x1 + kSquareW * k;
    fb.line(x, v.y1, x, v.y2, k % 10 == 0 ? vga::kDarkGrey : vga::kLightGrey);
  }
  for (int k = 1; v.y1 + kSquareH * k <= v.y2; ++k) {
    double y = v.y1 + kSquareH * k;
    fb.line(v.x1, y, v.x2, y, k % 10 == 0 ? vga::kDarkGrey : vga::kLightGrey);
  }
  // The finer grid has just been drawn over the red lines, so they are drawn again.
  draw_red_frame(ms);
  for (const WorkedSquare& e : st.tables.squares.entries) {
    MapPoint c = square_corner(e.square);
    fb.point(c.x, c.y, vga::kCyan);
    // Moves 2 right and 1 down from the corner without drawing, then outlines a 9 by 4 box, so the
    // grid lines around the square stay visible.
    draw(ms, "c" + std::to_string(qsl_colour(e.qsl_sent, e.qsl_rcvd)) + "bf1br1 r9d4l9u4");
  }
  show_square_counters(st);
}

void show_square_counters(DeduzState& st) {
  MapScreen& ms = st.ms();
  show_qsl_counters(ms, 24, 26, "SQUARES collegati       ", "-----------------------------",
                    st.tables.squares.counts, 5);
  put_map_raw(ms, 24, 3, band_text(st), vga::kLightGreen);
  put_map_raw(ms, 24, 62, file_text(st), vga::kLightGreen);
}

void draw_square_labels(DeduzState& st, const SquaresView& v) {
  MapScreen& ms = st.ms();
  const GlyphTable& g = glyph_table();
  for (int row = 0; v.y1 + kSquareH * row <= v.y2; ++row) {
    // The digits come from row and col alone, which holds because the view starts at a field
    // corner: row 12 gives latitude digit 9 - 2 = 7.
    const double y = v.y1 + kSquareH * row;
    const char lat = static_cast<char>('0' + 9 - row % 10);  // 9 at the top, after 0 comes 9
    for (int col = 0; v.x1 + kSquareW * col <= v.x2; ++col) {
      const char lon = static_cast<char>('0' + col % 10);
      ms.fb.point(v.x1 + kSquareW * col + 3, y);
      draw(ms, "bd4c8; " + std::string(g.tiny(lon)) + std::string(g.tiny(lat)));
    }
  }
}

void draw_field_labels(DeduzState& st) {
  MapScreen& ms = st.ms();
  const GlyphTable& g = glyph_table();
  for (int i = 0; i < 18; ++i)
    for (int j = 0; j < 18; ++j) {
      // This is the south-west corner of the field: i = 9 and j = 13 give (1280, 420) for JN. The
      // string then moves up and right to centre the letters.
      ms.fb.point(128 + 128 * i, 1330 - 70 * j);
      draw(ms, "C0 ;BU27 BR48" + std::string(g.big(static_cast<char>('A' + i))) +
                   std::string(g.big(static_cast<char>('A' + j))));
    }
}

void show_worked_list(DeduzState& st, WorkedList which) {
  MapScreen& ms = st.ms();
  const bool squares = which == WorkedList::Squares;
  clear_text_rows(ms, squares ? 24 : 23);
  clear_map_screen(ms);
  if (squares)
    show_square_counters(st);
  else
    show_field_counters(st);
  put_map_raw(ms, 30, 1, std::string(kTextCols, ' '), vga::kBrightWhite);
  put_map_text(ms, 30, 22, "Premi BARRA SPAZIATRICE per proseguire.", vga::kYellow);
  put_map_text(ms, 3, 5,
               squares ? "Data      UTC   2x   Nominativo  RSTi    RSTr    SQUARE Note         QSL"
                       : "Data      UTC   2x   Nominativo  RSTi    RSTr    FIELD  Note         QSL",
               vga::kYellow);
  LogFile log(st.dir, st.log_name);
  int row = 5;
  auto show = [&](int qso_number, char sent, char rcvd) {
    put_map_raw(ms, row, 5, list_line(log.read(qso_number), which, sent, rcvd), vga::kBrightWhite);
    // Rows 5 to 19 make a page of 15 lines. After the space bar the next page overwrites the old
    // one from row 5.
    if (row == 19) {
      while (read_map_key(ms) != ' ') {
      }
      row = 5;
    } else {
      ++row;
    }
  };
  if (squares)
    for (const WorkedSquare& e : st.tables.squares.entries) show(e.qso_number, e.qsl_sent, e.qsl_rcvd);
  else
    for (const WorkedField& e : st.tables.fields.entries) show(e.qso_number, e.qsl_sent, e.qsl_rcvd);
  std::string closing = std::string(28, '\xC4') + " Fine elenco " + std::string(31, '\xC4');
  put_map_raw(ms, row, 5, closing, vga::kYellow);
  // Removes what the previous page left below the closing line. With exactly 15 entries that line
  // lands on row 5 and the rest is blanked.
  for (int r = row + 1; r <= 20; ++r) put_map_raw(ms, r, 5, std::string(72, ' '), vga::kBrightWhite);
}

void squares_screen(DeduzState& st) {
  MapScreen& ms = st.ms();
  clear_map_screen(ms);
  SquaresView v;
  // drawn makes the squares come back after a zoom or a move; overwritten blocks the labels while
  // the list is on the screen.
  bool drawn = false, overwritten = false;
  draw_squares_background(st, v);
  for (;;) {
    // Written on each pass, since the list clears the whole screen, title and menu included.
    put_map_raw(ms, 1, 3, "IL DEROV di " + st.own_call, vga::kLightRed);
    draw_map_menu(ms, {"E", "lenco  ", "G", "rafico  ", "N", ".Field  N.", "S", "quare  ", "F", "requenza  ", "C",
                       "ancella  ", "+-", "Zoom  ", "←↕→", "Muove  ", "ESC", "i"});
    const int k = read_map_key(ms);
    bool moved = false;
    switch (k) {
      case 'E':
        overwritten = true, drawn = false;
        show_worked_list(st, WorkedList::Squares);
        break;
      case 'G':
        // The list reset the viewport and erased the map, so the background has to be set up
        // before squares are drawn on it.
        if (overwritten) redraw_background(st, v, overwritten);
        drawn = true;
        clear_text_rows(ms, 24);
        draw_worked_squares(st, v);
        break;
      case '+': moved = v.zoom_in(); break;
      case '-': moved = v.zoom_out(); break;
      case key::kUp:
      case key::kLeft:
      case key::kRight:
      case key::kDown: moved = v.move(k); break;
      case 'N':
        if (!overwritten) draw_field_labels(st);
        break;
      case 'S':
        if (!overwritten) draw_square_labels(st, v);
        break;
      case 'F':
        clear_text_rows(ms, 24);
        // The tables may change below, so the squares stay off the map until G is pressed again.
        drawn = false;
        load_worked_tables(st);
        redraw_background(st, v, overwritten);
        break;
      case 'C':
        drawn = false;
        redraw_background(st, v, overwritten);
        break;
      case key::kEsc: return;
      default: break;
    }
    if (moved) {
      redraw_background(st, v, overwritten);
      if (drawn) {
        clear_text_rows(ms, 24);
        draw_worked_squares(st, v);
      }
    }
  }
}

/*
 * Joins text, menus, pen and keyboard on one framebuffer. Writing changes only fb and the text
 * cells; the device gets the picture when present runs, which the waiting functions do before they
 * ask for a key.
 */
#include "deduz/map_screen.h"

#include "common/cp437.h"

void MapScreen::present(bool force) {
  auto now = std::chrono::steady_clock::now();
  // A call that comes too early is dropped, not postponed, so a scan needs a forced present at its
  // end to show its last state.
  if (!force && now - last_show_ < std::chrono::milliseconds(40)) return;
  last_show_ = now;
  device->show(fb);
}

void put_map_raw(MapScreen& ms, int row, int col, std::string_view bytes, int colour) {
  ms.text.write(ms.fb, row, col, bytes, colour);
}

void put_map_text(MapScreen& ms, int row, int col, std::string_view utf8, int colour) {
  put_map_raw(ms, row, col, cp437::from_utf8(utf8), colour);
}

void clear_text_rows(MapScreen& ms, int first_row) {
  static const std::string blanks(kTextCols, ' ');
  for (int r = first_row; r <= 29; ++r) put_map_raw(ms, r, 1, blanks, vga::kBrightWhite);
}

void clear_map_screen(MapScreen& ms) {
  ms.fb.reset_viewport();
  ms.fb.clear_screen(0);
  ms.text.clear();
}

void draw_map_menu(MapScreen& ms, std::initializer_list<std::string_view> pieces, int col) {
  bool hot = true;
  for (std::string_view p : pieces) {
    std::string bytes = cp437::from_utf8(p);
    put_map_raw(ms, 30, col, bytes, hot ? vga::kYellow : vga::kCyan);
    // The column advances by the converted bytes, since an accented letter is longer in UTF-8 than
    // on the screen.
    col += static_cast<int>(bytes.size());
    hot = !hot;
  }
}

void draw(MapScreen& ms, std::string_view commands) { draw_vector(ms.fb, ms.pen, commands); }

int read_map_key(MapScreen& ms) {
  ms.present();
  int k = ms.device->read_key(-1);
  ms.device->flush_keys();
  return key::is_extended(k) ? k : cp437::upcase(k);
}

std::string read_map_line(MapScreen& ms, int row, int col, int colour) {
  std::string typed;
  const int room = kTextCols - col;  // the last column keeps the cursor
  for (;;) {
    // The blank after the cursor wipes the old cursor when Backspace has shortened the line.
    put_map_raw(ms, row, col, typed + "_ ", colour);
    ms.present();
    int k = ms.device->read_key(-1);
    if (k == key::kEnter) break;
    if (k == key::kBackspace) {
      if (!typed.empty()) typed.pop_back();
    } else if (!key::is_extended(k) && k >= 32 && k < 256 && static_cast<int>(typed.size()) < room) {
      typed += static_cast<char>(k);
    }
  }
  put_map_raw(ms, row, col, typed + " ", colour);
  return typed;
}

void wait_ms_or_key(MapScreen& ms, int ms_to_wait) {
  ms.present();
  (void)ms.device->read_key(ms_to_wait);
}

// to_string brings the minus sign itself: 12 gives " 12 " and -5 gives "-5 ".
std::string basic_number(long v) { return (v < 0 ? "" : " ") + std::to_string(v) + " "; }

std::string picture_number(long v, int width) {
  std::string s = std::to_string(v);
  // A number wider than the field is kept whole: 123456 in 5 places takes 6.
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

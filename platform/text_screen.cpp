/*
 * Turns cells of the screen memory into UTF-8, with dump built on row_text and that on text.
 */
#include "platform/text_screen.h"

#include "common/cp437.h"

std::string TextScreen::text(int row, int col, int len) const {
  std::string out;
  // Cut at column 80: col 79 with len 5 gives two glyphs.
  for (int c = col; c < col + len && c <= kCols; ++c) {
    uint8_t b = ch(row, c);
    cp437::append_utf8(out, b == 0 ? U' ' : cp437::to_unicode(b));
  }
  return out;
}

std::string TextScreen::row_text(int row) const { return text(row, 1, kCols); }

std::string TextScreen::dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += row_text(r);
    if (r < kRows) out += '\n';
  }
  return out;
}

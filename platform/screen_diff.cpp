/*
 * Compares two screen stores to list the cells that need redrawing, and turns a PC attribute byte
 * into a colour pair with bold and blink flags, keeping no state between calls.
 */
#include "platform/screen_diff.h"

#include <cstring>

namespace screen_diff {

int changed_cells(const ScreenStore* before, const ScreenStore& after, CellList& out) {
  int n = 0;
  if (!before) {
    for (int i = 0; i < kCells; ++i) out[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    return kCells;
  }
  constexpr size_t kRowBytes = kCols * 2;
  for (int r = 0; r < kRows; ++r) {
    const uint8_t* b = before->data() + r * kRowBytes;
    const uint8_t* a = after.data() + r * kRowBytes;
    if (std::memcmp(a, b, kRowBytes) == 0) continue;
    for (int c = 0; c < kCols; ++c)
      if (a[2 * c] != b[2 * c] || a[2 * c + 1] != b[2 * c + 1])
        out[static_cast<size_t>(n++)] = static_cast<uint16_t>(r * kCols + c);
  }
  return n;
}

CellLook cell_look(uint8_t a, bool sixteen_colours) {
  const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  const bool blink = (a & 0x80) != 0;
  if (sixteen_colours) return {static_cast<short>(1 + fg * 8 + bg), false, blink};
  // Attribute 0x1F has fg 15 and bg 1: here that gives pair 7 * 8 + 1 = 57 with bold, while
  // sixteen colours give pair 122.
  int p = (fg & 7) * 8 + bg;
  constexpr int kWhiteOnBlack = 7 * 8 + 0;
  if (p == kWhiteOnBlack)
    p = 0;
  else if (p == 0)
    p = kWhiteOnBlack;
  return {static_cast<short>(p), fg >= 8, blink};
}

}  // namespace screen_diff

// What the terminal backend sends: the cells that changed since the screen
// it last showed, and how a PC attribute looks on the terminal (colour pair,
// bold, blink). Pure functions, so they are tested and measured without a
// terminal.
#pragma once
#include <array>
#include <cstdint>

#include "platform/text_screen.h"

namespace screen_diff {

constexpr int kCells = kRows * kCols;
// Cell indices, row * 80 + column, both from 0.
using CellList = std::array<uint16_t, kCells>;

// Writes to out, in screen order, the cells whose character or attribute
// differ between before and after; every cell when before is null (nothing
// shown yet). Returns how many. Unchanged rows are skipped whole.
int changed_cells(const ScreenStore* before, const ScreenStore& after, CellList& out);

struct CellLook {
  short pair;  // curses colour pair
  bool bold;   // bright foreground on a terminal of 8 colours
  bool blink;
};

// Colour pairs a terminal needs: 129 (pairs 1-128) with 16 colours, 64
// (pairs 0-63) with 8.
inline bool sixteen_colour_terminal(int colours, int pairs) { return colours >= 16 && pairs >= 129; }

// The look of attribute a (foreground low nibble, background bits 4-6,
// blink bit 7). With 16 colours pair 1 + fg * 8 + bg. With 8 colours the
// foreground loses its bright bit to bold and the pair is fg * 8 + bg, except
// that white on black takes pair 0 (the terminal's own colours, used by the
// screens shown in white on black) and black on black takes pair 56 in its
// place, so 64 pairs are enough.
CellLook cell_look(uint8_t a, bool sixteen_colours);

}  // namespace screen_diff

// GlyphTable: the 68 stroke glyphs of the map labels, strings of the
// drawing language drawn from the current point (bottom left of the glyph)
// and ending with a move to the place of the next character.
//   1-26  letters A-Z, small (4 units high, advance 5)
//   27-28 plus and minus, small (advance 3)
//   29-38 digits 0-9, small (advance 4)
//   39-56 letters A-R, big (16 units high, advance 20)
//   57-58 plus and minus, tiny (advance 4)
//   59-68 digits 0-9, tiny (2 units high, advance 3)
#pragma once
#include <string>
#include <string_view>

class GlyphTable {
 public:
  static constexpr int kCount = 68;

  // Glyph n (1..68); empty outside.
  std::string_view glyph(int n) const;
  // Small letter A-Z, digit 0-9, "+" or "-"; empty for anything else.
  std::string_view small(char c) const;
  // Big letter A-R; empty for anything else.
  std::string_view big(char c) const;
  // Tiny digit 0-9, "+" or "-"; empty for anything else.
  std::string_view tiny(char c) const;
  // The small glyphs of a text, joined.
  std::string small_text(std::string_view text) const;
};

// The table, loaded once.
const GlyphTable& glyph_table();

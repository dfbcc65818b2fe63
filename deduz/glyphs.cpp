/*
 * Keeps the stroke strings of the map labels in one constant table and finds them by character.
 * small, big and tiny turn a character into a glyph number and pass it to glyph, the one function
 * that reads the table. A character without a glyph gives an empty string, which draws nothing and
 * leaves the pen where it was. The views point into string literals, so they stay valid for the
 * whole run.
 */
#include "deduz/glyphs.h"

namespace {
// The offsets in small, big and tiny depend on this order. Each string must end on the base line
// at the next character's place: L goes up 4 unseen, down 4, right 3, then 2 unseen, an advance of
// 5.
constexpr std::string_view kGlyphs[GlyphTable::kCount] = {
    // 1-26: small letters A-Z.
    "U4R3D2L3R3D2br2", "U4R2FGL2R2FGL2br5", "br3l3u4r3bd4br2", "U4R2FD2GL2br5", "U4R3bd2bl3r2bd2bl2r3br2",
    "U4R3bd2bl3r2bd2br3", "br3bu4l3d4r3u2l1bd2br3", "U4br3D4bu2L3bd2br5", "br1r2bl1u4bl1r2bd4br2",
    "bu1FREU3bd4br2", "U4bd2RE2bg2F2br2", "bu4D4R3br2", "U4FBRED4br2", "U4F3DU4bd4br2", "U4R3D4L3br5",
    "U4R3D2L3bd2br5", "U4R3D3GL2br2bu1Fbr2", "U4R3D2L3RF2br2", "R3U2L3U2R3bd4br2", "bu4R3bl2D4br4",
    "bu4D4R3U4bd4br2", "bu4D2F2EU3bd4br2", "bu4D4ERFU4bd4br2", "UE3bl3DF3br2", "bu4F2D2bu2EUbd4br2",
    "bu4R3DG3R3br2",
    // 27-28: small plus and minus.
    "u2d1l1r2l1d1 br3", "bu1bl1r2bd1br2",
    // 29-38: small digits 0-9.
    "r2u4l2d4 br4", "br1u4bd4br3", "bu4r2d2l2d2r2br2", "r2u4l2bd2r2bd2br2", "bu4d2r2u2d4br2", "r2u2l2u2r2bd4br2",
    "bu4br2l2d4r2u2l2bd2br4", "bu4r2d4br2", "r2u4l2d4bu2r2bd2br2", "r2u4l2d2r2bd2br2",
    // 39-56: big letters A-R.
    "U16R12D8L12R12D8 br8", "U16R8F4G4L8R8F4G4L8br20", "br12l12u16r12bd16br8", "U16R8F4D8G4L8br20",
    "U16R12bd8bl12r8bd8bl8r12br8", "U16R12bd8bl12r8bd8br12", "br12bu16l12d16r12u8l4bd8br12",
    "U16br12D16bu8L12bd8br20", "br4r8bl4u16bl4r8bd16br8", "bu4F4R4E4U12bd16br8", "U16bd8R4E8bg8F8br8",
    "bu16D16R12br8", "U16F4BR4E4D16br8", "U16F12D4U16bd16br8", "U16R12D16L12br20", "U16R12D8L12bd8br20",
    "U16R12D12G4L8br8bu4F4br8", "U16R12D8L12R4F8br8",
    // 57-58: tiny plus and minus.
    "br3 u2d1l1r2l1d1br1", "br2bu1r2bd1",
    // 59-68: tiny digits 0-9.
    "br2 r1u2l1d2r1", "br3u2bd2", "br2bu2r1d1l1d1r1", "br2r1u2l1bd1r1bd1", "br2bu2d1r1u1d2", "br2r1u1l1u1r1bd2",
    "br3bu2l1d2r1u1l1bd1br1", "br2bu2r1d2", "br2r1u2l1d2bu1r1bd1", "br2bu1u1r1d2",
};
}  // namespace

std::string_view GlyphTable::glyph(int n) const { return n >= 1 && n <= kCount ? kGlyphs[n - 1] : std::string_view(); }

// Only capitals have glyphs: 'N' gives 14, '4' gives 33, 'n' nothing.
std::string_view GlyphTable::small(char c) const {
  if (c >= 'A' && c <= 'Z') return glyph(c - 'A' + 1);
  if (c >= '0' && c <= '9') return glyph(c - '0' + 29);
  if (c == '+') return glyph(27);
  if (c == '-') return glyph(28);
  return {};
}

std::string_view GlyphTable::big(char c) const { return c >= 'A' && c <= 'R' ? glyph(c - 'A' + 39) : std::string_view(); }

std::string_view GlyphTable::tiny(char c) const {
  if (c >= '0' && c <= '9') return glyph(c - '0' + 59);
  if (c == '+') return glyph(57);
  if (c == '-') return glyph(58);
  return {};
}

// Characters without a glyph leave no gap, so "J N" draws as "JN".
std::string GlyphTable::small_text(std::string_view text) const {
  std::string s;
  for (char c : text) s += small(c);
  return s;
}

const GlyphTable& glyph_table() {
  static const GlyphTable table;
  return table;
}

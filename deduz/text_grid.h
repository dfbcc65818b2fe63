// DEROV's 30 x 80 text grid over the graphics screen: 8 x 16 glyphs of the
// CP437 characters, taken at run time from GNU Unifont's .hex file. A text
// cell is drawn opaque (glyph in its colour on black). The grid also keeps
// the character and colour of every cell, for tests and diagnostics.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"

constexpr int kTextRows = 30;
constexpr int kTextCols = 80;

class Font8x16 {
 public:
  using Glyph = std::array<uint8_t, 16>;  // one byte per pixel row, bit 7 leftmost

  // Reads the glyphs of the 256 CP437 codes from a Unifont .hex file (lines
  // "XXXX:" + 32 or 64 hex digits; double-width glyphs are narrowed). Codes
  // that the file lacks stay blank. nullptr with the reason on failure.
  static std::unique_ptr<Font8x16> load(const std::filesystem::path& hex_file, std::string* why);
  // A font of blank glyphs except solid blocks for visible characters, for
  // tests that do not look at letter shapes.
  static std::unique_ptr<Font8x16> blocks();

  const Glyph& glyph(uint8_t cp437) const { return glyphs_[cp437]; }

 private:
  std::array<Glyph, 256> glyphs_{};
};

// RIVANTO_UNIFONT when set, else the file of Debian's unifont package.
std::filesystem::path default_unifont_path();

class TextGrid {
 public:
  explicit TextGrid(const Font8x16* font) : font_(font) { clear(); }

  // Writes CP437 bytes from (row, col) (from 1) in colour, cut at column 80;
  // rows outside 1..30 are dropped.
  void write(Framebuffer& fb, int row, int col, std::string_view cp437_bytes, int colour);
  // Forgets the cells (the caller clears the pixels).
  void clear();

  uint8_t ch(int row, int col) const { return cells_[index(row, col)].ch; }
  int colour(int row, int col) const { return cells_[index(row, col)].colour; }
  // A row as UTF-8 (80 glyphs), or the cells [col, col+len) of it.
  std::string row_text(int row) const;
  std::string text(int row, int col, int len) const;
  // All 30 rows joined by '\n'.
  std::string dump() const;

 private:
  struct Cell {
    uint8_t ch = ' ';
    uint8_t colour = 7;
  };
  static size_t index(int row, int col) { return static_cast<size_t>((row - 1) * kTextCols + (col - 1)); }
  const Font8x16* font_;
  std::array<Cell, kTextRows * kTextCols> cells_{};
};

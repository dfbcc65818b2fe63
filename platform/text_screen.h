// The 80x25 text screen as PC screen memory: 4000 bytes of character and
// attribute pairs, row by row. Characters are CP437 codes; the attribute has
// the foreground 0-15 in the low nibble, the background 0-7 in bits 4-6 and
// blink in bit 7. Backends show it; tests read it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kScreenBytes = kRows * kCols * 2;

using ScreenStore = std::array<uint8_t, kScreenBytes>;

class TextScreen {
 public:
  TextScreen() { clear(0x07); }

  // Rows and columns count from 1, as every screen of the logbook does.
  // Writes outside the screen are dropped.
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    size_t i = index(row, col);
    mem_[i] = ch;
    mem_[i + 1] = attr;
  }
  // Writes CP437 bytes from (row, col) in one attribute, cut at column 80.
  void write(int row, int col, std::string_view cp437_bytes, uint8_t attr) {
    for (size_t k = 0; k < cp437_bytes.size(); ++k)
      put(row, col + static_cast<int>(k), static_cast<uint8_t>(cp437_bytes[k]), attr);
  }
  uint8_t ch(int row, int col) const { return mem_[index(row, col)]; }
  uint8_t attr(int row, int col) const { return mem_[index(row, col) + 1]; }
  void set_attr(int row, int col, uint8_t a) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    mem_[index(row, col) + 1] = a;
  }
  void clear(uint8_t attr) {
    for (size_t i = 0; i < mem_.size(); i += 2) {
      mem_[i] = ' ';
      mem_[i + 1] = attr;
    }
  }

  const ScreenStore& memory() const { return mem_; }
  void load(const ScreenStore& s) { mem_ = s; }

  // One row as UTF-8 (80 glyphs), for tests and diagnostics.
  std::string row_text(int row) const;
  // The columns [col, col+len) of a row as UTF-8.
  std::string text(int row, int col, int len) const;
  // The whole screen, 25 lines joined by '\n'.
  std::string dump() const;

 private:
  static size_t index(int row, int col) { return static_cast<size_t>(((row - 1) * kCols + (col - 1)) * 2); }
  ScreenStore mem_{};
};

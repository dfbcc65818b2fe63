/*
 * Glyphs come either from a Unifont .hex file or from solid blocks, and a grid writes characters
 * with them straight to the screen while recording each cell. A write updates the record and the
 * pixels together, whereas clearing resets only the record. The readers that return text work from
 * the recorded cells, converting CP437 to UTF-8, and take nothing from the pixels. The grid holds
 * a plain pointer to its font, so the font must outlive the writes.
 */
#include "deduz/text_grid.h"

#include <cstdlib>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "common/cp437.h"

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::unique_ptr<Font8x16> Font8x16::load(const std::filesystem::path& hex_file, std::string* why) {
  std::ifstream in(hex_file);
  if (!in) {
    if (why) *why = "manca il file dei caratteri " + hex_file.string() + " (pacchetto unifont)";
    return nullptr;
  }
  // Code point -> the CP437 codes that show it.
  std::unordered_map<char32_t, std::vector<int>> wanted;
  // Each code point keeps a list, so CP437 codes that share one all receive its glyph. Code 0 is
  // left out and stays blank.
  for (int b = 1; b < 256; ++b) wanted[cp437::to_unicode(static_cast<uint8_t>(b))].push_back(b);
  auto font = std::make_unique<Font8x16>();
  std::string line;
  int found = 0;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    // Six characters before the colon are enough for the highest Unicode code point, 10FFFF.
    if (colon == std::string::npos || colon == 0 || colon > 6) continue;
    char32_t cp = static_cast<char32_t>(std::strtoul(line.substr(0, colon).c_str(), nullptr, 16));
    auto it = wanted.find(cp);
    if (it == wanted.end()) continue;
    std::string_view hex = std::string_view(line).substr(colon + 1);
    while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.remove_suffix(1);
    // The digits are shared by 16 rows: 32 give 2 a row (8 pixels), 64 give 4 (16 pixels).
    int per_row = hex.size() == 32 ? 2 : hex.size() == 64 ? 4 : 0;
    if (per_row == 0) continue;
    Glyph g{};
    bool ok = true;
    for (int r = 0; r < 16 && ok; ++r) {
      unsigned bits = 0;
      for (int k = 0; k < per_row; ++k) {
        int d = hex_digit(hex[static_cast<size_t>(r * per_row + k)]);
        if (d < 0) ok = false;
        bits = (bits << 4) | static_cast<unsigned>(d < 0 ? 0 : d);
      }
      if (per_row == 4) {
        // 16 pixels wide: each pair of pixels becomes one.
        unsigned narrow = 0;
        // Either pixel of a pair sets the result, so one-pixel strokes survive the halving: 0x4001
        // becomes 0x81.
        for (int k = 0; k < 8; ++k)
          if (bits & (3u << (14 - 2 * k))) narrow |= 0x80u >> k;
        bits = narrow;
      }
      g[static_cast<size_t>(r)] = static_cast<uint8_t>(bits);
    }
    if (!ok) continue;
    for (int b : it->second) font->glyphs_[static_cast<size_t>(b)] = g;
    ++found;
  }
  if (found == 0) {
    if (why) *why = "il file dei caratteri " + hex_file.string() + " non contiene caratteri";
    return nullptr;
  }
  return font;
}

std::unique_ptr<Font8x16> Font8x16::blocks() {
  auto font = std::make_unique<Font8x16>();
  // Codes up to 32 stay blank, which keeps the space distinct from visible characters.
  for (int b = 33; b < 256; ++b) font->glyphs_[static_cast<size_t>(b)].fill(0xFF);
  return font;
}

std::filesystem::path default_unifont_path() {
  const char* env = std::getenv("RIVANTO_UNIFONT");
  // A variable that is set but empty counts as unset.
  if (env && *env) return env;
  return "/usr/share/unifont/unifont.hex";
}

void TextGrid::write(Framebuffer& fb, int row, int col, std::string_view bytes, int colour) {
  if (row < 1 || row > kTextRows) return;
  for (size_t k = 0; k < bytes.size(); ++k) {
    int c = col + static_cast<int>(k);
    // Characters left of the screen are skipped singly: with col -1 the text shows from its third
    // character, in column 1.
    if (c < 1) continue;
    if (c > kTextCols) break;
    auto ch = static_cast<uint8_t>(bytes[k]);
    cells_[index(row, c)] = {ch, static_cast<uint8_t>(colour & 15)};
    const Font8x16::Glyph& g = font_->glyph(ch);
    int x0 = (c - 1) * 8, y0 = (row - 1) * 16;
    // Text ignores the graphics viewport, as a PC's text output does.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) fb.set_screen_pixel(x0 + x, y0 + y, (g[static_cast<size_t>(y)] & (0x80 >> x)) ? colour : 0);
  }
}

void TextGrid::clear() { cells_.fill(Cell{}); }

std::string TextGrid::text(int row, int col, int len) const {
  std::string out;
  // Only the right end is cut; row and col index the cells directly and must lie within the grid.
  for (int c = col; c < col + len && c <= kTextCols; ++c) cp437::append_utf8(out, cp437::to_unicode(ch(row, c)));
  return out;
}

std::string TextGrid::row_text(int row) const { return text(row, 1, kTextCols); }

std::string TextGrid::dump() const {
  std::string out;
  for (int r = 1; r <= kTextRows; ++r) {
    out += row_text(r);
    if (r < kTextRows) out += '\n';
  }
  return out;
}

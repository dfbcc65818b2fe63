/*
 * Maps stored CP437 text to printable ASCII byte by byte: 32 to 126 pass unchanged, 128 and up go
 * through a table. An entry may hold two letters, so the output can outgrow the input and the
 * reserve is only a first guess.
 */
#include "exchange/ascii_text.h"

#include <array>
#include <cstdint>

namespace exchange {
namespace {

// Transliteration of CP437 bytes 128..255; empty = no ASCII form.
constexpr std::array<const char*, 128> kHigh = {
    "C",  "u",  "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",   // 80-8F
    "E",  "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "c", "L", "Y", "Pt", "f",  // 90-9F
    "a",  "i",  "o", "u", "n", "N", "a", "o", "?", "",  "",  "",  "",  "!", "<<", ">>",  // A0-AF
    "",   "",   "",  "|", "+", "+", "+", "+", "+", "+", "|", "+", "+", "+", "+", "+",   // B0-BF
    "+",  "+",  "+", "+", "-", "+", "+", "+", "+", "+", "+", "+", "+", "=", "+", "+",   // C0-CF
    "+",  "+",  "+", "+", "+", "+", "+", "+", "+", "+", "+", "",  "",  "",  "",  "",    // D0-DF
    "a",  "ss", "G", "p", "S", "s", "u", "t", "F", "Th", "O", "d", "", "f", "e", "",   // E0-EF
    "=",  "+-", ">=", "<=", "", "", "/", "~", "o", ".", ".", "", "n", "2", "", " ",    // F0-FF
};

}  // namespace

std::string ascii_from_cp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    // A plain char may be signed; without the cast, bytes from 128 up would compare as negative
    // and never reach the table.
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 32 && b <= 126) {
      out += ch;
    } else if (b >= 128) {
      const char* t = kHigh[b - 128];
      out += *t ? t : "?";
    } else {
      // A NUL inside the text keeps its place as a blank, while 127 and the other control codes
      // give '?'.
      out += b == 0 ? ' ' : '?';
    }
  }
  return out;
}

}  // namespace exchange

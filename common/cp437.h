// CP437, the character set of every text the suite stores, shows and prints.
// Source strings are UTF-8; records, screens and printer bytes are CP437.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// Unicode code point of CP437 byte b (control range as the PC glyphs: 16 is ►).
char32_t to_unicode(uint8_t b);

// CP437 byte for a code point, or 0 when CP437 has no such glyph.
uint8_t from_unicode(char32_t cp);

// UTF-8 text to CP437 bytes; characters without a CP437 glyph become '?'.
std::string from_utf8(std::string_view utf8);

// CP437 bytes to UTF-8 (every byte shown as its glyph, NUL as a blank).
std::string to_utf8(std::string_view bytes);

// Text for a plain terminal (lines printed after a program ends): UTF-8
// through the CP437 glyph mapping both ways, so a control byte (ESC, BEL,
// CR ...) becomes its PC glyph and never reaches the terminal as a control
// sequence; characters without a CP437 glyph become '?'.
inline std::string terminal_text(std::string_view utf8) { return to_utf8(from_utf8(utf8)); }

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t cp);

// Upper-cases a-z only, as the logbook's keyboard does (accented letters unchanged).
inline int upcase(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace cp437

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

// UTF-8 through the CP437 glyph mapping both ways, so a control byte (ESC,
// BEL, CR ...) becomes its PC glyph and never reaches a terminal as a
// control sequence; characters without a CP437 glyph become '?'. Messages
// kept for later output are stored in this form.
inline std::string glyph_text(std::string_view utf8) { return to_utf8(from_utf8(utf8)); }

// The character sets a terminal may use. Every other one is taken as ASCII,
// which all of them contain.
enum class Charset { kUtf8, kLatin1, kLatin9, kAscii };

// The charset of a locale's codeset name (nl_langinfo(CODESET)).
Charset charset_of(std::string_view codeset);

// The charset of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), found once per process; ASCII when that locale is not installed.
Charset environment_charset();

// Whether charset cs has the code point.
bool charset_has(Charset cs, char32_t cp);

// How a terminal of charset cs shows CP437 byte b on a screen: the glyph
// itself when cs has it; otherwise the VT100 line-drawing letter (terminfo
// acsc, curses ACS_*) of frames, table lines, blocks, arrows and signs; or,
// for the rest, a plain ASCII stand-in (accented letters lose the accent).
// Exactly one of glyph and line is set.
struct Shown {
  char32_t glyph;
  char line;
};
Shown shown_as(uint8_t b, Charset cs);

// The same for plain text, where no line-drawing set exists: the glyph, or
// its ASCII stand-in.
char32_t text_glyph(uint8_t b, Charset cs);

// Text for a plain terminal (lines printed before or after a program's
// screen, messages on standard error): glyph_text encoded in charset cs.
std::string terminal_text(std::string_view utf8, Charset cs);
inline std::string terminal_text(std::string_view utf8) { return terminal_text(utf8, environment_charset()); }

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t cp);

// Upper-cases a-z only, as the logbook's keyboard does (accented letters unchanged).
inline int upcase(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace cp437

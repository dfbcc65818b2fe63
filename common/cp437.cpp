#include "common/cp437.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <unordered_map>

namespace cp437 {
namespace {

constexpr std::array<char32_t, 256> kTable = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Built on the first call and deliberately not freed, so it stays usable while static objects are
// being destroyed at exit.
const std::unordered_map<char32_t, uint8_t>& reverse_table() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, uint8_t>();
    // Byte 0 is left out because from_unicode returns 0 for "no such glyph". Counting down lets
    // the lowest byte win if two bytes ever share a code point.
    for (int b = 255; b >= 1; --b) (*m)[kTable[b]] = static_cast<uint8_t>(b);
    // Plain ASCII control-free mapping wins over the PC glyphs.
    for (int b = 32; b < 127; ++b) (*m)[static_cast<char32_t>(b)] = static_cast<uint8_t>(b);
    return m;
  }();
  return *map;
}

// Stand-ins of the glyphs outside ASCII: the VT100 line-drawing letter (0
// when the set has none) and the ASCII character of plain text. Double lines
// become single ones, since that set has only those; half blocks and shades
// become the checkerboard, so the logo's shading stays apart from its full
// blocks.
struct StandIn {
  uint8_t byte;
  char line;
  char plain;
};
// Each row names its own byte, so the order of rows does not matter. Together they cover 0x01 to
// 0x1F and 0x7F to 0xFF; the bytes between stand for themselves.
constexpr StandIn kStandIns[] = {
    {0x01, 0, 'o'}, {0x02, 0, 'o'}, {0x03, 0, '*'}, {0x04, '`', '*'},
    {0x05, 0, '*'}, {0x06, 0, '*'}, {0x07, '~', '*'}, {0x08, 0, '*'},
    {0x09, 0, 'o'}, {0x0A, 0, 'o'}, {0x0B, 0, '*'}, {0x0C, 0, '*'},
    {0x0D, 0, '*'}, {0x0E, 0, '*'}, {0x0F, 0, '*'}, {0x10, '+', '>'},
    {0x11, ',', '<'}, {0x12, 0, '|'}, {0x13, 0, '!'}, {0x14, 0, 'P'},
    {0x15, 0, 'S'}, {0x16, 0, '-'}, {0x17, 0, '|'}, {0x18, '-', '^'},
    {0x19, '.', 'v'}, {0x1A, '+', '>'}, {0x1B, ',', '<'}, {0x1C, 0, 'L'},
    {0x1D, 0, '-'}, {0x1E, '-', '^'}, {0x1F, '.', 'v'}, {0x7F, 0, '^'},
    {0x80, 0, 'C'}, {0x81, 0, 'u'}, {0x82, 0, 'e'}, {0x83, 0, 'a'},
    {0x84, 0, 'a'}, {0x85, 0, 'a'}, {0x86, 0, 'a'}, {0x87, 0, 'c'},
    {0x88, 0, 'e'}, {0x89, 0, 'e'}, {0x8A, 0, 'e'}, {0x8B, 0, 'i'},
    {0x8C, 0, 'i'}, {0x8D, 0, 'i'}, {0x8E, 0, 'A'}, {0x8F, 0, 'A'},
    {0x90, 0, 'E'}, {0x91, 0, 'a'}, {0x92, 0, 'A'}, {0x93, 0, 'o'},
    {0x94, 0, 'o'}, {0x95, 0, 'o'}, {0x96, 0, 'u'}, {0x97, 0, 'u'},
    {0x98, 0, 'y'}, {0x99, 0, 'O'}, {0x9A, 0, 'U'}, {0x9B, 0, 'c'},
    {0x9C, '}', 'L'}, {0x9D, 0, 'Y'}, {0x9E, 0, 'P'}, {0x9F, 0, 'f'},
    {0xA0, 0, 'a'}, {0xA1, 0, 'i'}, {0xA2, 0, 'o'}, {0xA3, 0, 'u'},
    {0xA4, 0, 'n'}, {0xA5, 0, 'N'}, {0xA6, 0, 'a'}, {0xA7, 0, 'o'},
    {0xA8, 0, '?'}, {0xA9, 0, '-'}, {0xAA, 0, '-'}, {0xAB, 0, '?'},
    {0xAC, 0, '?'}, {0xAD, 0, '!'}, {0xAE, 0, '<'}, {0xAF, 0, '>'},
    {0xB0, 'a', '#'}, {0xB1, 'a', '#'}, {0xB2, 'a', '#'}, {0xB3, 'x', '|'},
    {0xB4, 'u', '+'}, {0xB5, 'u', '+'}, {0xB6, 'u', '+'}, {0xB7, 'k', '+'},
    {0xB8, 'k', '+'}, {0xB9, 'u', '+'}, {0xBA, 'x', '|'}, {0xBB, 'k', '+'},
    {0xBC, 'j', '+'}, {0xBD, 'j', '+'}, {0xBE, 'j', '+'}, {0xBF, 'k', '+'},
    {0xC0, 'm', '+'}, {0xC1, 'v', '+'}, {0xC2, 'w', '+'}, {0xC3, 't', '+'},
    {0xC4, 'q', '-'}, {0xC5, 'n', '+'}, {0xC6, 't', '+'}, {0xC7, 't', '+'},
    {0xC8, 'm', '+'}, {0xC9, 'l', '+'}, {0xCA, 'v', '+'}, {0xCB, 'w', '+'},
    {0xCC, 't', '+'}, {0xCD, 'q', '='}, {0xCE, 'n', '+'}, {0xCF, 'v', '+'},
    {0xD0, 'v', '+'}, {0xD1, 'w', '+'}, {0xD2, 'w', '+'}, {0xD3, 'm', '+'},
    {0xD4, 'm', '+'}, {0xD5, 'l', '+'}, {0xD6, 'l', '+'}, {0xD7, 'n', '+'},
    {0xD8, 'n', '+'}, {0xD9, 'j', '+'}, {0xDA, 'l', '+'}, {0xDB, '0', '#'},
    {0xDC, 'a', '#'}, {0xDD, 'a', '#'}, {0xDE, 'a', '#'}, {0xDF, 'a', '#'},
    {0xE0, 0, 'a'}, {0xE1, 0, 'B'}, {0xE2, 0, 'G'}, {0xE3, '{', 'p'},
    {0xE4, 0, 'S'}, {0xE5, 0, 's'}, {0xE6, 0, 'u'}, {0xE7, 0, 't'},
    {0xE8, 0, 'F'}, {0xE9, 0, 'O'}, {0xEA, 0, 'O'}, {0xEB, 0, 'd'},
    {0xEC, 0, '8'}, {0xED, 0, 'f'}, {0xEE, 0, 'e'}, {0xEF, 0, 'n'},
    {0xF0, 0, '='}, {0xF1, 'g', '+'}, {0xF2, 'z', '>'}, {0xF3, 'y', '<'},
    {0xF4, 0, '('}, {0xF5, 0, ')'}, {0xF6, 0, '/'}, {0xF7, 0, '~'},
    {0xF8, 'f', 'o'}, {0xF9, '~', '.'}, {0xFA, '~', '.'}, {0xFB, 0, 'v'},
    {0xFC, 0, 'n'}, {0xFD, 0, '2'}, {0xFE, '0', '#'}, {0xFF, 0, ' '},
};

// Evaluated at compile time. Every byte first stands for itself, then the rows above replace the
// non-ASCII and control ones, so the two loops must keep this order. Byte 0 has no row and is made
// a blank last, as in to_utf8.
constexpr std::array<StandIn, 256> stand_in_table() {
  std::array<StandIn, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = {static_cast<uint8_t>(b), 0, static_cast<char>(b)};
  for (const StandIn& s : kStandIns) t[s.byte] = s;
  t[0] = {0, 0, ' '};
  return t;
}
constexpr std::array<StandIn, 256> kStandIn = stand_in_table();

}  // namespace

char32_t to_unicode(uint8_t b) { return kTable[b]; }

// Codes below 128 pass unchanged, control codes included: ESC becomes byte 27, which to_utf8 later
// shows as the arrow U+2190. A NUL gives 0, just like a missing glyph, so callers cannot tell the
// two apart.
uint8_t from_unicode(char32_t cp) {
  if (cp < 128) return static_cast<uint8_t>(cp);
  const auto& m = reverse_table();
  auto it = m.find(cp);
  return it == m.end() ? 0 : it->second;
}

// The lead byte tells the length and each further byte carries six bits: U+2500 becomes E2 94 80.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Each pass takes at least one byte and adds exactly one, so the result is never longer than the
// input. For é, C3 A9, the lead leaves 3, then (3 << 6) | 0x29 gives 0xE9, which is CP437 byte
// 0x82.
std::string from_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else if ((c >> 3) == 30) { cp = c & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    // Checked before the continuation bytes are read, to stay inside the view. A sequence cut off
    // by the end gives a single '?' for all that remains.
    if (i + len > s.size()) { out += '?'; break; }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Skips only the lead byte, so the byte that broke the sequence is read afresh: C3 followed by
    // 'A' gives "?A".
    if (!ok) { out += '?'; ++i; continue; }
    i += len;
    uint8_t b = from_unicode(cp);
    out += b ? static_cast<char>(b) : '?';
  }
  return out;
}

std::string to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) append_utf8(out, b == 0 ? U' ' : kTable[b]);
  return out;
}

Charset charset_of(std::string_view codeset) {
  // glibc names them "UTF-8", "ISO-8859-1", "ISO-8859-15"; other libraries
  // write them in lower case or without dashes.
  std::string n;
  // Both "iso_8859-1" and "ISO-8859-1" become "ISO88591". The whole name is compared, so
  // "ISO-8859-15" is not taken for Latin-1, and an unknown or empty name ends as ASCII.
  for (char c : codeset)
    if (c != '-' && c != '_') n += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (n == "UTF8") return Charset::kUtf8;
  if (n == "ISO88591" || n == "LATIN1") return Charset::kLatin1;
  if (n == "ISO885915" || n == "LATIN9") return Charset::kLatin9;
  return Charset::kAscii;
}

Charset environment_charset() {
  // The program's own character type is set to the environment's for the
  // question and put back. (newlocale would do without that, but glibc loses
  // a copy of LOCPATH in it.)
  static const Charset cs = [] {
    const char* now = setlocale(LC_CTYPE, nullptr);
    // Copied because the next setlocale call may overwrite the string that now points to.
    const std::string saved = now ? now : "C";
    Charset found = Charset::kAscii;
    // The codeset must be read before the old locale is restored, since nl_langinfo answers for
    // the current one. If setlocale fails it changes nothing and found stays ASCII.
    if (setlocale(LC_CTYPE, "")) found = charset_of(nl_langinfo(CODESET));
    setlocale(LC_CTYPE, saved.c_str());
    return found;
  }();
  return cs;
}

bool charset_has(Charset cs, char32_t cp) {
  switch (cs) {
    case Charset::kUtf8:
      return true;
    case Charset::kLatin1:
      // 0x80 to 0x9F are control codes in ISO-8859-1, not signs, so they are left out.
      return cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF);
    case Charset::kLatin9:
      // ISO-8859-15 replaces eight Latin-1 signs (among them the halves and
      // quarters) with the euro sign and letters.
      if (cp == 0xA4 || cp == 0xA6 || cp == 0xA8 || cp == 0xB4 || cp == 0xB8 || cp == 0xBC || cp == 0xBD ||
          cp == 0xBE)
        return false;
      return cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || cp == 0x20AC;
    case Charset::kAscii:
      break;
  }
  return cp < 0x80;
}

Shown shown_as(uint8_t b, Charset cs) {
  const char32_t cp = b == 0 ? U' ' : kTable[b];
  if (cp >= 0x20 && cp != 0x7F && charset_has(cs, cp)) return {cp, 0};
  const StandIn& s = kStandIn[b];
  if (s.line) return {0, s.line};
  return {static_cast<char32_t>(s.plain), 0};
}

// Differs from shown_as only in passing over the line letter: in ASCII, byte 0xCD gives '=' here
// and 'q' there.
char32_t text_glyph(uint8_t b, Charset cs) {
  const char32_t cp = b == 0 ? U' ' : kTable[b];
  if (cp >= 0x20 && cp != 0x7F && charset_has(cs, cp)) return cp;
  return static_cast<char32_t>(kStandIn[b].plain);
}

// Outside UTF-8 each character becomes one byte: é is E9 in Latin-1 and 'e' in ASCII. An ESC in
// the text turns into byte 27, whose arrow neither set has, and so comes out as '<'.
std::string terminal_text(std::string_view utf8, Charset cs) {
  if (cs == Charset::kUtf8) return glyph_text(utf8);
  std::string out;
  for (unsigned char b : from_utf8(utf8)) {
    const char32_t cp = text_glyph(b, cs);
    // Latin-1 and Latin-9 write their code points below 256 as one byte.
    out += static_cast<char>(cp == 0x20AC ? 0xA4 : cp);
  }
  return out;
}

}  // namespace cp437

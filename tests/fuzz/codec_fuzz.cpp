// The fixed records and the character set, decode(encode(x)) = x: every
// record type keeps its bytes through from_bytes and to_bytes, CP437 bytes
// survive the trip through UTF-8, and terminal text never holds a control
// byte.
#include <cstring>

#include "common/cp437.h"
#include "common/prefix_table.h"
#include "common/qso_record.h"
#include "fuzz/fuzz_support.h"

namespace {
template <class Record, size_t N>
void round_trip(const uint8_t* data, size_t size) {
  if (size < N) return;
  const auto b = Record::from_bytes(data).to_bytes();
  FUZZ_CHECK(std::memcmp(b.data(), data, N) == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  round_trip<QsoRecord, kQsoRecordSize>(data, size);
  round_trip<PrefixEntry, PrefixEntry::kSize>(data, size);
  round_trip<CountryEntry, CountryEntry::kSize>(data, size);

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // CP437 -> UTF-8 -> CP437 gives the bytes back (NUL shows as a blank).
  std::string expected(bytes);
  for (char& c : expected)
    if (c == '\0') c = ' ';
  FUZZ_CHECK(cp437::from_utf8(cp437::to_utf8(bytes)) == expected);
  // Any bytes as UTF-8 text for the terminal: no control byte gets through.
  const std::string shown = cp437::glyph_text(bytes);
  for (unsigned char c : shown) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  FUZZ_CHECK(cp437::glyph_text(shown) == shown);
  // The same text for a terminal of another charset: no control byte either
  // (C0, DEL, or the C1 range that 8-bit terminals obey).
  for (cp437::Charset cs : {cp437::Charset::kLatin1, cp437::Charset::kLatin9, cp437::Charset::kAscii})
    for (unsigned char c : cp437::terminal_text(bytes, cs)) FUZZ_CHECK(c >= 0x20 && (c < 0x7F || c >= 0xA0));
  return 0;
}

// Plain ASCII for the outside formats (ADIF, EDI, Cabrillo): stored CP437 text
// transliterated letter by letter, so the byte count is the length written.
#pragma once
#include <string>
#include <string_view>

namespace exchange {

// CP437 bytes to printable ASCII: accented letters lose their accent
// (è -> e, Ä -> A, ß -> ss), other bytes outside 32..126 become '?'.
std::string ascii_from_cp437(std::string_view cp437);

}  // namespace exchange

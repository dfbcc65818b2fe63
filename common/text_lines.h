// Reading text files of lines (LF or CR LF) held in memory.
#pragma once
#include <string_view>

namespace text_lines {

// Takes the first line off text and returns it without its LF and a CR
// before it; the last line may lack its LF.
inline std::string_view next_line(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace text_lines

// Builds rivanto.hlp, the logbook's help file, from its UTF-8 source.
//
// rivanto.hlp is a file of fixed 80-byte CP437 lines with no line ends. A
// topic is named by the number n (from 0) of its first line, so it starts at
// byte 80 x n, and runs until a line whose first byte is 250 ("·"). The help
// viewer shows the first 76 characters of a line full screen and the first
// 68 in its window.
//
// Source format (UTF-8, one text line per source line):
//   @topic N full|window [title]   starts topic N; the title is only a note
//                                  for the reader of the source
//   @# text                        comment, ignored
//   @@text                         a text line that begins with "@"
//   anything else                  a text line of the current topic
// Blank lines at the end of a topic are dropped, so topics can be separated
// by blank lines; trailing blanks of every line are dropped. Blank lines are
// the only thing allowed before the first topic.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace helpfile {

inline constexpr std::size_t kLineBytes = 80;
inline constexpr std::size_t kFullWidth = 76;    // characters shown full screen
inline constexpr std::size_t kWindowWidth = 68;  // characters shown in the window
inline constexpr unsigned char kEndMark = 250;   // "·", first byte of a closing line

// The whole help file for `source`. Each topic is placed at its line and
// followed by its closing line; the lines between topics are blank. Returns
// nullopt with a message naming the source line in *error when a line is
// wider than its topic's mode allows, a text line starts with "·", a
// character has no CP437 glyph or is a control character, a directive is
// malformed, a topic number repeats, or a topic (with its closing line)
// would reach the start line of the next topic.
std::optional<std::string> build_help(std::string_view source, std::string* error);

// Reads `source`, builds the file and writes it to `out` through a temporary
// file renamed over it. On any failure returns false with *error set and
// leaves an existing `out` untouched.
bool build_help_file(const std::filesystem::path& source, const std::filesystem::path& out,
                     std::string* error);

}  // namespace helpfile

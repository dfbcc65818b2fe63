// rivanto.hlp, the help file: lines of 80 CP437 bytes, each topic starting
// at a fixed line number and closed by a line beginning with byte 250.
// Lines are read when shown, so the file's size costs nothing; a help file
// that is missing, not a regular file or unreadable reads as an empty one.
#pragma once
#include <filesystem>
#include <string>

class HelpFile {
 public:
  static constexpr int kLineSize = 80;

  explicit HelpFile(std::filesystem::path path);

  // Lines in the file (a partial last line counts, blank-padded).
  long line_count() const { return line_count_; }
  // Line n from 0, always 80 bytes: blanks outside the file or when the
  // read fails.
  std::string line(long n) const;

 private:
  std::filesystem::path path_;
  long line_count_ = 0;
};

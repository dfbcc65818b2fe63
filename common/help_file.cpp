#include "common/help_file.h"

#include <limits>

#include "common/station_files.h"

HelpFile::HelpFile(std::filesystem::path path) : path_(std::move(path)) {
  // file_length is set for regular files only: a directory in the help
  // file's place is no help file.
  const auto length = file_length(path_);
  if (!length) return;
  const uint64_t lines = (*length + kLineSize - 1) / kLineSize;
  line_count_ = static_cast<long>(std::min<uint64_t>(lines, std::numeric_limits<long>::max() / kLineSize));
}

std::string HelpFile::line(long n) const {
  std::string l;
  if (n >= 0 && n < line_count_) {
    ReadResult r = read_at(path_, static_cast<uint64_t>(n) * kLineSize, kLineSize);
    if (!r.error) l = std::move(r.bytes);
  }
  l.resize(kLineSize, ' ');
  return l;
}

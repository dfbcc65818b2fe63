/*
 * Turns a call list file into upper-case calls and reports how the reading went. read_scp_file
 * checks the length, reads the bytes and hands them to parse_scp, which works line by line and
 * drops what does not fit instead of failing. The state starts as kMissing, so the early returns
 * for an absent file leave it alone.
 */
#include "common/scp_file.h"

#include <algorithm>

#include "common/qso_record.h"
#include "common/station_files.h"

namespace {

constexpr size_t kCallLength = std::tuple_size_v<decltype(QsoRecord::callsign)>;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool call_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'; }

// "VER20230502": the release stamp, not a call.
bool version_stamp(std::string_view s) {
  // Eleven characters are the three of VER plus eight digits, and shorter or longer lines fail at
  // once.
  if (s.size() != 11 || s.substr(0, 3) != "VER") return false;
  for (char c : s.substr(3))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::vector<std::string> parse_scp(std::string_view bytes) {
  std::vector<std::string> calls;
  // Room for one call a line, within reason whatever the bytes are.
  calls.reserve(std::min<size_t>(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1, 200000));
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    // Stepping past the newline happens before any continue below, so a skipped line cannot stall
    // the loop.
    pos = end + 1;
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    if (line.size() < 2 || line.size() > kCallLength || line[0] == '#' || version_stamp(line)) continue;
    std::string call(line);
    bool ok = true;
    for (char& c : call) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      ok = ok && call_char(c);
    }
    if (ok) calls.push_back(std::move(call));
  }
  return calls;
}

ScpFile read_scp_file(const std::filesystem::path& path) {
  ScpFile f;
  auto length = file_length(path);
  if (!length) return f;  // kMissing
  // The limit is tested on the length alone, before any of the file is loaded into memory.
  if (*length > kMaxScpBytes) {
    f.state = ScpFile::State::kTooLarge;
    return f;
  }
  ReadResult r = read_file(path);
  if (r.missing) return f;
  if (r.error) {
    f.state = ScpFile::State::kUnreadable;
    f.error = *r.error;
    return f;
  }
  f.state = ScpFile::State::kLoaded;
  f.calls = parse_scp(r.bytes);
  return f;
}

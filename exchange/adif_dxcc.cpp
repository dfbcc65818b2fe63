// dxcc.dat: one text line per country of paesi.dat, "COUNTRY_NO DXCC NAME".
#include <charconv>

#include "common/text_lines.h"
#include "exchange/adif.h"

namespace exchange {

// The vector is indexed by country number, so slot 0 stays empty. Numbers outside 1 to
// kMaxCountries are dropped, and of two entries for one country the later wins.
DxccMap::DxccMap(const std::vector<DxccEntry>& entries) {
  for (const DxccEntry& e : entries) {
    if (e.country_no < 1 || e.country_no > kMaxCountries) continue;
    // Grows only as far as needed: country 5 in an empty map makes six slots, 0 to 5.
    if (by_country_.size() <= static_cast<size_t>(e.country_no)) by_country_.resize(static_cast<size_t>(e.country_no) + 1);
    by_country_[static_cast<size_t>(e.country_no)] = e;
  }
}

// The pointer leads into the map's own storage, so it must not outlive the map.
const DxccEntry* DxccMap::find(int country_no) const {
  if (country_no < 1 || static_cast<size_t>(country_no) >= by_country_.size()) return nullptr;
  const auto& e = by_country_[static_cast<size_t>(country_no)];
  return e ? &*e : nullptr;
}

// Walking the slots gives ascending country numbers, whatever order the entries came in.
std::vector<DxccEntry> DxccMap::entries() const {
  std::vector<DxccEntry> out;
  for (const auto& e : by_country_)
    if (e) out.push_back(*e);
  return out;
}

std::string dxcc_file_text(const std::vector<DxccEntry>& entries) {
  std::string out;
  for (const DxccEntry& e : entries) {
    std::string name = e.name;
    // A line break inside a name would split its entry in two when read back.
    for (char& c : name)
      if (c < 32 || c > 126) c = ' ';
    out += std::to_string(e.country_no) + " " + std::to_string(e.dxcc) + " " + name + "\n";
  }
  return out;
}

DxccMap read_dxcc_file(const std::filesystem::path& path, std::vector<std::string>* warnings, IoError* error) {
  ReadResult r = read_file(path);
  if (r.error && error) *error = r.error;
  // A missing file leaves *error untouched.
  if (r.missing || r.error) return {};
  std::vector<DxccEntry> entries;
  std::string_view text = r.bytes;
  int line_no = 0;
  while (!text.empty()) {
    const std::string_view line = text_lines::next_line(text);
    // Blank lines count too, so warnings give the line's true position in the file.
    ++line_no;
    if (line.empty()) continue;
    DxccEntry e;
    const char* p = line.data();
    const char* stop = line.data() + line.size();
    auto [p1, ec1] = std::from_chars(p, stop, e.country_no);
    bool ok = ec1 == std::errc() && p1 < stop && *p1 == ' ';
    if (ok) {
      // For "7 50 ABC", p1 stops at the first blank, p2 at the second, and the name is "ABC"; "7
      // 50" alone is accepted with an empty name.
      auto [p2, ec2] = std::from_chars(p1 + 1, stop, e.dxcc);
      ok = ec2 == std::errc() && (p2 == stop || *p2 == ' ');
      if (ok && p2 < stop) e.name.assign(p2 + 1, stop);
    }
    if (!ok || e.country_no < 1 || e.country_no > kMaxCountries || e.dxcc < 0) {
      if (warnings) warnings->push_back(path.filename().string() + " line " + std::to_string(line_no) + " left out");
      continue;
    }
    entries.push_back(e);
  }
  return DxccMap(entries);
}

IoError write_dxcc_file(const std::filesystem::path& path, const std::vector<DxccEntry>& entries) {
  return write_file_atomic(path, dxcc_file_text(entries));
}

}  // namespace exchange

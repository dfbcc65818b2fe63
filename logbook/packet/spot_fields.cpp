#include "logbook/packet/spot_fields.h"

#include "common/fixed_text.h"

namespace {
constexpr int kCallOffset = 26, kCallWidth = 12;
constexpr int kFreqOffset = 15, kFreqWidth = 9;

// Longest field taken from a spot line's words: more than any real
// frequency or callsign, little enough for its place on the spot screen.
constexpr size_t kFreqWordMax = 12, kCallWordMax = 16;

std::string field(std::string_view line, size_t from, size_t width) {
  if (from >= line.size()) return {};
  return fixed::trim(line.substr(from, width));
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// A word of the line runs across an edge of the columns [from, from+width).
bool cut(std::string_view line, size_t from, size_t width) {
  auto inked = [&](size_t i) { return i < line.size() && !blank(line[i]); };
  return (from > 0 && inked(from - 1) && inked(from)) || (inked(from + width - 1) && inked(from + width));
}

std::string_view next_word(std::string_view& rest) {
  size_t b = 0;
  while (b < rest.size() && blank(rest[b])) ++b;
  size_t e = b;
  while (e < rest.size() && !blank(rest[e])) ++e;
  std::string_view w = rest.substr(b, e - b);
  rest.remove_prefix(e);
  return w;
}
}  // namespace

SpotFields spot_words(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t p = line.find("DX de ");
  if (p == std::string_view::npos) return {};
  std::string_view rest = line.substr(p + 6);
  // The spotter ends with its colon, which long calls and 10-digit
  // frequencies may join to the frequency ("DL1ABC-12:10368887.0").
  std::string_view spotter = next_word(rest);
  std::string_view freq;
  const size_t colon = spotter.find(':');
  if (colon != std::string_view::npos && colon + 1 < spotter.size())
    freq = spotter.substr(colon + 1);
  else
    freq = next_word(rest);
  std::string_view call = next_word(rest);
  SpotFields f;
  f.frequency = std::string(freq.substr(0, kFreqWordMax));
  f.callsign = std::string(call.substr(0, kCallWordMax));
  return f;
}

SpotFields parse_spot(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t p = line.find("DX de ");
  if (p == std::string_view::npos) return {};
  SpotFields f{field(line, p + kCallOffset, kCallWidth), field(line, p + kFreqOffset, kFreqWidth)};
  // Where a field does not fit its columns (a frequency of 1 GHz and more,
  // a long spotter call pushing the line right), the line's words are read.
  const bool freq_cut = cut(line, p + kFreqOffset, kFreqWidth);
  const bool call_cut = cut(line, p + kCallOffset, kCallWidth);
  if (freq_cut || call_cut) {
    SpotFields w = spot_words(line);
    if (freq_cut && !w.frequency.empty()) f.frequency = w.frequency;
    if (call_cut && !w.callsign.empty()) f.callsign = w.callsign;
  }
  return f;
}


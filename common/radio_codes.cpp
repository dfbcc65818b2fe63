#include "common/radio_codes.h"

#include <array>

namespace {

struct BandLimits {
  int64_t low_hz, high_hz;
  std::string_view code;
};
// The ADIF bands that have a band code in the log.
constexpr std::array<BandLimits, 20> kBands = {{
    {1'800'000, 2'000'000, "1.6"},
    {3'500'000, 4'000'000, "3.5"},
    {7'000'000, 7'300'000, "7"},
    {10'100'000, 10'150'000, "10"},
    {14'000'000, 14'350'000, "14"},
    {18'068'000, 18'168'000, "18"},
    {21'000'000, 21'450'000, "21"},
    {24'890'000, 24'990'000, "24"},
    {28'000'000, 29'700'000, "28"},
    {50'000'000, 54'000'000, "50"},
    {70'000'000, 71'000'000, "70"},
    {144'000'000, 148'000'000, "144"},
    {222'000'000, 225'000'000, "220"},
    {420'000'000, 450'000'000, "432"},
    {1'240'000'000, 1'300'000'000, "1K3"},
    {2'300'000'000, 2'450'000'000, "2K3"},
    {5'650'000'000, 5'925'000'000, "5K7"},
    {10'000'000'000, 10'500'000'000, "10K"},
    {24'000'000'000, 24'250'000'000, "24K"},
    {47'000'000'000, 47'200'000'000, "47K"},
}};

struct ModeName {
  std::string_view hamlib, code;
};
constexpr std::array<ModeName, 11> kModes = {{
    {"USB", "SSB"},
    {"LSB", "SSB"},
    {"CW", "CW"},
    {"CWR", "CW"},
    {"FM", "FM"},
    {"AM", "AM"},
    {"RTTY", "RTY"},
    {"RTTYR", "RTY"},
    {"PKTUSB", kRadioDataMode},
    {"PKTLSB", kRadioDataMode},
    {"PKTFM", kRadioDataMode},
}};

}  // namespace

std::string band_code_for_hz(int64_t hz) {
  for (const auto& b : kBands)
    if (hz >= b.low_hz && hz <= b.high_hz) return std::string(b.code);
  return {};
}

std::string mode_code_for_radio(std::string_view hamlib_mode) {
  for (const auto& m : kModes)
    if (m.hamlib == hamlib_mode) return std::string(m.code);
  return {};
}

int64_t khz_text_to_hz(std::string_view t) {
  int64_t whole = 0, frac = 0;
  int frac_digits = 0;
  bool point = false, digits = false;
  for (char c : t) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return 0;
    digits = true;
    if (!point) {
      if (whole > 1'000'000'000) return 0;  // beyond any band
      whole = whole * 10 + (c - '0');
    } else if (frac_digits < 3) {
      frac = frac * 10 + (c - '0');
      ++frac_digits;
    }
  }
  if (!digits) return 0;
  while (frac_digits < 3) {
    frac *= 10;
    ++frac_digits;
  }
  return whole * 1000 + frac;
}

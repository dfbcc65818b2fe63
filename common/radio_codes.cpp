/*
 * Converts radio and DX cluster readings to the log's codes and to Hz by table scans and digit
 * parsing; unmatched input yields nullptr, an empty string or 0.
 */
#include "common/radio_codes.h"

#include <array>

namespace {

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

const AdifBand* adif_band_for_hz(int64_t hz) {
  for (const AdifBand& b : kAdifBands)
    if (hz >= b.low_hz && hz <= b.high_hz) return &b;
  return nullptr;
}

std::string band_code_for_hz(int64_t hz) {
  const AdifBand* b = adif_band_for_hz(hz);
  if (!b) return {};
  // Empty for a band without a log code, such as 60m, so the result is then the same as for no
  // band.
  std::string_view code = b->code;
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return std::string(code);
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
      // Tested before multiplying, so whole never exceeds 10,000,000,009 and the final scaling by
      // 1000 fits int64_t.
      if (whole > 1'000'000'000) return 0;  // beyond any band
      whole = whole * 10 + (c - '0');
    } else if (frac_digits < 3) {
      frac = frac * 10 + (c - '0');
      ++frac_digits;
    }
  }
  if (!digits) return 0;
  // Brings a short fraction to thousandths: "14025.5" leaves frac at 5, which becomes 500 and
  // gives 14025500.
  while (frac_digits < 3) {
    frac *= 10;
    ++frac_digits;
  }
  return whole * 1000 + frac;
}

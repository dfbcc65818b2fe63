// Bands, modes and dates between this log's codes and ADIF's enumerations.
#include <array>
#include <cmath>
#include <cstdint>

#include "common/fixed_text.h"
#include "common/radio_codes.h"
#include "exchange/adif.h"
#include "exchange/digits.h"

namespace exchange {
namespace {

// Trailing blanks and NULs off, without a copy.
constexpr std::string_view rtrim_view(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// A code of at most three characters as one number, so that two codes are
// the same (trailing blanks and NULs aside) when their numbers are: the
// bytes left by rtrim_view, blank-padded. 0 for text longer than a code.
constexpr uint32_t code_number(std::string_view code) {
  const std::string_view c = rtrim_view(code);
  if (c.size() > 3) return 0;
  uint32_t v = 0;
  for (size_t i = 0; i < 3; ++i) v = v << 8 | static_cast<unsigned char>(i < c.size() ? c[i] : ' ');
  return v;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// upper(fixed::trim(s)) in room[16] when it fits, else in *long_text.
std::string_view upper_view(std::string_view s, char (&room)[16], std::string& long_text) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  s = rtrim_view(s);
  if (s.size() > sizeof room) {
    long_text = upper(s);
    return long_text;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    room[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  return {room, s.size()};
}

// The ADIF band enumeration, shared with the radio.
constexpr const auto& kBands = kAdifBands;

struct ModeRow {
  std::string_view code, mode, submode;
};
// What each code leaves as. DIG, any digital mode without a code of its
// own, leaves as MFSK, the family most of them belong to.
constexpr std::array<ModeRow, kModeCodeCount> kModes = {{
    {"SSB", "SSB", ""},  {"CW ", "CW", ""},    {"AM ", "AM", ""},       {"FM ", "FM", ""},
    {"RTY", "RTTY", ""}, {"AMT", "TOR", "AMTORFEC"}, {"STV", "SSTV", ""}, {"PKT", "PKT", ""},
    {"FT8", "FT8", ""},  {"FT4", "MFSK", "FT4"}, {"PSK", "PSK", ""},     {"JT6", "JT65", ""},
    {"JT9", "JT9", ""},  {"MSK", "MSK144", ""},  {"DIG", "MFSK", ""},
}};

// ADIF modes (3.1.4, with the import-only ones) that are digital modes with
// no code of their own here: they come in as DIG.
constexpr std::string_view kOtherDigital[] = {
    "ARDOP", "CHIP", "CHIP64", "CHIP128", "CLO", "CONTESTI", "DIGITALVOICE", "C4FM", "DSTAR", "DOMINO",
    "DOMINOF", "DYNAMIC", "FSK31", "FSK441", "GTOR", "HELL", "HELL80", "FMHELL", "HFSK", "ISCAT", "JT4",
    "JT4A", "JT4B", "JT4C", "JT4D", "JT4E", "JT4F", "JT4G", "JT44", "JT6M", "MFSK", "MFSK8", "MFSK16",
    "MT63", "OLIVIA", "OPERA", "PAC", "PAC2", "PAC3", "PAX", "PAX2", "Q15", "QRA64", "ROS", "T10",
    "THOR", "THRB", "THRBX", "TOR", "V4", "VOI", "WINMOR", "WSPR", "FSK", "MTONE"};

}  // namespace

std::string_view adif_band_name(std::string_view band_code) {
  static constexpr std::array<uint32_t, kBands.size()> kNumbers = [] {
    std::array<uint32_t, kBands.size()> n{};
    for (size_t i = 0; i < kBands.size(); ++i) n[i] = kBands[i].code.empty() ? 0 : code_number(kBands[i].code);
    return n;
  }();
  if (rtrim_view(band_code).empty()) return {};
  const uint32_t c = code_number(band_code);
  if (c == 0) return {};
  for (size_t i = 0; i < kBands.size(); ++i)
    if (kNumbers[i] == c) return kBands[i].adif;
  return {};
}

std::string adif_band(std::string_view band_code) { return std::string(adif_band_name(band_code)); }

std::string band_code_of_adif(std::string_view adif_band) {
  std::string_view b = rtrim_view(adif_band);
  while (!b.empty() && b.front() == ' ') b.remove_prefix(1);
  for (const AdifBand& row : kBands)
    if (equal_nocase(row.adif, b)) return std::string(row.code);
  return {};
}

std::string band_code_of_freq(double mhz, std::string* adif_band) {
  if (adif_band) adif_band->clear();
  // To the nearest Hz, the unit of the band limits; past the last band (or NaN) is no band.
  if (!(mhz >= 0 && mhz <= 1e7)) return {};
  const AdifBand* row = adif_band_for_hz(std::llround(mhz * 1e6));
  if (!row) return {};
  if (adif_band) *adif_band = std::string(row->adif);
  return std::string(row->code);
}

AdifModeName adif_mode_name(std::string_view mode_code) {
  // The report length of each row, from the rule of QSO entry.
  static const std::array<size_t, kModeCodeCount> kReportLength = [] {
    std::array<size_t, kModeCodeCount> n{};
    for (size_t i = 0; i < kModes.size(); ++i) n[i] = default_report(kModes[i].code).size();
    return n;
  }();
  static constexpr std::array<uint32_t, kModeCodeCount> kNumbers = [] {
    std::array<uint32_t, kModeCodeCount> n{};
    for (size_t i = 0; i < kModes.size(); ++i) n[i] = code_number(kModes[i].code);
    return n;
  }();
  const uint32_t c = code_number(mode_code);
  if (c == 0) return {};
  for (size_t i = 0; i < kModes.size(); ++i)
    if (kNumbers[i] == c) return {kModes[i].mode, kModes[i].submode, kReportLength[i]};
  return {};
}

AdifMode adif_mode(std::string_view mode_code) {
  const AdifModeName m = adif_mode_name(mode_code);
  return {std::string(m.mode), std::string(m.submode)};
}

std::string mode_code_of_adif(std::string_view mode_in, std::string_view submode_in) {
  // Trimmed and upper case, on the stack when short (as they all are).
  char mode_room[16], sub_room[16];
  std::string mode_long, sub_long;
  const std::string_view mode = upper_view(mode_in, mode_room, mode_long);
  const std::string_view sub = upper_view(submode_in, sub_room, sub_long);
  auto starts = [](std::string_view s, std::string_view p) { return s.starts_with(p); };
  if (mode == "SSB" || mode == "USB" || mode == "LSB") return "SSB";
  if (mode == "CW" || mode == "PCW") return "CW ";
  if (mode == "AM") return "AM ";
  if (mode == "FM") return "FM ";
  if (mode == "RTTY" || mode == "ASCI" || mode == "RTTYM") return "RTY";
  if (mode == "AMTORFEC" || mode == "AMTOR" || (mode == "TOR" && (sub == "AMTORFEC" || sub == "AMTOR"))) return "AMT";
  if (mode == "SSTV") return "STV";
  if (mode == "PKT") return "PKT";
  if (mode == "FT8") return "FT8";
  if (mode == "FT4" || (mode == "MFSK" && sub == "FT4")) return "FT4";
  if (starts(mode, "PSK") || starts(mode, "QPSK") || mode == "8PSK") return "PSK";
  if (starts(mode, "JT65")) return "JT6";
  if (mode == "JT9") return "JT9";
  if (mode == "MSK144") return "MSK";
  // Submodes sometimes written as modes by digital-mode software.
  if (mode == "JS8" || mode == "FST4" || mode == "FST4W" || mode == "Q65") return "DIG";
  for (std::string_view m : kOtherDigital)
    if (mode == m) return "DIG";
  return {};
}

bool adif_date_time_into(std::string_view dd_mm_yy, std::string_view hhmm, char* date, char* time) {
  if (dd_mm_yy.size() < 8 || hhmm.size() < 4) return false;
  const std::string_view d = dd_mm_yy.substr(0, 2), m = dd_mm_yy.substr(3, 2), y = dd_mm_yy.substr(6, 2);
  const std::string_view hh = hhmm.substr(0, 2), mm = hhmm.substr(2, 2);
  if (!all_digits(d) || !all_digits(m) || !all_digits(y) || !all_digits(hh) || !all_digits(mm)) return false;
  int day = digit_value(d), month = digit_value(m), year = four_digit_year(digit_value(y));
  const int hour = digit_value(hh), minute = digit_value(mm);
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  if (minute > 59 || hour > 24 || (hour == 24 && minute > 0)) return false;
  int h = hour;
  if (hour == 24) {  // 2400 is midnight at the end of the day: 0000 of the next
    h = 0;
    if (++day > days_in_month(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  date[0] = static_cast<char>('0' + year / 1000);
  date[1] = static_cast<char>('0' + year / 100 % 10);
  date[2] = static_cast<char>('0' + year / 10 % 10);
  date[3] = static_cast<char>('0' + year % 10);
  date[4] = static_cast<char>('0' + month / 10);
  date[5] = static_cast<char>('0' + month % 10);
  date[6] = static_cast<char>('0' + day / 10);
  date[7] = static_cast<char>('0' + day % 10);
  time[0] = static_cast<char>('0' + h / 10);
  time[1] = static_cast<char>('0' + h % 10);
  time[2] = static_cast<char>('0' + minute / 10);
  time[3] = static_cast<char>('0' + minute % 10);
  return true;
}

AdifDateTime adif_date_time(std::string_view dd_mm_yy, std::string_view hhmm) {
  char date[8], time[4];
  if (!adif_date_time_into(dd_mm_yy, hhmm, date, time)) return {};
  return {std::string(date, 8), std::string(time, 4)};
}

}  // namespace exchange

#include "common/qso_record.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "common/fixed_text.h"

namespace {

// Field offsets of the 64-byte record.
enum : int {
  kDate = 0, kTime = 8, kBand = 12, kMode = 15, kCall = 18, kRstSent = 28, kRstRcvd = 34,
  kLocator = 40, kNotes = 46, kQslSent = 58, kQslRcvd = 59, kCountry = 60, kSlot = 62,
};

constexpr std::array<std::string_view, 20> kBandCodes = {
    "1.6", "3.5", "7  ", "10 ", "14 ", "18 ", "21 ", "24 ", "28 ", "50 ",
    "70 ", "144", "220", "432", "1K3", "2K3", "5K7", "10K", "24K", "47K"};

// The eight codes of the record format, then the digital modes that came
// later (FT8 ... DIG), which count in the RTTY column of the slots.
constexpr std::array<std::string_view, kModeCodeCount> kModeCodes = {
    "SSB", "CW ", "AM ", "FM ", "RTY", "AMT", "STV", "PKT", "FT8", "FT4", "PSK", "JT6", "JT9", "MSK", "DIG"};
constexpr size_t kFirstDigitalCode = 8;

// Band codes whose long form differs from the code; "78K" is known only to
// the band question of searches and contests.
struct LongForm {
  std::string_view code, long_form;
};
constexpr std::array<LongForm, 7> kBandLong = {{{"1K3", "1296"}, {"2K3", "2304"}, {"5K7", "5760"},
                                                {"10K", "10000"}, {"24K", "24000"}, {"47K", "47000"},
                                                {"78K", "78000"}}};
constexpr std::array<LongForm, 7> kModeLong = {{{"RTY", "RTTY"},
                                                {"AMT", "AMTOR"},
                                                {"PKT", "PACKET"},
                                                {"STV", "SSTV"},
                                                {"JT6", "JT65"},
                                                {"MSK", "MSK144"},
                                                {"DIG", "DIGIT."}}};

constexpr std::array<std::string_view, 13> kSlotBands = {"1.6", "3.5", "7",  "10",  "14",  "18", "21",
                                                         "24",  "28",  "50", "144", "432", "1K3"};
constexpr std::array<std::string_view, 3> kSlotModes = {"SSB", "CW", "RTY"};

// Two decimal digits as the old BASIC VAL read them: leading blanks skipped,
// reading stops at the first non-digit.
int two_digits(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  int v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

}  // namespace

QsoRecord::Bytes QsoRecord::to_bytes() const {
  Bytes b{};
  uint8_t* p = b.data();
  fixed::put_field(p + kDate, qso_date);
  fixed::put_field(p + kTime, utc_time);
  fixed::put_field(p + kBand, band_code);
  fixed::put_field(p + kMode, mode_code);
  fixed::put_field(p + kCall, callsign);
  fixed::put_field(p + kRstSent, rst_sent);
  fixed::put_field(p + kRstRcvd, rst_rcvd);
  fixed::put_field(p + kLocator, locator);
  fixed::put_field(p + kNotes, notes);
  p[kQslSent] = static_cast<uint8_t>(qsl_sent);
  p[kQslRcvd] = static_cast<uint8_t>(qsl_rcvd);
  fixed::put_i16(p + kCountry, country_no);
  fixed::put_i16(p + kSlot, slot_no);
  return b;
}

// The struct lays its fields out as the record does (texts of bytes, the
// two integers at 60 and 62): on a little-endian machine a record is read
// with one copy, which every scan does for every QSO.
constexpr bool kRecordImage = std::endian::native == std::endian::little && sizeof(QsoRecord) == kQsoRecordSize &&
                              offsetof(QsoRecord, utc_time) == kTime && offsetof(QsoRecord, band_code) == kBand &&
                              offsetof(QsoRecord, mode_code) == kMode && offsetof(QsoRecord, callsign) == kCall &&
                              offsetof(QsoRecord, rst_sent) == kRstSent && offsetof(QsoRecord, rst_rcvd) == kRstRcvd &&
                              offsetof(QsoRecord, locator) == kLocator && offsetof(QsoRecord, notes) == kNotes &&
                              offsetof(QsoRecord, qsl_sent) == kQslSent && offsetof(QsoRecord, qsl_rcvd) == kQslRcvd &&
                              offsetof(QsoRecord, country_no) == kCountry && offsetof(QsoRecord, slot_no) == kSlot;

QsoRecord QsoRecord::from_bytes(const uint8_t* p) {
  QsoRecord r;
  if constexpr (kRecordImage) {
    std::memcpy(static_cast<void*>(&r), p, kQsoRecordSize);
    return r;
  }
  fixed::get_field(r.qso_date, p + kDate);
  fixed::get_field(r.utc_time, p + kTime);
  fixed::get_field(r.band_code, p + kBand);
  fixed::get_field(r.mode_code, p + kMode);
  fixed::get_field(r.callsign, p + kCall);
  fixed::get_field(r.rst_sent, p + kRstSent);
  fixed::get_field(r.rst_rcvd, p + kRstRcvd);
  fixed::get_field(r.locator, p + kLocator);
  fixed::get_field(r.notes, p + kNotes);
  r.qsl_sent = static_cast<char>(p[kQslSent]);
  r.qsl_rcvd = static_cast<char>(p[kQslRcvd]);
  r.country_no = fixed::get_i16(p + kCountry);
  r.slot_no = fixed::get_i16(p + kSlot);
  return r;
}

const std::array<std::string_view, 20>& band_codes() { return kBandCodes; }
const std::array<std::string_view, kModeCodeCount>& mode_codes() { return kModeCodes; }

bool is_digital_code(std::string_view code) {
  // Without its trailing blanks, and with no copy: the award scans ask for
  // every QSO of another mode.
  code = fixed::trimmed(code);
  for (size_t i = kFirstDigitalCode; i < kModeCodes.size(); ++i) {
    std::string_view known = kModeCodes[i];
    while (!known.empty() && known.back() == ' ') known.remove_suffix(1);
    if (known == code) return true;
  }
  return false;
}

bool is_entry_band(std::string_view code) {
  const std::string c = fixed::rtrim(code);
  for (auto b : kBandCodes)
    if (fixed::rtrim(b) == c) return true;
  return false;
}

bool is_mode_code(std::string_view code) {
  const std::string c = fixed::rtrim(code);
  for (auto m : kModeCodes)
    if (fixed::rtrim(m) == c) return true;
  return false;
}

std::string band_long(std::string_view band_code) {
  const std::string c = fixed::rtrim(band_code);
  for (const auto& l : kBandLong)
    if (l.code == c) return fixed::pad(l.long_form, 5);
  return fixed::pad(c, 5);
}

std::string mode_long(std::string_view mode_code) {
  const std::string c = fixed::rtrim(mode_code);
  for (const auto& l : kModeLong)
    if (l.code == c) return fixed::pad(l.long_form, 6);
  return fixed::pad(c, 6);
}

BandModeLong expand_band_mode(std::string_view band_code, std::string_view mode_code) {
  return {band_long(band_code), mode_long(mode_code)};
}

std::string default_report(std::string_view mode_code) {
  const std::string mode = fixed::rtrim(mode_code);
  return mode == "CW" || mode == "RTY" || is_digital_code(mode) ? "599" : "59";
}

int slot_for(std::string_view band_code, std::string_view mode_code) {
  // Trimmed in place, no copies: every import and .dx build asks per QSO.
  const std::string_view band = fixed::trimmed(band_code);
  const std::string_view mode = is_digital_code(mode_code) ? std::string_view("RTY") : fixed::trimmed(mode_code);
  for (size_t b = 0; b < kSlotBands.size(); ++b) {
    if (kSlotBands[b] != band) continue;
    for (size_t m = 0; m < kSlotModes.size(); ++m)
      if (kSlotModes[m] == mode) return static_cast<int>(b * 3 + m + 1);
    return 0;
  }
  return 0;
}

void slot_for_band_mode(QsoRecord& rec) {
  rec.slot_no = static_cast<int16_t>(
      slot_for(std::string_view(rec.band_code.data(), 3), std::string_view(rec.mode_code.data(), 3)));
}

std::string slot_name(int slot) {
  if (slot < 1 || slot > kSlotCount) return {};
  return std::string(kSlotBands[(slot - 1) / 3]) + std::string(kSlotModes[(slot - 1) % 3]);
}

const std::array<std::string_view, 13>& slot_bands() { return kSlotBands; }

char qso_status(const QsoRecord& rec) {
  if (rec.qsl_rcvd == 'R') return 'R';
  if (rec.qsl_sent == 'I' || rec.qsl_sent == 'S') return 'I';
  if (rec.qsl_sent == '-') return '-';
  return 0;
}

bool qso_counts(const QsoRecord& rec) {
  // Numbers beyond the .dx table (only in a damaged record) never count:
  // they would address a byte outside the file.
  if (rec.country_no < 1 || rec.country_no > kMaxCountries) return false;
  if (rec.slot_no < 1 || rec.slot_no > kSlotCount) return false;
  return !is_no_report(rec.rst_sent) && !is_no_report(rec.rst_rcvd);
}

int status_rank(char cell) {
  switch (cell) {
    case '-': return 1;
    case 'I': return 2;
    case 'R': return 3;
    default: return 0;
  }
}

char merge_status(char cell, char status) {
  return status_rank(status) > status_rank(cell) ? status : cell;
}

int four_digit_year(int yy) { return yy < 50 ? 2000 + yy : 1900 + yy; }

int32_t date_to_yymmdd(std::string_view dd_mm_yy) {
  auto part = [&](size_t at) { return at < dd_mm_yy.size() ? two_digits(dd_mm_yy.substr(at, 2)) : 0; };
  return part(6) * 10000 + part(3) * 100 + part(0);
}

// The 64-byte QSO record of the log file, the band and mode codes and the
// 39 band/mode slots of the .dx status file.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/fixed_text.h"

constexpr int kQsoRecordSize = 64;
constexpr int kMaxQsos = 30000;
constexpr int kSlotCount = 39;
constexpr int kMaxCountries = 400;
constexpr int kDxFileSize = kMaxCountries * kSlotCount;  // 15600 cells

// One QSO as stored: CP437 text fields, blank-padded, no terminators.
// A freshly cleared record holds NUL bytes everywhere (no callsign typed yet).
struct QsoRecord {
  std::array<char, 8> qso_date{};   // DD.MM.YY ("*" marks a record to delete)
  std::array<char, 4> utc_time{};   // HHMM, "0001".."2400"
  std::array<char, 3> band_code{};
  std::array<char, 3> mode_code{};
  std::array<char, 10> callsign{};
  std::array<char, 6> rst_sent{};   // "------" when none
  std::array<char, 6> rst_rcvd{};
  std::array<char, 6> locator{};    // 6 chars, or 4 + two blanks, or "------"
  std::array<char, 12> notes{};     // "------------" when none
  char qsl_sent = 0;                // "-", "I" or "S"
  char qsl_rcvd = 0;                // "-" or "R"
  int16_t country_no = 0;           // 1..400; 0 maritime mobile; -1 unknown
  int16_t slot_no = 0;              // 1..39, 0 when the band/mode has no slot

  using Bytes = std::array<uint8_t, kQsoRecordSize>;
  Bytes to_bytes() const;
  static QsoRecord from_bytes(const uint8_t* p);
  bool operator==(const QsoRecord&) const = default;
};

// --- Band and mode codes -------------------------------------------------

// "───" (three CP437 horizontal lines): no band chosen, every band.
inline constexpr std::string_view kNoBand = "\xC4\xC4\xC4";

// The 20 band codes accepted by entry and correction, as stored (3 chars).
const std::array<std::string_view, 20>& band_codes();
// True for one of the 20 entry band codes (given blank-padded or trimmed).
bool is_entry_band(std::string_view code);
// The mode codes as stored: the eight of the record format (SSB CW AM FM
// RTY AMT STV PKT), then the digital modes FT8 FT4 PSK JT6 (JT65) JT9
// MSK (MSK144) and DIG (any other digital mode).
constexpr size_t kModeCodeCount = 15;
const std::array<std::string_view, kModeCodeCount>& mode_codes();
bool is_mode_code(std::string_view code);
// True for the digital codes FT8 ... DIG (not RTY): they take signal-to-noise
// reports such as "-12" and count in the RTTY column of the slots.
bool is_digital_code(std::string_view code);

// Long forms: band 5 characters, mode 6 characters, blank-padded; an unknown
// code is passed through unchanged, padded to the width.
std::string band_long(std::string_view band_code);
std::string mode_long(std::string_view mode_code);
struct BandModeLong {
  std::string band_long;
  std::string mode_long;
};
BandModeLong expand_band_mode(std::string_view band_code, std::string_view mode_code);

// The report QSO entry proposes for a mode: "599" for CW, RTY and the
// digital codes, else "59".
std::string default_report(std::string_view mode_code);

// --- Band/mode slots -----------------------------------------------------

// Slot 1..39 of a band and mode code (trailing blanks ignored), 0 when none.
// The digital codes take the slot of RTY on their band.
int slot_for(std::string_view band_code, std::string_view mode_code);
// Sets rec.slot_no from its band and mode.
void slot_for_band_mode(QsoRecord& rec);
// Slot name such as "144SSB"; slot must be 1..39.
std::string slot_name(int slot);
// The 13 slot bands, in slot order ("1.6" ... "1K3").
const std::array<std::string_view, 13>& slot_bands();

// --- .dx status --------------------------------------------------------------

// Status a QSO brings to its cell: 'R', 'I', '-' or 0 (none).
char qso_status(const QsoRecord& rec);
// True when the QSO counts for the .dx file (country and slot >= 1, both
// reports present).
// "No report": a report field of nothing but dashes and blanks (or NULs),
// such as the "------" written for an empty report. "-12" is a report.
// (Inline: every scan asks it twice a record.)
inline bool is_no_report(std::string_view field) {
  for (char c : field)
    if (c != '-' && c != ' ' && c != '\0') return false;
  return true;
}
template <size_t N>
bool is_no_report(const std::array<char, N>& field) {
  return is_no_report(std::string_view(field.data(), N));
}
// A beacon: a callsign ending in "/B" (trailing blanks and NULs ignored).
// The scans and tables leave beacons out. (Inline: asked for every QSO.)
inline bool is_beacon(std::string_view call) { return fixed::trimmed(call).ends_with("/B"); }
template <size_t N>
bool is_beacon(const std::array<char, N>& call) {
  return is_beacon(std::string_view(call.data(), N));
}
bool qso_counts(const QsoRecord& rec);
// Rank in the merge order NUL < '-' < 'I' < 'R' (anything else ranks as NUL).
int status_rank(char cell);
// The higher of cell and status.
char merge_status(char cell, char status);
// Byte offset of the cell of country c (1..400) and slot s (1..39).
inline long dx_cell_offset(int country, int slot) { return (country - 1) * 39L + slot - 1; }

// The one century window of the stored two-digit years: 00-49 are
// 2000-2049, 50-99 are 1950-1999.
int four_digit_year(int yy);
// DD.MM.YY to the number YYMMDD used by the prefix table's dated entries.
int32_t date_to_yymmdd(std::string_view dd_mm_yy);

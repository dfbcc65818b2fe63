// The zone table zone.dat beside prefissi.dat: the CQ zone and the ITU zone
// of every prefix entry and exact callsign, and of every country, built
// from cty.dat by rivtables. 16-byte records:
//   0  10  text        prefix or exact callsign, blank-padded (blank: a country record)
//  10   2  country_no  signed 16-bit, the country the zones were built for
//  12   1  cq_zone     1..40
//  13   1  itu_zone    1..90
//  14   1  kind        'P' prefix, 'X' exact callsign, 'C' country (its main zones)
//  15   1  blank
// The zone of a QSO is that of the entry find_country matched for its
// callsign and date; a station without zone.dat knows no zone.
//
// Entry points: read_zone_file / write_zone_file, load_zone_table,
// ZoneTable (lookup by text and by country), ZoneIndex (zones of a QSO).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/prefix_table.h"
#include "common/station_files.h"

inline constexpr const char* kZoneFileName = "zone.dat";
inline constexpr int kCqZones = 40;
inline constexpr int kItuZones = 90;

// A pair of zones; 0 = not known.
struct Zones {
  int cq = 0;
  int itu = 0;
  bool known() const { return cq > 0 && itu > 0; }
  bool operator==(const Zones&) const = default;
};

enum class ZoneKind : char { kPrefix = 'P', kExactCall = 'X', kCountry = 'C' };

struct ZoneEntry {
  static constexpr int kSize = 16;
  std::array<char, 10> text{};
  int16_t country_no = 0;
  uint8_t cq_zone = 0;
  uint8_t itu_zone = 0;
  char kind = 'P';

  using Bytes = std::array<uint8_t, kSize>;
  Bytes to_bytes() const;
  static ZoneEntry from_bytes(const uint8_t* p);
  Zones zones() const { return {cq_zone, itu_zone}; }
  bool operator==(const ZoneEntry&) const = default;
};

ZoneEntry make_zone_entry(ZoneKind kind, std::string_view text, int country, Zones zones);

// Whole-file reader and writer (records in file order). A missing file is
// an empty list; a read error goes to error; a truncated last record is
// ignored with a warning. The writer replaces the file atomically.
std::vector<ZoneEntry> read_zone_file(const std::filesystem::path& path, std::vector<std::string>* warnings = nullptr,
                                      IoError* error = nullptr);
IoError write_zone_file(const std::filesystem::path& path, const std::vector<ZoneEntry>& entries);

class ZoneTable {
 public:
  // Records of zone.dat in file order. Records with a zone out of range, an
  // unknown kind or (for 'P' and 'X') no text are left out and counted in
  // one warning; the first record of a text (of a country) is the one used.
  void assign(const std::vector<ZoneEntry>& records, std::vector<std::string>* warnings = nullptr);
  bool empty() const { return entries_.empty() && by_country_.empty(); }
  // The first 'P' or 'X' record of a text (trailing blanks removed), or
  // nullptr. A walk over the records: for the few texts the builder asks
  // about; scans go through ZoneIndex.
  const ZoneEntry* find_text(std::string_view text) const;
  // The main zones of a country ({} when the table has none).
  Zones country(int c) const;
  // The texts of the 'X' records.
  std::vector<std::string> exact_calls() const;
  const std::vector<ZoneEntry>& entries() const { return entries_; }

 private:
  std::vector<ZoneEntry> entries_;  // the valid 'P' and 'X' records
  std::vector<Zones> by_country_;
};

struct ZoneTableLoad {
  ZoneTable table;
  bool present = false;               // zone.dat exists
  std::vector<std::string> warnings;
  IoError error;
};
// zone.dat of a station directory (found in capitals too).
ZoneTableLoad load_zone_table(const std::filesystem::path& dir);

// Marks in the prefix table the exact callsigns that zone.dat of dir names
// (PrefixTable::mark_exact_call); returns the warnings of a damaged file.
// Without zone.dat nothing is marked.
std::vector<std::string> mark_exact_calls(PrefixTable& prefixes, const std::filesystem::path& dir);

// The zones of the QSOs of a log against one PrefixTable, each slot of the
// table bound once to its zone record, so a scan costs one find_country per
// QSO. The table must outlive the index and stay unchanged.
class ZoneIndex {
 public:
  ZoneIndex(const PrefixTable& prefixes, const ZoneTable& zones);
  // False without a zone table: no QSO has a zone.
  bool available() const { return available_; }
  // The zones of a QSO whose stored country is country_no: none for
  // maritime mobile (0) and unknown prefixes (below 0); those of the entry
  // find_country matches for callsign and date when it gives that country
  // and the zone record of its text was built for it; otherwise the main
  // zones of country_no (a country picked by hand, a dated entry in its old
  // country, a prefix added in the table editor).
  Zones of(std::string_view callsign, std::string_view date, int country_no) const;

 private:
  struct SlotZones {
    int16_t country = 0;
    uint8_t cq = 0, itu = 0;
  };
  const PrefixTable& prefixes_;
  std::vector<SlotZones> slots_;
  std::vector<Zones> countries_;
  bool available_ = false;
};

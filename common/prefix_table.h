// The prefix and country tables: prefissi.dat (18-byte PrefixEntry records)
// and paesi.dat (29-byte CountryEntry records), their in-memory forms and the
// callsign-to-country lookup shared by the logbook and the converter.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"
#include "common/station_files.h"

inline constexpr const char* kPrefixFileName = "prefissi.dat";
inline constexpr const char* kCountryFileName = "paesi.dat";

struct PrefixEntry {
  static constexpr int kSize = 18;
  std::array<char, 10> prefix{};  // blank-padded; "----------" when deleted
  int16_t country_no = 0;
  int16_t old_country_no = 0;     // country before a change; 0 = none
  int32_t old_until_date = 0;     // YYMMDD, last day of old_country_no; 0 = none

  using Bytes = std::array<uint8_t, kSize>;
  Bytes to_bytes() const;
  static PrefixEntry from_bytes(const uint8_t* p);
  bool deleted() const;
  bool operator==(const PrefixEntry&) const = default;
};

struct CountryEntry {
  static constexpr int kSize = 29;
  std::array<char, 4> primary_prefix{};
  int16_t country_number = 0;     // 1..number of records, at most 400
  std::array<char, 20> country_name{};
  std::array<char, 2> continent{};
  char status = ' ';              // 'V' valid; anything else deleted

  using Bytes = std::array<uint8_t, kSize>;
  Bytes to_bytes() const;
  static CountryEntry from_bytes(const uint8_t* p);
  bool valid() const { return status == 'V'; }
  bool operator==(const CountryEntry&) const = default;
};

// (code of the first character - 32) squared plus the codes of the others,
// trailing blanks removed; 0 for an empty text.
int prefix_hash(std::string_view prefix);

// The hashed prefix table: slots 0..4000 addressed by hash, then an overflow
// area filled in order from slot 4001 and chained from the home slot. The
// overflow area grows as needed instead of stopping at 2000 entries, and a
// hash beyond the home area (only texts of 9 or more characters, or with
// codes above "Z") is folded into it; neither changes any lookup result.
class PrefixTable {
 public:
  static constexpr int kHomeSlots = 4001;
  static constexpr int kNominalSlots = 6001;

  struct Slot {
    PrefixEntry entry;
    int32_t next = 0;  // following slot of the chain, 0 = end
    bool used = false;
  };

  PrefixTable();
  void clear();
  // Stores an entry as the loader does: in its home slot, or at the end of
  // the home slot's chain. Entries with the same text are all kept; the one
  // added first is the one found.
  void add(const PrefixEntry& entry);
  // The first entry added whose text (trailing blanks removed) is prefix.
  const PrefixEntry* find(std::string_view prefix) const;
  // Its slot number, -1 when there is none.
  int find_slot(std::string_view prefix) const;
  // Marks every entry with this text as an exact callsign: find_country
  // takes it for that callsign and its portable forms ("/" after it) only.
  void mark_exact_call(std::string_view text);
  bool exact_call(int slot) const { return probes_[static_cast<size_t>(slot)].exact != 0; }
  // The length of the longest text stored that begins with the first two
  // characters of call (1 for a call of one character): no longer leading
  // part of call can be found, so the lookup starts there.
  size_t longest_text_for(std::string_view call) const {
    if (call.size() < 2) return call.size();
    return longest_[pair_index(call[0], call[1])];
  }

  int size() const { return count_; }
  // Overflow slots taken (more than 2000 once the area has grown).
  int overflow_used() const { return next_free_ - kHomeSlots; }
  const std::vector<Slot>& slots() const { return slots_; }
  // Home slot of a text.
  static int home_slot(std::string_view prefix);

 private:
  // What find compares, slot by slot beside slots_: the text (trailing
  // blanks and NULs removed) zero-padded to 10 bytes as two words, its
  // length (kUnused for an empty slot) and the chain link. Sixteen bytes a
  // slot, so a chain is walked without touching the entries.
  struct Probe {
    uint64_t head = 0;  // bytes 0-7
    uint16_t tail = 0;  // bytes 8-9
    uint8_t length = kUnused;
    uint8_t exact = 0;  // an exact callsign (in the padding byte)
    int32_t next = 0;
  };
  static constexpr uint8_t kUnused = 0xFF;
  void set_slot(int s, const PrefixEntry& entry);
  static size_t pair_index(char a, char b) {
    return static_cast<size_t>(static_cast<unsigned char>(a)) << 8 | static_cast<unsigned char>(b);
  }

  std::vector<Slot> slots_;
  std::vector<Probe> probes_;
  std::vector<uint8_t> longest_;  // by the first two characters, see longest_text_for
  // Every text's first slot in an open-addressed table with a mixing hash,
  // so find_slot costs one or two probes instead of a walk along a chain
  // (the chains of prefix_hash grow long in a table of thousands of
  // prefixes). The chains stay as the loader builds them; the slot found
  // is the same.
  std::vector<int32_t> index_;    // slot numbers, -1 empty
  std::vector<int32_t> order_;    // used slots in the order added, for rehashing
  void index_slot(int s);
  static size_t mix(uint64_t head, uint16_t tail, uint8_t length) {
    uint64_t x = head * 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(tail) << 8 | length) * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<size_t>(x ^ (x >> 31));
  }
  int next_free_ = kHomeSlots;
  int count_ = 0;
};

// The country table, indexed by country number 0..number of records.
class CountryTable {
 public:
  CountryTable() = default;
  // Records in file order; entries are placed at their country_number (a
  // later record with the same number wins, with a warning). Numbers outside
  // 1..records or above 400 are left out and named in the returned message
  // (empty when all fit).
  std::string assign(std::vector<CountryEntry> records, std::vector<std::string>* warnings = nullptr);

  int record_count() const { return static_cast<int>(records_.size()); }
  // The entry of country c, or nullptr when no record carries that number.
  const CountryEntry* find(int c) const;
  // Field texts of country c with trailing blanks removed ("" when none).
  std::string primary_prefix(int c) const;
  std::string name(int c) const;
  std::string continent(int c) const;
  char status(int c) const;
  // The records in file order (order of primary prefix), for the picker.
  const std::vector<CountryEntry>& records() const { return records_; }

 private:
  std::vector<CountryEntry> records_;
  std::vector<int> index_;  // country number -> position in records_, -1 none
};

// Maritime mobile: a callsign ending in "/MM", or beginning with "MM" not
// followed by a digit. MM0..MM9 are Scottish calls, looked up like any other.
// The one test of every screen, scan and converter.
inline bool is_maritime_mobile(std::string_view call) {
  // Trimmed in place: find_country asks for every lookup.
  while (!call.empty() && call.front() == ' ') call.remove_prefix(1);
  call = fixed::trimmed(call);
  if (call.size() >= 3 && call.substr(call.size() - 3) == "/MM") return true;
  return call.size() >= 2 && call[0] == 'M' && call[1] == 'M' && (call.size() == 2 || call[2] < '0' || call[2] > '9');
}

// Country of a callsign on a date DD.MM.YY: unchanged_value for an empty
// callsign; 0 for a maritime mobile one (is_maritime_mobile); the longest leading part found in
// the table, with the entry's old country while the date is not after its
// old_until_date; -1 when nothing matches. Two-digit years are compared
// within one window (00-49 are 2000-2049, 50-99 are 1950-1999), so a change
// dated in the 1990s does not apply to QSOs of the 2000s.
// An exact callsign entry (PrefixTable::mark_exact_call) matches only the
// whole callsign or a leading part followed by "/".
int find_country(const PrefixTable& table, std::string_view callsign, std::string_view dd_mm_yy,
                 int unchanged_value);

// find_country with the slot of the entry it matched (-1 for an empty,
// maritime mobile or unknown callsign), for what is kept per entry beside
// the table (the zones).
struct CountryMatch {
  int country = -1;
  int slot = -1;
};
CountryMatch match_country(const PrefixTable& table, std::string_view callsign, std::string_view dd_mm_yy,
                           int unchanged_value);

struct PrefixTablesLoad {
  PrefixTable prefixes;
  CountryTable countries;
  std::vector<std::string> warnings;  // missing files, truncated last records
  std::string error;                  // bad country numbers: the tables are not to be trusted
  bool ok() const { return error.empty(); }
};

// Loads prefissi.dat and paesi.dat from dir. A missing file gives an empty
// table (and a warning); no file is created. A truncated last record is
// ignored with a warning. The exact callsigns named in the zone table
// zone.dat, when there is one, are marked in the prefix table.
PrefixTablesLoad load_prefix_tables(const std::filesystem::path& dir);

// A table file of fixed-length records (Entry::kSize bytes, Entry::from_bytes
// and to_bytes), whole: records in file order. A missing file is an empty
// list (with warn_missing, and a warning); a read error goes to error; a
// truncated last record is ignored with a warning. The writer replaces the
// file atomically.
template <class Entry>
std::vector<Entry> read_record_file(const std::filesystem::path& path, std::vector<std::string>* warnings,
                                    IoError* error, bool warn_missing) {
  std::vector<Entry> out;
  ReadResult r = read_file(path);
  if (r.missing) {
    if (warnings && warn_missing) warnings->push_back(path.filename().string() + " non trovato: tabella vuota");
    return out;
  }
  if (r.error) {
    if (error) *error = r.error;
    return out;
  }
  const size_t count = r.bytes.size() / Entry::kSize;
  if (const size_t rest = r.bytes.size() % Entry::kSize; rest != 0 && warnings)
    warnings->push_back(path.filename().string() + ": ultimo record incompleto (" + std::to_string(rest) +
                        " byte) ignorato");
  out.reserve(count);
  const auto* p = reinterpret_cast<const uint8_t*>(r.bytes.data());
  for (size_t i = 0; i < count; ++i) out.push_back(Entry::from_bytes(p + i * Entry::kSize));
  return out;
}

template <class Entry>
IoError write_record_file(const std::filesystem::path& path, const std::vector<Entry>& entries) {
  std::string bytes;
  bytes.reserve(entries.size() * Entry::kSize);
  for (const auto& e : entries) {
    const auto b = e.to_bytes();
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return write_file_atomic(path, bytes);
}

// Whole-file readers and writers of the two tables (records in file order).
// Readers report a missing file as an empty list; a read error goes to
// error. Writers replace the file atomically.
std::vector<PrefixEntry> read_prefix_file(const std::filesystem::path& path, std::vector<std::string>* warnings = nullptr,
                                          IoError* error = nullptr);
std::vector<CountryEntry> read_country_file(const std::filesystem::path& path, std::vector<std::string>* warnings = nullptr,
                                            IoError* error = nullptr);
IoError write_prefix_file(const std::filesystem::path& path, const std::vector<PrefixEntry>& entries);
IoError write_country_file(const std::filesystem::path& path, const std::vector<CountryEntry>& entries);

// The region tables of the regional awards: province.dat (Italian provinces),
// contee.dat (British counties) and stati.dat (US states). Fixed-length
// records, no header, blank-padded CP437 fields; record number = region
// number from 1.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/station_files.h"

enum class RegionKind { Province, County, State };

// Record layout of one kind of table.
struct RegionLayout {
  const char* file_name;
  int record_size;
  int code_width;
  int name_width;
  int region_width;  // 0 when the table has no region name
  int prefix_width;  // 0 when the table has no call area
};
// province.dat 32 = 2 + 13 + 14 + 3; contee.dat 25 = 3 + 22; stati.dat 22 = 2 + 20.
const RegionLayout& region_layout(RegionKind kind);

// One record; every field holds exactly its width of bytes, as stored.
struct Region {
  std::string code;
  std::string name;
  std::string region;  // empty for counties and states
  std::string prefix;  // empty for counties and states
  bool operator==(const Region&) const = default;
};

class RegionTable {
 public:
  RegionTable() = default;
  explicit RegionTable(RegionKind kind) : kind_(kind) {}

  RegionKind kind() const { return kind_; }
  const RegionLayout& layout() const { return region_layout(kind_); }
  int size() const { return static_cast<int>(regions_.size()); }
  // Region n, 1..size().
  const Region& at(int n) const { return regions_.at(n - 1); }
  const std::vector<Region>& regions() const { return regions_; }
  // Number of the first region whose code equals code (compared over the
  // code width, blank-padded), 0 when none.
  int find_code(std::string_view code) const;

  // Appends a region; fields are blank-padded or cut to their widths.
  void add(std::string_view code, std::string_view name, std::string_view region = {},
           std::string_view prefix = {});

  // The records of a file image (a truncated last record is ignored).
  static RegionTable parse(RegionKind kind, std::string_view bytes);
  std::string to_bytes() const;

 private:
  RegionKind kind_ = RegionKind::Province;
  std::vector<Region> regions_;
};

struct AwardTables {
  RegionTable provinces{RegionKind::Province};
  RegionTable counties{RegionKind::County};
  RegionTable states{RegionKind::State};
  std::vector<std::string> warnings;  // missing files, truncated last records, read errors
};

// Reads province.dat, contee.dat and stati.dat from dir; a missing file gives
// an empty table and a warning.
AwardTables load_award_tables(const std::filesystem::path& dir);

// Replaces dir's file of the table's kind atomically.
IoError write_region_file(const std::filesystem::path& dir, const RegionTable& table);

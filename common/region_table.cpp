/*
 * Holds the fixed-length region tables in memory and moves them between bytes and the station
 * directory. A RegionKind picks a constant layout, and that layout drives finding, adding, parsing
 * and the file name, so no method carries widths of its own. Loading collects problems as warnings
 * and carries on, while writing returns its error to the caller.
 */
#include "common/region_table.h"

#include "common/fixed_text.h"

namespace fs = std::filesystem;

namespace {

// The field widths must sum to the record size: parse steps by the size but cuts by the widths,
// and to_bytes writes the widths alone.
constexpr RegionLayout kProvince{"province.dat", 32, 2, 13, 14, 3};
constexpr RegionLayout kCounty{"contee.dat", 25, 3, 22, 0, 0};
constexpr RegionLayout kState{"stati.dat", 22, 2, 20, 0, 0};

}  // namespace

const RegionLayout& region_layout(RegionKind kind) {
  switch (kind) {
    case RegionKind::County: return kCounty;
    case RegionKind::State: return kState;
    case RegionKind::Province: break;
  }
  return kProvince;
}

int RegionTable::find_code(std::string_view code) const {
  const std::string wanted = fixed::pad(code, layout().code_width);
  for (size_t i = 0; i < regions_.size(); ++i)
    if (regions_[i].code == wanted) return static_cast<int>(i) + 1;
  return 0;
}

void RegionTable::add(std::string_view code, std::string_view name, std::string_view region,
                      std::string_view prefix) {
  const RegionLayout& l = layout();
  regions_.push_back({fixed::pad(code, l.code_width), fixed::pad(name, l.name_width),
                      fixed::pad(region, l.region_width), fixed::pad(prefix, l.prefix_width)});
}

RegionTable RegionTable::parse(RegionKind kind, std::string_view bytes) {
  RegionTable t(kind);
  const RegionLayout& l = t.layout();
  // Whole records only: 70 bytes of province.dat give 70 / 32 = 2 records, and the last 6 bytes
  // are left out.
  const size_t count = bytes.size() / l.record_size;
  t.regions_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::string_view r = bytes.substr(i * l.record_size, l.record_size);
    size_t at = 0;
    // Each call moves at forward, so the calls must follow the stored field order; a width of 0
    // gives an empty string and moves nothing.
    auto take = [&](int width) {
      std::string f(r.substr(at, width));
      at += width;
      return f;
    };
    Region region;
    region.code = take(l.code_width);
    region.name = take(l.name_width);
    region.region = take(l.region_width);
    region.prefix = take(l.prefix_width);
    t.regions_.push_back(std::move(region));
  }
  return t;
}

std::string RegionTable::to_bytes() const {
  std::string out;
  out.reserve(regions_.size() * layout().record_size);
  for (const auto& r : regions_) out += r.code + r.name + r.region + r.prefix;
  return out;
}

AwardTables load_award_tables(const fs::path& dir) {
  AwardTables tables;
  for (RegionTable* t : {&tables.provinces, &tables.counties, &tables.states}) {
    const RegionLayout& l = t->layout();
    ReadResult r = read_file(station_file(dir, l.file_name));
    if (r.missing) {
      tables.warnings.push_back(std::string(l.file_name) + " non trovato: tabella vuota");
      continue;
    }
    if (r.error) {
      tables.warnings.push_back(*r.error);
      continue;
    }
    if (const size_t rest = r.bytes.size() % l.record_size; rest != 0)
      tables.warnings.push_back(std::string(l.file_name) + ": ultimo record incompleto (" +
                                std::to_string(rest) + " byte) ignorato");
    *t = RegionTable::parse(t->kind(), r.bytes);
  }
  return tables;
}

IoError write_region_file(const fs::path& dir, const RegionTable& table) {
  // station_file returns an existing spelling such as PROVINCE.DAT, so that file is replaced
  // instead of a second one appearing beside it.
  return write_file_atomic(station_file(dir, table.layout().file_name), table.to_bytes());
}

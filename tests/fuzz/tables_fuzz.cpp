// The prefix, country and region table loaders and find_country on
// arbitrary file bytes. Input: prefissi.dat "|||" paesi.dat "|||" a region
// table (read as each of the three kinds) "|||" callsigns, one a line.
#include <cstring>

#include "common/prefix_table.h"
#include "common/region_table.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto [prefixes, rest1] = fuzz::split(in);
  const auto [countries, rest2] = fuzz::split(rest1);
  const auto [regions, calls] = fuzz::split(rest2);
  fuzz::clear_station();
  fuzz::write_file(kPrefixFileName, prefixes);
  fuzz::write_file(kCountryFileName, countries);

  PrefixTablesLoad load = load_prefix_tables(fuzz::station_dir());
  FUZZ_CHECK(load.prefixes.size() == static_cast<int>(prefixes.size() / PrefixEntry::kSize));
  FUZZ_CHECK(load.countries.record_count() == static_cast<int>(countries.size() / CountryEntry::kSize));
  // A damaged table gives one short message, however many records are bad.
  FUZZ_CHECK(load.error.size() < 400);
  // Records keep their bytes.
  const auto read = read_prefix_file(fuzz::station_dir() / kPrefixFileName);
  for (size_t i = 0; i < read.size(); ++i) {
    const auto b = read[i].to_bytes();
    FUZZ_CHECK(std::memcmp(b.data(), prefixes.data() + i * PrefixEntry::kSize, b.size()) == 0);
  }
  for (int c = -1; c <= load.countries.record_count() + 1 && c < 420; ++c) {
    (void)load.countries.name(c);
    (void)load.countries.primary_prefix(c);
  }

  size_t at = 0;
  for (int k = 0; k < 64 && at <= calls.size(); ++k) {
    size_t end = calls.find('\n', at);
    if (end == std::string_view::npos) end = calls.size();
    const std::string_view call = calls.substr(at, std::min<size_t>(end - at, 16));
    const int c = find_country(load.prefixes, call, "01.01.26", -7);
    if (call.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos) FUZZ_CHECK(c == -7);
    at = end + 1;
  }
  for (const PrefixEntry& e : read) {
    const int c = find_country(load.prefixes, std::string_view(e.prefix.data(), e.prefix.size()), "31.12.99", -7);
    (void)c;
  }

  for (RegionKind kind : {RegionKind::Province, RegionKind::County, RegionKind::State}) {
    RegionTable t = RegionTable::parse(kind, regions);
    const int k = t.layout().record_size;
    FUZZ_CHECK(t.size() == static_cast<int>(regions.size() / k));
    // Whole records come back byte for byte.
    FUZZ_CHECK(t.to_bytes() == regions.substr(0, static_cast<size_t>(t.size()) * k));
    if (t.size() > 0) FUZZ_CHECK(t.find_code(t.at(1).code) >= 1);
  }
  return 0;
}

// The zone table zone.dat on arbitrary file bytes, with the prefix table it
// binds to and the zones of callsigns. Input: zone.dat "|||" prefissi.dat
// "|||" callsigns, one a line.
#include "common/prefix_table.h"
#include "common/qso_record.h"
#include "common/zone_table.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto [zones, rest] = fuzz::split(in);
  const auto [prefixes, calls] = fuzz::split(rest);
  fuzz::clear_station();
  fuzz::write_file(kZoneFileName, zones);
  fuzz::write_file(kPrefixFileName, prefixes);

  const ZoneTableLoad z = load_zone_table(fuzz::station_dir());
  FUZZ_CHECK(z.present && !z.error);
  // Only records with zones in range are kept, and a bad file gives at most
  // two warnings (a truncated record, the records left out).
  FUZZ_CHECK(z.table.entries().size() <= zones.size() / ZoneEntry::kSize);
  FUZZ_CHECK(z.warnings.size() <= 2);
  for (size_t i = 0; i < z.table.entries().size(); ++i) {
    const ZoneEntry& e = z.table.entries()[i];
    FUZZ_CHECK(e.cq_zone >= 1 && e.cq_zone <= kCqZones && e.itu_zone >= 1 && e.itu_zone <= kItuZones);
    if (i < 16) FUZZ_CHECK(z.table.find_text(std::string_view(e.text.data(), e.text.size())) != nullptr);
  }
  for (int c = -2; c <= kMaxCountries + 2; ++c) {
    const Zones k = z.table.country(c);
    FUZZ_CHECK(k.cq >= 0 && k.cq <= kCqZones && k.itu >= 0 && k.itu <= kItuZones);
  }

  // The marks of the exact callsigns and the zones of calls never leave the ranges.
  const PrefixTablesLoad t = load_prefix_tables(fuzz::station_dir());
  const ZoneIndex index(t.prefixes, z.table);
  size_t at = 0;
  for (int k = 0; k < 64 && at <= calls.size(); ++k) {
    size_t end = calls.find('\n', at);
    if (end == std::string_view::npos) end = calls.size();
    const std::string_view call = calls.substr(at, std::min<size_t>(end - at, 16));
    const CountryMatch m = match_country(t.prefixes, call, "01.01.26", -7);
    FUZZ_CHECK(m.country == find_country(t.prefixes, call, "01.01.26", -7));
    FUZZ_CHECK(m.slot < static_cast<int>(t.prefixes.slots().size()));
    for (int country : {m.country, 1, 0, -1}) {
      const Zones zz = index.of(call, "01.01.26", country);
      FUZZ_CHECK(zz.cq >= 0 && zz.cq <= kCqZones && zz.itu >= 0 && zz.itu <= kItuZones);
      if (country <= 0) FUZZ_CHECK(!zz.known());
    }
    at = end + 1;
  }
  return 0;
}

/*
 * Turns the 16-byte records of the zone file into lookups by text, by country and by QSO. Records
 * are read whole, then ZoneTable::assign drops the invalid ones and splits the rest into a list of
 * text records and an array indexed by country number. ZoneIndex copies from that table what it
 * needs for each prefix slot and country, so later lookups are array accesses after one prefix
 * match. Both rely on assign having let in only zones of 1 or more, which leaves 0 free to mean
 * "not known".
 */
#include "common/zone_table.h"

#include "common/fixed_text.h"
#include "common/qso_record.h"

namespace fs = std::filesystem;

namespace {
bool zones_in_range(int cq, int itu) { return cq >= 1 && cq <= kCqZones && itu >= 1 && itu <= kItuZones; }
}  // namespace

ZoneEntry::Bytes ZoneEntry::to_bytes() const {
  Bytes b{};
  fixed::put_field(b.data(), text);
  fixed::put_i16(b.data() + 10, country_no);
  b[12] = cq_zone;
  b[13] = itu_zone;
  b[14] = static_cast<uint8_t>(kind);
  b[15] = ' ';
  return b;
}

// Checks nothing: odd kinds and zones come through as stored, and assign rejects them. Byte 15 is
// not read, so writing a record back always makes it blank.
ZoneEntry ZoneEntry::from_bytes(const uint8_t* p) {
  ZoneEntry e;
  fixed::get_field(e.text, p);
  e.country_no = fixed::get_i16(p + 10);
  e.cq_zone = p[12];
  e.itu_zone = p[13];
  e.kind = static_cast<char>(p[14]);
  return e;
}

ZoneEntry make_zone_entry(ZoneKind kind, std::string_view text, int country, Zones zones) {
  ZoneEntry e;
  fixed::set(e.text, kind == ZoneKind::kCountry ? std::string_view("") : text);
  e.country_no = static_cast<int16_t>(country);
  e.cq_zone = static_cast<uint8_t>(zones.cq);
  e.itu_zone = static_cast<uint8_t>(zones.itu);
  e.kind = static_cast<char>(kind);
  return e;
}

std::vector<ZoneEntry> read_zone_file(const fs::path& path, std::vector<std::string>* warnings, IoError* error) {
  return read_record_file<ZoneEntry>(path, warnings, error, false);
}

IoError write_zone_file(const fs::path& path, const std::vector<ZoneEntry>& entries) {
  return write_record_file(path, entries);
}

// Replaces the whole content, so pointers from find_text and references to entries() do not
// survive a call.
void ZoneTable::assign(const std::vector<ZoneEntry>& records, std::vector<std::string>* warnings) {
  entries_.clear();
  by_country_.clear();
  int bad = 0;
  for (const ZoneEntry& e : records) {
    const std::string_view text = fixed::trimmed(e.text);
    const bool text_kind = e.kind == static_cast<char>(ZoneKind::kPrefix) ||
                           e.kind == static_cast<char>(ZoneKind::kExactCall);
    const bool country_kind = e.kind == static_cast<char>(ZoneKind::kCountry);
    // The country number is checked for 'C' records only, because there it becomes an array index.
    if (!zones_in_range(e.cq_zone, e.itu_zone) || (!text_kind && !country_kind) || (text_kind && text.empty()) ||
        (country_kind && (e.country_no < 1 || e.country_no > kMaxCountries))) {
      ++bad;
      continue;
    }
    if (country_kind) {
      const size_t c = static_cast<size_t>(e.country_no);
      // Indexed by the number itself, with place 0 unused: country 5 in an empty table makes 6
      // places, and 1 to 4 stay unknown.
      if (c >= by_country_.size()) by_country_.resize(c + 1);
      if (!by_country_[c].known()) by_country_[c] = e.zones();
    } else {
      // Duplicates of a text stay in the list; the first wins because lookups walk from the front.
      entries_.push_back(e);
    }
  }
  if (bad > 0 && warnings)
    warnings->push_back(std::string(kZoneFileName) + ": " + std::to_string(bad) + " record non validi ignorati");
}

const ZoneEntry* ZoneTable::find_text(std::string_view text) const {
  const std::string_view wanted = fixed::trimmed(text);
  for (const ZoneEntry& e : entries_)
    if (fixed::trimmed(e.text) == wanted) return &e;
  return nullptr;
}

Zones ZoneTable::country(int c) const {
  if (c < 1 || static_cast<size_t>(c) >= by_country_.size()) return {};
  return by_country_[static_cast<size_t>(c)];
}

std::vector<std::string> ZoneTable::exact_calls() const {
  std::vector<std::string> out;
  for (const ZoneEntry& e : entries_)
    if (e.kind == static_cast<char>(ZoneKind::kExactCall)) out.push_back(fixed::text(e.text));
  return out;
}

ZoneTableLoad load_zone_table(const fs::path& dir) {
  ZoneTableLoad load;
  const fs::path path = station_file(dir, kZoneFileName);
  load.present = file_length(path).has_value();
  // The file is read before assign runs, so its warnings come ahead of the count of invalid
  // records.
  load.table.assign(read_zone_file(path, &load.warnings, &load.error), &load.warnings);
  return load;
}

std::vector<std::string> mark_exact_calls(PrefixTable& prefixes, const fs::path& dir) {
  ZoneTableLoad zones = load_zone_table(dir);
  for (const std::string& call : zones.table.exact_calls()) prefixes.mark_exact_call(call);
  return std::move(zones.warnings);
}

// The zones are copied, so only the prefix table has to outlive the index.
ZoneIndex::ZoneIndex(const PrefixTable& prefixes, const ZoneTable& zones)
    : prefixes_(prefixes), available_(!zones.empty()) {
  if (!available_) return;
  // Each record to the slot find_country matches for its text; the first
  // record of a text wins.
  slots_.resize(prefixes.slots().size());
  for (const ZoneEntry& z : zones.entries()) {
    const int s = prefixes.find_slot(fixed::trimmed(z.text));
    // A cq of 0 marks a slot still unbound.
    if (s >= 0 && slots_[static_cast<size_t>(s)].cq == 0)
      slots_[static_cast<size_t>(s)] = {z.country_no, z.cq_zone, z.itu_zone};
  }
  countries_.resize(kMaxCountries + 1);
  for (int c = 1; c <= kMaxCountries; ++c) countries_[static_cast<size_t>(c)] = zones.country(c);
}

Zones ZoneIndex::of(std::string_view callsign, std::string_view date, int country_no) const {
  // Must come before the array accesses: without a table both arrays are empty.
  if (!available_ || country_no < 1 || country_no > kMaxCountries) return {};
  const CountryMatch m = match_country(prefixes_, callsign, date, -1);
  if (m.country == country_no && m.slot >= 0) {
    const SlotZones& z = slots_[static_cast<size_t>(m.slot)];
    if (z.country == country_no && z.cq > 0) return {z.cq, z.itu};
  }
  return countries_[static_cast<size_t>(country_no)];
}

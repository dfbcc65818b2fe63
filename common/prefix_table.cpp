/*
 * Finds the country of a callsign by looking up its leading parts, longest first, in a table of
 * prefixes, and loads and saves the prefix and country files. Each prefix sits in a slot, either
 * the home slot of its hash or an overflow slot chained to it, and a compact copy of its text is
 * kept as a probe under the same number. Lookups go through a separate open-addressed index of
 * slot numbers, while the chains serve the marking of exact calls. Prefixes must be added before
 * exact calls are marked. Of equal prefixes the first added is found, whereas of equal country
 * numbers the last record counts.
 */
#include "common/prefix_table.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "common/qso_record.h"
#include "common/zone_table.h"

namespace fs = std::filesystem;

namespace {

// A YYMMDD date as a number that orders across the century, through the
// years window of four_digit_year. 0 (no date) stays 0.
int64_t date_key(int32_t yymmdd) {
  if (yymmdd <= 0) return 0;
  const int yy = (yymmdd / 10000) % 100;
  // Replaces the two-digit year by the full one: if 99 stands for 1999, 991231 becomes 19000000 +
  // 991231 = 19991231, which sorts before 20010305 although 991231 is above 010305.
  return (four_digit_year(yy) - yy) * 10000LL + yymmdd;
}

}  // namespace

// The offsets are the file format and must match from_bytes: prefix at 0, country at 10, old
// country at 12, date at 14. Bytes b{} starts as zeros, so a byte that no field covers is written
// as 0 and not as chance memory.
PrefixEntry::Bytes PrefixEntry::to_bytes() const {
  Bytes b{};
  fixed::put_field(b.data(), prefix);
  fixed::put_i16(b.data() + 10, country_no);
  fixed::put_i16(b.data() + 12, old_country_no);
  fixed::put_i32(b.data() + 14, old_until_date);
  return b;
}

PrefixEntry PrefixEntry::from_bytes(const uint8_t* p) {
  PrefixEntry e;
  fixed::get_field(e.prefix, p);
  e.country_no = fixed::get_i16(p + 10);
  e.old_country_no = fixed::get_i16(p + 12);
  e.old_until_date = fixed::get_i32(p + 14);
  return e;
}

bool PrefixEntry::deleted() const { return fixed::raw(prefix) == "----------"; }

// Same rule as for PrefixEntry: the offsets 0, 4, 6, 26 and 28 are shared with from_bytes, and
// moving one makes existing country files unreadable.
CountryEntry::Bytes CountryEntry::to_bytes() const {
  Bytes b{};
  fixed::put_field(b.data(), primary_prefix);
  fixed::put_i16(b.data() + 4, country_number);
  fixed::put_field(b.data() + 6, country_name);
  fixed::put_field(b.data() + 26, continent);
  b[28] = static_cast<uint8_t>(status);
  return b;
}

CountryEntry CountryEntry::from_bytes(const uint8_t* p) {
  CountryEntry e;
  fixed::get_field(e.primary_prefix, p);
  e.country_number = fixed::get_i16(p + 4);
  fixed::get_field(e.country_name, p + 6);
  fixed::get_field(e.continent, p + 26);
  e.status = static_cast<char>(p[28]);
  return e;
}

// The first character less 32, squared, plus the codes of the others: "I2" gives 41 * 41 + 50 =
// 1731. The order of the later characters does not matter, so "IK2" and "I2K" collide and end up
// in one chain. probe_key computes the same value for a text without trailing blanks; change both
// together.
int prefix_hash(std::string_view prefix) {
  size_t n = prefix.size();
  while (n > 0 && prefix[n - 1] == ' ') --n;
  if (n == 0) return 0;
  const int first = static_cast<uint8_t>(prefix[0]) - 32;
  int h = first * first;
  for (size_t i = 1; i < n; ++i) h += static_cast<uint8_t>(prefix[i]);
  return h;
}

// --- PrefixTable -----------------------------------------------------------

PrefixTable::PrefixTable() { clear(); }

void PrefixTable::clear() {
  slots_.assign(kNominalSlots, Slot{});
  // probes_ runs parallel to slots_ and must keep its size. index_ needs a power of two as its
  // size, because positions are masked with size - 1; -1 marks a free place. longest_ starts at 1,
  // so a one-character prefix is tried for any call.
  probes_.assign(kNominalSlots, Probe{});
  longest_.assign(1 << 16, 1);
  index_.assign(1 << 14, -1);
  order_.clear();
  // Overflow slots are numbered from kHomeSlots up, so no chain link ever points to slot 0. That
  // is why next == 0 can mean the end of a chain.
  next_free_ = kHomeSlots;
  count_ = 0;
}

namespace {
// A text of at most 10 bytes as the two words of a Probe (zero-padded),
// built byte by byte in registers (a copy through memory and a reload of
// it would stall), with the text's prefix_hash on the way.
struct ProbeKey {
  uint64_t head = 0;
  uint16_t tail = 0;
  int hash = 0;
};
// Byte i goes to bits 8 * i, so "IK2" gives head 0x324B49 on any machine; bytes 8 and 9 go to
// tail. The zero padding does not show where a text ends, so comparisons test the length as well
// as the two words.
ProbeKey probe_key(std::string_view text) {
  ProbeKey k;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  if (n == 0) return k;
  const int first = p[0] - 32;
  k.hash = first * first;
  k.head = p[0];
  for (size_t i = 1; i < n && i < 8; ++i) {
    k.head |= static_cast<uint64_t>(p[i]) << (8 * i);
    k.hash += p[i];
  }
  for (size_t i = 8; i < n; ++i) {
    k.tail = static_cast<uint16_t>(k.tail | p[i] << (8 * (i - 8)));
    k.hash += p[i];
  }
  return k;
}
}  // namespace

// Fills entry and probe together so that they cannot disagree. The chain links are left to add.
void PrefixTable::set_slot(int s, const PrefixEntry& entry) {
  slots_[s].entry = entry;
  slots_[s].used = true;
  const std::string text = fixed::text(entry.prefix);
  const ProbeKey k = probe_key(text);
  probes_[s].head = k.head;
  probes_[s].tail = k.tail;
  probes_[s].length = static_cast<uint8_t>(text.size());
  // Records how long a prefix with these first two characters can be, the limit for match_country:
  // adding "KH6" raises the pair KH to at least 3. The value just grows until clear resets it.
  if (text.size() >= 2) {
    uint8_t& longest = longest_[pair_index(text[0], text[1])];
    longest = std::max(longest, static_cast<uint8_t>(text.size()));
  }
}

int PrefixTable::home_slot(std::string_view prefix) {
  const int h = prefix_hash(prefix);
  return h < kHomeSlots ? h : h % kHomeSlots;
}

// Tries one place after another, wrapping at the end, until a free one turns up; add keeps at
// least half of the index free, so the loop ends. A later duplicate gets no index place but stays
// in its chain and in order_.
void PrefixTable::index_slot(int s) {
  const Probe& p = probes_[static_cast<size_t>(s)];
  const size_t mask = index_.size() - 1;
  for (size_t i = mix(p.head, p.tail, p.length) & mask;; i = (i + 1) & mask) {
    const int32_t at = index_[i];
    if (at < 0) {
      index_[i] = s;
      return;
    }
    const Probe& q = probes_[static_cast<size_t>(at)];
    if (q.length == p.length && q.head == p.head && q.tail == p.tail) return;  // the first one stays
  }
}

void PrefixTable::add(const PrefixEntry& entry) {
  ++count_;
  // The new entry is already counted: with 16384 places the 8193rd entry doubles the index.
  // Refilling in order_, the order of adding, keeps the first of two equal prefixes as the one
  // found. The new entry is not in order_ yet and is indexed below.
  if (static_cast<size_t>(count_) * 2 > index_.size()) {
    index_.assign(index_.size() * 2, -1);
    for (int32_t s : order_) index_slot(s);
  }
  int s = home_slot(fixed::text(entry.prefix));
  if (!slots_[s].used) {
    set_slot(s, entry);
    order_.push_back(s);
    index_slot(s);
    return;
  }
  while (slots_[s].next != 0) s = slots_[s].next;
  // Both vectors grow together, by half. This can move the entries, so a pointer returned by find
  // must not be kept across an add.
  if (next_free_ >= static_cast<int>(slots_.size())) {
    slots_.resize(slots_.size() + slots_.size() / 2);
    probes_.resize(slots_.size());
  }
  set_slot(next_free_, entry);
  slots_[s].next = next_free_;
  // The link is stored twice: add follows the one in slots_ to find the end of a chain,
  // mark_exact_call the one in probes_.
  probes_[s].next = next_free_;
  order_.push_back(next_free_);
  index_slot(next_free_);
  ++next_free_;
}

const PrefixEntry* PrefixTable::find(std::string_view prefix) const {
  const int s = find_slot(prefix);
  return s < 0 ? nullptr : &slots_[static_cast<size_t>(s)].entry;
}

void PrefixTable::mark_exact_call(std::string_view text) {
  const ProbeKey k = probe_key(text);
  if (text.empty() || text.size() > 10) return;
  // Follows the chain and not the index, because the index knows just the first of several equal
  // prefixes and here each of them gets the mark. A text that is not in the table changes nothing.
  for (int s = home_slot(text);;) {
    Probe& p = probes_[static_cast<size_t>(s)];
    if (p.length == text.size() && p.head == k.head && p.tail == k.tail) p.exact = 1;
    if (p.next == 0) return;
    s = p.next;
  }
}

int PrefixTable::find_slot(std::string_view prefix) const {
  // Stored texts have at most 10 bytes and never end in a blank or NUL, so
  // no other text can equal one; for the rest, equal length and equal
  // words mean equal texts, and the hash needs no trimming.
  const size_t n = prefix.size();
  if (n > 10 || (n > 0 && (prefix[n - 1] == ' ' || prefix[n - 1] == '\0'))) return -1;
  const ProbeKey k = probe_key(prefix);
  const auto length = static_cast<uint8_t>(n);
  const Probe* probes = probes_.data();
  const size_t mask = index_.size() - 1;
  // The same walk as in index_slot, so it meets the entry before a free place; reaching a free
  // place proves that the text is not stored.
  for (size_t i = mix(k.head, k.tail, length) & mask;; i = (i + 1) & mask) {
    const int32_t s = index_[i];
    if (s < 0) return -1;
    const Probe& p = probes[s];
    if (p.length == length && p.head == k.head && p.tail == k.tail) return s;
  }
}

// --- CountryTable ----------------------------------------------------------

std::string CountryTable::assign(std::vector<CountryEntry> records, std::vector<std::string>* warnings) {
  records_ = std::move(records);
  const int count = record_count();
  // One place more than there are records, so that a country number is its own index. Place 0
  // stays -1, as numbers begin at 1.
  index_.assign(count + 1, -1);
  // A damaged file can have a bad number in every record: the message names
  // the first few and counts the rest, so it stays one readable line.
  constexpr int kNamed = 3;
  std::string bad;
  int bad_count = 0;
  for (int i = 0; i < count; ++i) {
    const int c = records_[i].country_number;
    // Numbers must lie in 1..count: with 3 records numbered 1, 2 and 9, the 9 is reported and gets
    // no index place, while countries 1 and 2 remain usable.
    if (c < 1 || c > count || c > kMaxCountries) {
      if (++bad_count <= kNamed) {
        if (!bad.empty()) bad += ", ";
        bad += std::to_string(c) + " (record " + std::to_string(i + 1) + ")";
      }
      continue;
    }
    if (index_[c] >= 0 && warnings)
      warnings->push_back("paesi.dat: il paese n. " + std::to_string(c) + " compare più volte (record " +
                          std::to_string(index_[c] + 1) + " e " + std::to_string(i + 1) + ")");
    // The last record with a number wins. A duplicate is a warning at most and does not make the
    // returned error text.
    index_[c] = i;
  }
  if (bad_count == 0) return bad;
  std::string message = "paesi.dat danneggiato: " + std::to_string(bad_count) + " record su " +
                        std::to_string(count) + " con numero di paese fuori da 1.." +
                        std::to_string(std::min(count, kMaxCountries)) + ": " + bad;
  if (bad_count > kNamed) message += " e altri " + std::to_string(bad_count - kNamed);
  return message;
}

// Accepts any int: 0 and -1, which match_country returns for maritime mobile and for no match,
// give nullptr, as does a table not yet filled. The functions below turn that into an empty text
// or a blank status, so callers can pass a match result on unchecked. The pointer holds until the
// next assign.
const CountryEntry* CountryTable::find(int c) const {
  if (c < 0 || c >= static_cast<int>(index_.size()) || index_[c] < 0) return nullptr;
  return &records_[index_[c]];
}

std::string CountryTable::primary_prefix(int c) const {
  const CountryEntry* e = find(c);
  return e ? fixed::text(e->primary_prefix) : std::string();
}

std::string CountryTable::name(int c) const {
  const CountryEntry* e = find(c);
  return e ? fixed::text(e->country_name) : std::string();
}

std::string CountryTable::continent(int c) const {
  const CountryEntry* e = find(c);
  return e ? fixed::text(e->continent) : std::string();
}

char CountryTable::status(int c) const {
  const CountryEntry* e = find(c);
  return e ? e->status : ' ';
}

// --- Lookup ----------------------------------------------------------------

CountryMatch match_country(const PrefixTable& table, std::string_view callsign, std::string_view dd_mm_yy,
                           int unchanged_value) {
  // Three results come without a slot (-1): a blank call returns the caller's unchanged_value, a
  // maritime mobile one country 0 before any prefix is tried, and a call that matches nothing -1.
  const std::string_view call = fixed::trimmed(callsign);
  if (call.empty()) return {unchanged_value, -1};
  if (is_maritime_mobile(call)) return {0, -1};
  // The longest prefix wins: for IK2ABC, with 3 as the longest text for IK, the tries are IK2, IK
  // and I. The loop stops when n reaches 0, before the unsigned counter could wrap.
  for (size_t n = std::min(call.size(), table.longest_text_for(call)); n >= 1; --n) {
    const int s = table.find_slot(call.substr(0, n));
    if (s < 0) continue;
    // An exact callsign is not the prefix of a longer one (KH6AB is not
    // KH6ABC's); its portable forms (KH6AB/P) are its own.
    if (n < call.size() && call[n] != '/' && table.exact_call(s)) continue;
    const PrefixEntry* e = &table.slots()[static_cast<size_t>(s)].entry;
    if (e->old_country_no == 0) return {e->country_no, s};
    if (e->old_until_date <= 0) return {e->country_no, s};  // a change with no date: never before today
    // The until date itself still belongs to the old country: with 911231, a QSO of 31 December
    // 1991 gets old_country_no and one of 1 January 1992 country_no. A QSO date that converts to 0
    // orders before every real date and gets the old country.
    return {date_key(e->old_until_date) >= date_key(date_to_yymmdd(dd_mm_yy)) ? e->old_country_no : e->country_no,
            s};
  }
  return {-1, -1};
}

int find_country(const PrefixTable& table, std::string_view callsign, std::string_view dd_mm_yy,
                 int unchanged_value) {
  return match_country(table, callsign, dd_mm_yy, unchanged_value).country;
}

// --- Files -----------------------------------------------------------------

std::vector<PrefixEntry> read_prefix_file(const fs::path& path, std::vector<std::string>* warnings,
                                          IoError* error) {
  return read_record_file<PrefixEntry>(path, warnings, error, true);
}

std::vector<CountryEntry> read_country_file(const fs::path& path, std::vector<std::string>* warnings,
                                            IoError* error) {
  return read_record_file<CountryEntry>(path, warnings, error, true);
}

IoError write_prefix_file(const fs::path& path, const std::vector<PrefixEntry>& entries) {
  return write_record_file(path, entries);
}

IoError write_country_file(const fs::path& path, const std::vector<CountryEntry>& entries) {
  return write_record_file(path, entries);
}

PrefixTablesLoad load_prefix_tables(const fs::path& dir) {
  PrefixTablesLoad load;
  IoError prefix_error, country_error;
  // Entries are added in file order, which decides which of two equal prefixes is found. An error
  // in this file does not stop the country file from being read, so both can be reported.
  for (const auto& e : read_prefix_file(station_file(dir, kPrefixFileName), &load.warnings, &prefix_error))
    load.prefixes.add(e);
  auto countries = read_country_file(station_file(dir, kCountryFileName), &load.warnings, &country_error);
  // This assignment replaces load.error, so it has to come before the loop below, which puts the
  // disk errors after it, separated by "; ".
  load.error = load.countries.assign(std::move(countries), &load.warnings);
  // A damaged zone table only loses the marks; the prefixes stay usable.
  for (std::string& w : mark_exact_calls(load.prefixes, dir)) load.warnings.push_back(std::move(w));
  for (const IoError& e : {prefix_error, country_error})
    if (e) load.error = load.error.empty() ? std::string(*e) : load.error + "; " + *e;
  return load;
}

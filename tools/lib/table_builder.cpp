/*
 * Builds the country, prefix, zone and entity code tables from cty.dat and cty.csv, and the region
 * tables from their text sources. The country build first gives each entity a number, reusing
 * those of an existing table, then collects prefixes under those numbers, carries over dated
 * history, drops what a shorter prefix already says and derives the zones from what is left. The
 * steps share parallel lists joined by index, so their order matters. The file-level functions
 * read and check their input before writing, and report failures in the returned build.
 */
#include "tools/lib/table_builder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/qso_record.h"
#include "common/text_lines.h"
#include "exchange/ascii_text.h"

namespace fs = std::filesystem;

namespace {

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// A text usable as a prefix: 1..10 characters among "/", digits, capitals.
bool prefix_text_ok(std::string_view s) {
  if (s.empty() || s.size() > 10) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
  });
}

// The old country and its date count too, so an entry with history is not taken as equal to a
// plain one.
bool same_numbers(const PrefixEntry& a, const PrefixEntry& b) {
  return a.country_no == b.country_no && a.old_country_no == b.old_country_no &&
         a.old_until_date == b.old_until_date;
}

// The old country fields keep their defaults. The text must already have passed prefix_text_ok,
// which holds it to 10 characters.
PrefixEntry make_prefix(std::string_view text, int country) {
  PrefixEntry e;
  fixed::set(e.prefix, text);
  e.country_no = static_cast<int16_t>(country);
  return e;
}

// cty.dat files "KG4" under Guantanamo Bay and notes that only KG4 + two
// letters are Guantanamo calls: the rest of KG4 are US calls, left to the
// logger to tell apart. A lookup by leading characters cannot apply that rule,
// so "KG4" goes to the USA and Guantanamo's exact calls of the form KG4 + two
// letters become its prefixes.
struct SuffixRule {
  const char* prefix;          // the shared prefix
  const char* entity_primary;  // cty.dat files the prefix here...
  const char* owner_primary;   // ...and it belongs here
  size_t suffix_letters;       // the entity's calls: prefix + this many letters
};
constexpr SuffixRule kKg4Rule = {"KG4", "KG4", "K", 2};

bool fits_suffix_rule(std::string_view call, const SuffixRule& rule) {
  const std::string_view p = rule.prefix;
  // KG4AB fits; KG4A and KG4ABC fail on length and KG42A on its digit. The length test comes
  // first, so the iterator below stays inside the call.
  if (call.size() != p.size() + rule.suffix_letters || call.substr(0, p.size()) != p) return false;
  return std::all_of(call.begin() + static_cast<long>(p.size()), call.end(),
                     [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The zones of an entity, and of its alias i (the entity's where the alias
// has no override).
Zones entity_zones(const CtyEntity& e) {
  const CtyZones z = e.zones();
  return {z.cq, z.itu};
}
Zones alias_zones(const CtyEntity& e, const std::vector<CtyZones>& overrides, size_t i) {
  Zones z = entity_zones(e);
  // CQ and ITU zones are replaced separately: an alias with only (3) keeps the ITU zone of its
  // entity. An index beyond the list means no override.
  if (i < overrides.size()) {
    if (overrides[i].cq > 0) z.cq = overrides[i].cq;
    if (overrides[i].itu > 0) z.itu = overrides[i].itu;
  }
  return z;
}

// Exact calls shorter than this would catch longer unrelated callsigns
// ("GM4S" every GM4S..); they are written only with --with-exact-calls.
constexpr size_t kMinExactCallAsPrefix = 5;

// Abbreviations for names longer than the 20 characters of paesi.dat, tried
// in order while the name is still too long: first whole names, then words.
constexpr std::pair<const char*, const char*> kWholeNames[] = {
    {"United States of America", "United States"},
    {"Sovereign Military Order of Malta", "S.M.O.M."},
    {"Sov Mil Order of Malta", "S.M.O.M."},
    {"San Felix & San Ambrosio", "San Felix & Ambrosio"},
    {"San Andres & Providencia", "San Andres & Provid."},
    {"Amsterdam & St. Paul Is.", "Amsterdam & St.Paul"},
    {"Tristan da Cunha & Gough", "Tristan & Gough Is."},
    {"Trindade & Martim Vaz", "Trindade & M. Vaz"},
    {"UK Base Areas on Cyprus", "UK Bases on Cyprus"},
    {"Pr. Edward & Marion Is.", "Pr. Edward & Marion"},
    {"Andaman & Nicobar Is.", "Andaman & Nicobar"},
};
constexpr std::pair<const char*, const char*> kWords[] = {
    {"Islands", "Is."}, {"Island", "I."},  {"of the", "of"}, {"Republic", "Rep."},
    {"Democratic", "Dem."}, {"St. ", "St."}, {"N.Z.", "NZ"},
};

// A position past the end counts as no letter, so a word at the end of the name is whole.
// std::isalnum needs the cast, as CP437 letters above 127 would be negative chars.
bool alnum_at(const std::string& s, size_t i) {
  return i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]));
}

// Replaces every occurrence of word that stands as a whole word ("Island"
// not inside "Islands"; a word ending in a blank or dot ends there).
void replace_word(std::string& s, std::string_view word, std::string_view by) {
  // "St. " ends in a blank, so the letter that follows it in "St. Paul" must not prevent the
  // match, as it does for "Island" in "Islands".
  const bool open_end = !std::isalnum(static_cast<unsigned char>(word.back()));
  for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at)) {
    if ((at > 0 && alnum_at(s, at - 1)) || (!open_end && alnum_at(s, at + word.size()))) {
      ++at;
      continue;
    }
    s.replace(at, word.size(), by);
    // The search resumes behind the inserted text, so a replacement is never searched again.
    at += by.size();
  }
}

}  // namespace

std::string short_country_name(std::string_view name) {
  std::string s(name);
  const size_t width = sizeof(CountryEntry{}.country_name);
  // A name that fits stays as it is, even if an abbreviation exists. The whole-name replacements
  // are returned without a cut, so each new one must itself fit in the 20 characters.
  if (s.size() <= width) return s;
  for (const auto& [whole, by] : kWholeNames)
    if (s == whole) return by;
  // The replacing stops as soon as the name fits. "Democratic Republic of the Congo" has 32
  // characters, becomes 28 with "of", 24 with "Rep." and 18 with "Dem.", and the later words are
  // not tried. What is still too long is cut.
  for (const auto& [word, by] : kWords) {
    if (s.size() <= width) break;
    replace_word(s, word, by);
  }
  return s.substr(0, width);
}

fs::path default_cty_path() {
  // An empty RIV_CTY_DAT counts as not set.
  if (const char* env = std::getenv("RIV_CTY_DAT"); env && *env) return env;
  return "/usr/share/hamradio-files/cty.dat";
}

// "3D2/c" becomes "3D2C" and "*IT9" becomes "IT9". The marks go before the cut, so they take none
// of the 4 places.
std::string paesi_primary_prefix(std::string_view cty_primary) {
  std::string out;
  for (char c : upper(cty_primary))
    if (c != '*' && c != '/') out += c;
  return out.substr(0, 4);
}

namespace {
// The entries that the lookup can do without: the entry a callsign would
// fall to without them (the longest shorter text, an exact callsign only
// when "/" follows it) gives the same numbers and, with marks, the same
// zones.
std::vector<bool> redundant_entries(const std::vector<PrefixEntry>& entries, const std::vector<bool>& keep,
                                    const std::vector<EntryZones>* marks) {
  std::unordered_map<std::string, size_t> first;  // text -> first entry with it
  // emplace keeps the first entry where a text occurs twice. Deleted entries are left out, so
  // nothing is dropped in favour of one.
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].deleted()) first.emplace(fixed::text(entries[i].prefix), i);
  std::vector<bool> drop(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    // A keep list shorter than the entries, or an empty one, protects nothing beyond its end.
    if (entries[i].deleted() || (i < keep.size() && keep[i])) continue;
    const std::string text = fixed::text(entries[i].prefix);
    if (text.empty()) continue;
    // From the longest shorter text downwards, as a lookup would fall. A text of one character
    // starts at n = 0 and skips the loop, so it is never redundant.
    for (size_t n = text.size() - 1; n >= 1; --n) {
      auto it = first.find(text.substr(0, n));
      if (it == first.end()) continue;
      const size_t j = it->second;
      // An exact call is passed over unless "/" comes next, and the search goes on with shorter
      // texts.
      if (marks && (*marks)[j].exact && text[n] != '/') continue;
      // The nearest usable entry alone decides. W6 beside W with the same country is dropped if
      // both have zones 5 and 8, but stays if W6 has 3 and 6. An entry flagged itself may serve
      // here, since it agrees in turn with the one below it.
      drop[i] = same_numbers(entries[i], entries[j]) && (!marks || (*marks)[i].zones == (*marks)[j].zones);
      break;
    }
  }
  return drop;
}

// Removes the flagged items, keeping the order of the others.
template <class T>
void remove_flagged(std::vector<T>& v, const std::vector<bool>& drop) {
  // Works in place: out never runs ahead of i, so nothing is overwritten before it has been read.
  // drop must be as long as v.
  size_t out = 0;
  for (size_t i = 0; i < v.size(); ++i)
    if (!drop[i]) v[out++] = v[i];
  v.resize(out);
}
}  // namespace

int drop_redundant_prefixes(std::vector<PrefixEntry>& entries, const std::vector<bool>& keep) {
  const size_t before = entries.size();
  // Without marks the zones are not compared and exact calls are treated like prefixes.
  remove_flagged(entries, redundant_entries(entries, keep, nullptr));
  return static_cast<int>(before - entries.size());
}

CountryBuild build_country_tables(const CtyFile& cty, const CountryBuildOptions& options,
                                  const std::vector<CountryEntry>& existing_countries,
                                  const std::vector<PrefixEntry>& existing_prefixes,
                                  const std::vector<ZoneEntry>& existing_zones) {
  CountryBuild build;
  CountryBuildReport& rep = build.report;

  // Entities taken as countries.
  std::vector<const CtyEntity*> entities;
  // The list holds pointers into cty, which must outlive this call's use of them.
  for (const CtyEntity& e : cty.entities) {
    if (e.starred && options.dxcc_only) {
      ++rep.starred_left_out;
      continue;
    }
    if (e.starred) ++rep.starred_included;
    entities.push_back(&e);
  }

  // Country numbers: existing countries keep theirs, matched first by primary
  // prefix and then, for the rest, by name; new ones are appended.
  std::vector<int> number(entities.size(), 0);
  std::vector<bool> existing_used(existing_countries.size(), false);
  // One matching pass. It leaves alone the entities numbered by an earlier pass, and a number of 0
  // means not matched yet. Several existing countries may share a key, hence the multimap.
  auto match = [&](auto key_of_existing, auto key_of_entity) {
    std::multimap<std::string, size_t> by_key;
    for (size_t i = 0; i < existing_countries.size(); ++i)
      if (!existing_used[i]) by_key.emplace(key_of_existing(existing_countries[i]), i);
    for (size_t k = 0; k < entities.size(); ++k) {
      if (number[k] != 0) continue;
      for (auto [it, end] = by_key.equal_range(key_of_entity(*entities[k])); it != end; ++it) {
        // The map is built once per pass, so an entity earlier in the same pass may have claimed
        // this country. Without the test two entities would get one number.
        if (existing_used[it->second]) continue;
        existing_used[it->second] = true;
        number[k] = existing_countries[it->second].country_number;
        break;
      }
    }
  };
  match([](const CountryEntry& c) { return upper(fixed::text(c.primary_prefix)); },
        [](const CtyEntity& e) { return paesi_primary_prefix(e.primary); });
  // Names as written now, then as cut at 20 characters before names were
  // abbreviated.
  auto name_key = [](const CountryEntry& c) { return upper(fixed::text(c.country_name)); };
  match(name_key, [](const CtyEntity& e) { return upper(short_country_name(cp437::from_utf8(e.name))); });
  match(name_key, [](const CtyEntity& e) { return upper(cp437::from_utf8(e.name).substr(0, 20)); });

  std::vector<CountryEntry> countries = existing_countries;
  // New numbers start above both the count and the highest number in use. Three countries numbered
  // 1, 2 and 7 make the next one 8, so a gap is not filled with a number that old logs may carry.
  int next_number = static_cast<int>(existing_countries.size());
  for (const auto& c : existing_countries) next_number = std::max<int>(next_number, c.country_number);
  // Vanished countries are only counted: they stay in the table with their numbers.
  for (bool used : existing_used) {
    if (used) ++rep.countries_kept;
    else ++rep.countries_vanished;
  }

  // New countries in order of primary prefix, so that a fresh table is
  // numbered in file order.
  std::vector<size_t> fresh;
  for (size_t k = 0; k < entities.size(); ++k)
    if (number[k] == 0) fresh.push_back(k);
  std::stable_sort(fresh.begin(), fresh.end(), [&](size_t a, size_t b) {
    return fixed::pad(paesi_primary_prefix(entities[a]->primary), 4) <
           fixed::pad(paesi_primary_prefix(entities[b]->primary), 4);
  });
  for (size_t k : fresh) {
    const CtyEntity& e = *entities[k];
    CountryEntry c;
    number[k] = ++next_number;
    // The cap keeps the 16-bit field from overflowing. next_number itself goes on counting, so the
    // limit check after the loop still sees the true total.
    c.country_number = static_cast<int16_t>(std::min(next_number, 32767));
    fixed::set(c.primary_prefix, paesi_primary_prefix(e.primary));
    fixed::set(c.country_name, short_country_name(cp437::from_utf8(e.name)));
    fixed::set(c.continent, e.continent);
    c.status = 'V';
    countries.push_back(c);
    ++rep.countries_added;
  }
  // This check comes before number is used as an index into the lists below, and the build returns
  // without tables.
  if (next_number > kMaxCountries) {
    build.error = "the table would hold " + std::to_string(next_number) + " countries, more than the " +
                  std::to_string(kMaxCountries) + " of the .dx files" +
                  (options.dxcc_only ? "" : " (try --dxcc-only)");
    return build;
  }
  // The primary is kept as cty.dat writes it, "*" included, because build_dxcc_entries looks it up
  // in that form in cty.csv.
  for (size_t k = 0; k < entities.size(); ++k) build.entity_numbers.emplace_back(entities[k]->primary, number[k]);
  std::stable_sort(countries.begin(), countries.end(), [](const CountryEntry& a, const CountryEntry& b) {
    return fixed::raw(a.primary_prefix) < fixed::raw(b.primary_prefix);
  });
  // After the sort equal primary prefixes stand side by side, so comparing neighbours finds them.
  for (size_t i = 1; i < countries.size(); ++i)
    if (fixed::raw(countries[i].primary_prefix) == fixed::raw(countries[i - 1].primary_prefix))
      rep.warnings.push_back("two countries with primary prefix " + fixed::text(countries[i].primary_prefix));

  // Prefixes: the first entity naming a text wins. Prefixes go before exact
  // calls (a prefix is never replaced by a callsign that equals it), and the
  // exact calls of "*" entities go before the others: cty.dat lists them under
  // the DXCC entity as well (Shetland calls under Scotland, Vienna under
  // Austria), and here the "*" entity is a country of its own.
  std::vector<PrefixEntry> prefixes;
  std::vector<EntryZones> marks;  // beside prefixes
  std::vector<bool> from_starred;
  std::unordered_map<std::string, size_t> at;  // text -> index in prefixes
  // Returns false only for a text that cannot be a prefix. A text already present gives true
  // although nothing is added, so callers that count additions must compare sizes.
  auto add = [&](const std::string& text, int country, const CtyEntity& e, Zones zones, bool exact) {
    if (!prefix_text_ok(text)) {
      rep.warnings.push_back("cty.dat line " + std::to_string(e.line) + " (" + e.name + "): \"" + text +
                             "\" cannot be a prefix, left out");
      return false;
    }
    // The index is stored before the entry exists. It is right only because the three lists below
    // each grow by one on this path.
    auto [it, inserted] = at.emplace(text, prefixes.size());
    if (!inserted) {
      // The same text under a "*" entity and a DXCC entity is normal in cty.dat, so that clash
      // gives no warning.
      const bool expected = e.starred != from_starred[it->second];
      if (prefixes[it->second].country_no != country && !expected)
        rep.warnings.push_back("\"" + text + "\" of " + e.name + " is already a prefix of country " +
                               std::to_string(prefixes[it->second].country_no) + ", left out");
      return true;
    }
    prefixes.push_back(make_prefix(text, country));
    marks.push_back({zones, exact});
    from_starred.push_back(e.starred);
    return true;
  };
  auto add_exact = [&](size_t k, size_t i) {
    const std::string& call = entities[k]->exact_calls[i];
    const size_t before = prefixes.size();
    const bool usable = add(call, number[k], *entities[k], alias_zones(*entities[k], entities[k]->exact_zones, i), true);
    // The growth of the list is 1 for a new entry and 0 for a text already there, so repeated
    // calls are not counted as taken.
    rep.exact_calls_taken += static_cast<int>(prefixes.size() - before);
    return usable;
  };
  auto entity_with_primary = [&](std::string_view primary) -> std::optional<size_t> {
    // Primaries are compared in their shortened form, without "*" and "/" and at most 4 characters
    // long.
    for (size_t k = 0; k < entities.size(); ++k)
      if (paesi_primary_prefix(entities[k]->primary) == primary) return k;
    return std::nullopt;
  };
  const std::optional<size_t> kg4_entity = entity_with_primary(kKg4Rule.entity_primary);
  const std::optional<size_t> kg4_owner = entity_with_primary(kKg4Rule.owner_primary);
  // If either entity is absent the rule is off, and KG4 is then filed as cty.dat has it.
  const bool kg4_rule = kg4_entity && kg4_owner;
  auto kg4_call = [&](size_t k, const std::string& call) {
    return kg4_rule && k == *kg4_entity && fits_suffix_rule(call, kKg4Rule);
  };
  for (size_t k = 0; k < entities.size(); ++k) {
    const CtyEntity& e = *entities[k];
    for (size_t i = 0; i < e.prefixes.size(); ++i) {
      const std::string& p = e.prefixes[i];
      // The owner's entity is passed on along with its number, so the zones, the "*" mark and any
      // warning are those of the country KG4 goes to.
      if (kg4_rule && k == *kg4_entity && p == kKg4Rule.prefix)
        add(p, number[*kg4_owner], *entities[*kg4_owner], entity_zones(*entities[*kg4_owner]), false);
      else
        add(p, number[k], e, alias_zones(e, e.prefix_zones, i), false);
    }
    // These calls are taken even without --with-exact-calls, as otherwise a Guantanamo call would
    // fall to KG4 and count as the USA.
    for (size_t i = 0; i < e.exact_calls.size(); ++i)
      if (kg4_call(k, e.exact_calls[i])) add_exact(k, i);
  }

  // Exact calls: all of them with --with-exact-calls; otherwise only those of
  // the countries no prefix leads to, long enough not to catch other calls.
  std::vector<bool> has_prefix(static_cast<size_t>(next_number) + 1, false);
  for (const PrefixEntry& p : prefixes) has_prefix[p.country_no] = true;
  std::vector<size_t> exact_order(entities.size());
  for (size_t k = 0; k < entities.size(); ++k) exact_order[k] = k;
  // The first to name a text wins in add, so the "*" entities must come first. The stable
  // partition keeps file order within both groups.
  std::stable_partition(exact_order.begin(), exact_order.end(), [&](size_t k) { return entities[k]->starred; });
  for (size_t k : exact_order) {
    const bool wanted = options.with_exact_calls || !has_prefix[number[k]];
    for (size_t i = 0; i < entities[k]->exact_calls.size(); ++i) {
      const std::string& call = entities[k]->exact_calls[i];
      // Already added together with the prefixes, so it is neither tried again nor counted as
      // skipped.
      if (kg4_call(k, call)) continue;
      const bool long_enough = options.with_exact_calls || call.size() >= kMinExactCallAsPrefix;
      // The tests run left to right, and add_exact is reached only when the others let the call
      // through. A call over 10 characters is thus counted without the warning add would give.
      // "GM4S" with 4 characters is skipped by default.
      if (!wanted || !long_enough || call.size() > 10 || !add_exact(k, i)) ++rep.exact_calls_skipped;
    }
  }
  for (const CtyEntity& e : cty.entities)
    if (e.starred && options.dxcc_only) rep.exact_calls_skipped += static_cast<int>(e.exact_calls.size());
  // Taken again because exact calls may have given a country its first entry.
  for (const PrefixEntry& p : prefixes) has_prefix[p.country_no] = true;
  for (size_t k = 0; k < entities.size(); ++k)
    if (!has_prefix[number[k]]) rep.countries_without_prefix.push_back(entities[k]->name);

  // The main zones of every country: the entity's, or for a country no
  // longer in cty.dat those of the existing zone table.
  ZoneTable old_zones;
  old_zones.assign(existing_zones);
  std::vector<Zones> country_zones(static_cast<size_t>(next_number) + 1);
  // The old zones go in first and those of cty.dat over them, so an entity whose header has no
  // usable zone keeps what the existing table knew.
  for (const CountryEntry& c : countries)
    if (c.country_number > 0 && c.country_number <= next_number)
      country_zones[static_cast<size_t>(c.country_number)] = old_zones.country(c.country_number);
  for (size_t k = 0; k < entities.size(); ++k)
    if (entity_zones(*entities[k]).known()) country_zones[static_cast<size_t>(number[k])] = entity_zones(*entities[k]);

  // Existing entries with an old country hold history cty.dat does not know.
  std::vector<bool> keep(prefixes.size(), false);
  for (const PrefixEntry& old : existing_prefixes) {
    if (old.deleted() || old.old_country_no == 0) continue;
    const std::string text = fixed::text(old.prefix);
    auto it = at.find(text);
    // The text is no longer in the new list, so the old entry comes back whole, with its own
    // country number. Recording it in at also keeps it from being counted as dropped further down.
    if (it == at.end()) {
      at.emplace(text, prefixes.size());
      prefixes.push_back(old);
      // Its zones as the existing zone table had them for its country.
      const ZoneEntry* z = old_zones.find_text(text);
      // The zone entry is trusted only if it names the same country; otherwise the zones stay
      // unknown and the country's are used when the zone entries are made.
      const bool same = z && z->country_no == old.country_no;
      marks.push_back({same ? z->zones() : Zones{}, same && z->kind == static_cast<char>(ZoneKind::kExactCall)});
      // keep and marks must grow with prefixes, since the redundancy check reads all three by the
      // same index.
      keep.push_back(true);
    } else if (!keep[it->second]) {
      // Only the history is carried over; the present country stays the one cty.dat gives. If a
      // text occurs twice among the old entries the first one wins, and the second is not counted.
      prefixes[it->second].old_country_no = old.old_country_no;
      prefixes[it->second].old_until_date = old.old_until_date;
      keep[it->second] = true;
    } else {
      continue;
    }
    ++rep.dated_kept;
  }
  // Counted before redundant entries are removed, so this number covers only texts that the new
  // list never had.
  for (const PrefixEntry& old : existing_prefixes)
    if (!old.deleted() && !at.count(fixed::text(old.prefix))) ++rep.previous_prefixes_dropped;

  // The same flags are applied to both lists, which keeps each mark beside its prefix.
  const std::vector<bool> drop = redundant_entries(prefixes, keep, &marks);
  remove_flagged(prefixes, drop);
  remove_flagged(marks, drop);
  rep.prefixes_redundant = static_cast<int>(drop.size() - prefixes.size());
  // Indices are sorted rather than entries, so that prefixes and marks can both be read in the new
  // order.
  std::vector<size_t> order(prefixes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (prefixes[a].country_no != prefixes[b].country_no) return prefixes[a].country_no < prefixes[b].country_no;
    return fixed::raw(prefixes[a].prefix) < fixed::raw(prefixes[b].prefix);
  });
  std::vector<PrefixEntry> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) {
    sorted.push_back(prefixes[i]);
    const int c = prefixes[i].country_no;
    // An entry without zones of its own takes those of its country. The range test guards the
    // index, because a carried-over entry brings a country number from the old file.
    const Zones z = marks[i].zones.known() || c < 1 || c > next_number ? marks[i].zones
                                                                        : country_zones[static_cast<size_t>(c)];
    // With both zones unknown no entry is made for the prefix.
    if (z.known())
      build.zones.push_back(make_zone_entry(marks[i].exact ? ZoneKind::kExactCall : ZoneKind::kPrefix,
                                            fixed::text(prefixes[i].prefix), c, z));
  }
  prefixes = std::move(sorted);
  // The country entries have an empty text and serve calls whose prefix has no zone entry.
  for (const CountryEntry& c : countries)
    if (c.country_number > 0 && c.country_number <= next_number &&
        country_zones[static_cast<size_t>(c.country_number)].known())
      build.zones.push_back(make_zone_entry(ZoneKind::kCountry, "", c.country_number,
                                            country_zones[static_cast<size_t>(c.country_number)]));

  rep.countries = static_cast<int>(countries.size());
  rep.prefixes = static_cast<int>(prefixes.size());
  build.countries = std::move(countries);
  build.prefixes = std::move(prefixes);
  return build;
}

CountryBuild build_country_files(const fs::path& cty_path, const fs::path& out_dir,
                                 const std::optional<fs::path>& import_dir, const CountryBuildOptions& options) {
  CountryBuild failed;
  ReadResult text = read_file(cty_path);
  if (text.missing || text.error) {
    failed.error = text.error ? *text.error : cty_path.string() + ": file not found";
    return failed;
  }
  CtyFile cty = parse_cty(text.bytes);
  // One malformed line refuses the whole file, so a damaged cty.dat does not shrink the tables.
  // With three errors the message shows the first and "(and 2 more)".
  if (!cty.errors.empty()) {
    failed.error = cty.errors.front() +
                   (cty.errors.size() > 1 ? " (and " + std::to_string(cty.errors.size() - 1) + " more)" : "");
    return failed;
  }
  if (cty.entities.empty()) {
    failed.error = cty_path.string() + ": no entity found";
    return failed;
  }

  std::vector<CountryEntry> old_countries;
  std::vector<PrefixEntry> old_prefixes;
  std::vector<ZoneEntry> old_zones;
  std::vector<std::string> load_warnings;
  if (import_dir) {
    IoError err;
    // The three reads share err, and each runs only if the one before it succeeded, so the first
    // failure is the one reported.
    old_countries = read_country_file(station_file(*import_dir, kCountryFileName), &load_warnings, &err);
    if (!err) old_prefixes = read_prefix_file(station_file(*import_dir, kPrefixFileName), &load_warnings, &err);
    if (!err) old_zones = read_zone_file(station_file(*import_dir, kZoneFileName), &load_warnings, &err);
    if (err) {
      failed.error = *err;
      return failed;
    }
    // Filled only for the checks that assign makes; the build itself works on old_countries.
    CountryTable check;
    if (std::string bad = check.assign(old_countries); !bad.empty()) {
      failed.error = "existing table: " + bad;
      return failed;
    }
  }

  CountryBuild build = build_country_tables(cty, options, old_countries, old_prefixes, old_zones);
  // Warnings from reading the old tables go in front of those of the build.
  build.report.warnings.insert(build.report.warnings.begin(), load_warnings.begin(), load_warnings.end());
  if (!build.ok()) return build;
  std::error_code ec;
  // A directory that already exists is not an error here.
  fs::create_directories(out_dir, ec);
  // The entity codes, kept stable like the country numbers.
  fs::path csv_path = options.cty_csv.empty() ? cty_path.parent_path() / "cty.csv" : options.cty_csv;
  ReadResult csv = read_file(csv_path);
  if (!csv.missing && !csv.error) {
    std::vector<std::string> csv_errors;
    std::vector<CtyCsvRow> rows = parse_cty_csv(csv.bytes, csv_errors);
    for (const std::string& e : csv_errors) build.report.warnings.push_back(e);
    std::vector<exchange::DxccEntry> old_dxcc;
    // Without an import directory there are no earlier codes to keep.
    if (import_dir) old_dxcc = exchange::read_dxcc_file(station_file(*import_dir, exchange::kDxccFileName)).entries();
    build.dxcc = build_dxcc_entries(build, rows, old_dxcc, &build.report);
  } else if (!options.cty_csv.empty()) {
    // A csv file the caller named must be readable, and the build stops before a table is written.
    // The default one beside cty.dat may be absent, which costs only a warning and the codes.
    build.error = csv.error ? *csv.error : csv_path.string() + ": file not found";
    return build;
  } else {
    build.report.warnings.push_back(csv_path.string() + " not found: no dxcc.dat (ADIF entity codes) written");
  }

  // paesi.dat first: old prefixes never name a country the new paesi.dat lacks.
  if (IoError e = write_country_file(station_file(out_dir, kCountryFileName), build.countries)) build.error = *e;
  else if (IoError e2 = write_prefix_file(station_file(out_dir, kPrefixFileName), build.prefixes)) build.error = *e2;
  else if (IoError e4 = write_zone_file(station_file(out_dir, kZoneFileName), build.zones)) build.error = *e4;
  else if (!build.dxcc.empty()) {
    // Reached only when the three tables before it were written, so codes never go out beside a
    // failed country table. An empty list writes no file.
    if (IoError e3 = exchange::write_dxcc_file(station_file(out_dir, exchange::kDxccFileName), build.dxcc))
      build.error = *e3;
    else
      build.report.dxcc_written = true;
  }
  return build;
}

std::vector<CtyCsvRow> parse_cty_csv(std::string_view text, std::vector<std::string>& errors) {
  std::vector<CtyCsvRow> rows;
  int line_no = 0;
  while (!text.empty()) {
    const std::string_view line = text_lines::next_line(text);
    ++line_no;
    if (line.empty()) continue;
    std::vector<std::string_view> cols;
    // Only the first three columns are cut out, at plain commas; the rest of the line is not
    // looked at. A shorter line ends the loop early and fails the count below.
    for (size_t at = 0; cols.size() < 3;) {
      const size_t comma = line.find(',', at);
      cols.push_back(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
      if (comma == std::string_view::npos) break;
      at = comma + 1;
    }
    CtyCsvRow row;
    bool ok = cols.size() == 3 && !cols[0].empty() && !cols[2].empty();
    // After a failed check the loop runs over an empty text, so a missing third column is not
    // read.
    for (char c : ok ? cols[2] : std::string_view()) ok = ok && c >= '0' && c <= '9';
    // At most 4 digits are let through, so std::stoi below can neither throw nor overflow.
    if (!ok || cols[2].size() > 4) {
      errors.push_back("cty.csv line " + std::to_string(line_no) + ": no entity code, left out");
      continue;
    }
    row.primary = fixed::trim(cols[0]);
    row.name = fixed::trim(cols[1]);
    row.dxcc = std::stoi(std::string(cols[2]));
    rows.push_back(row);
  }
  return rows;
}

// Joins three sources by country number: existing codes first, then those found in cty.csv over
// them, and last a walk over the new country table that picks the ones to write.
std::vector<exchange::DxccEntry> build_dxcc_entries(const CountryBuild& build, const std::vector<CtyCsvRow>& csv,
                                                    const std::vector<exchange::DxccEntry>& existing,
                                                    CountryBuildReport* report) {
  std::map<std::string, const CtyCsvRow*> by_primary;
  std::map<int, std::string> entity_name;  // code -> name of its row without "*"
  for (const CtyCsvRow& r : csv) {
    // The first row with a primary wins, as does the first row without "*" for a code.
    by_primary.emplace(r.primary, &r);
    if (r.primary[0] != '*') entity_name.emplace(r.dxcc, r.name);
  }
  std::map<int, exchange::DxccEntry> out;
  // Loaded before the csv rows, so a country without a row keeps its earlier code.
  for (const exchange::DxccEntry& e : existing) out[e.country_no] = e;
  std::map<int, std::string> found;
  for (const auto& [primary, country] : build.entity_numbers) {
    auto it = by_primary.find(primary);
    if (it == by_primary.end()) continue;
    const auto name = entity_name.find(it->second->dxcc);
    // A "*" row shares its code with a DXCC entity and takes that entity's name, so one code does
    // not appear under two names. The row's own name serves only if no row without "*" has the
    // code.
    std::string ascii = exchange::ascii_from_cp437(cp437::from_utf8(name != entity_name.end() ? name->second : it->second->name));
    out[country] = {country, it->second->dxcc, ascii};
    found[country] = primary;
  }
  std::vector<exchange::DxccEntry> entries;
  // Old codes for numbers the table no longer holds are left behind here, as only listed countries
  // are looked up.
  for (const CountryEntry& c : build.countries) {
    auto it = out.find(c.country_number);
    if (it != out.end()) {
      entries.push_back(it->second);
      if (report) ++report->dxcc_mapped;
    } else if (report) {
      report->dxcc_unmapped.push_back(fixed::text(c.primary_prefix));
    }
  }
  // build.countries is ordered by primary prefix, so the entries have to be put in number order.
  std::sort(entries.begin(), entries.end(),
            [](const exchange::DxccEntry& a, const exchange::DxccEntry& b) { return a.country_no < b.country_no; });
  return entries;
}

// --- Region tables ---------------------------------------------------------

const char* region_source_name(RegionKind kind) {
  switch (kind) {
    case RegionKind::County: return "contee.txt";
    case RegionKind::State: return "stati.txt";
    case RegionKind::Province: break;
  }
  return "province.txt";
}

RegionTable parse_region_source(RegionKind kind, std::string_view text, std::vector<std::string>& errors) {
  RegionTable table(kind);
  const RegionLayout& l = table.layout();
  // A layout with region width 0 has only code and name; the others have all four fields.
  const size_t field_count = l.region_width ? 4 : 2;
  // Widths and names stand in the order of the fields on the line, so index f serves all three
  // lists.
  const int widths[] = {l.code_width, l.name_width, l.region_width, l.prefix_width};
  const char* names[] = {"code", "name", "region", "prefix"};
  int line_no = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view line = text_lines::next_line(rest);
    ++line_no;
    const std::string trimmed = fixed::trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::string where = std::string(region_source_name(kind)) + " line " + std::to_string(line_no) + ": ";

    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      const size_t bar = trimmed.find('|', start);
      // Converted to CP437 before the width test, so widths count characters: an accented letter
      // of two UTF-8 bytes counts as one. After the last bar the length passed to substr is far
      // too large, and substr cuts it at the end of the text.
      fields.push_back(fixed::trim(cp437::from_utf8(trimmed.substr(start, bar - start))));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    if (fields.size() != field_count) {
      errors.push_back(where + std::to_string(field_count) + " fields separated by \"|\" expected");
      continue;
    }
    bool ok = true;
    for (size_t f = 0; f < field_count; ++f) {
      // All fields are tested before the line is given up, so one line can yield several errors.
      if (fields[f].empty() || static_cast<int>(fields[f].size()) > widths[f]) {
        errors.push_back(where + names[f] + " \"" + cp437::to_utf8(fields[f]) + "\" must have 1 to " +
                         std::to_string(widths[f]) + " characters");
        ok = false;
      }
    }
    if (!ok) continue;
    // find_code gives 0 for an unknown code. The first line with a code stays and later ones are
    // refused.
    if (table.find_code(fields[0]) != 0) {
      errors.push_back(where + "code " + fields[0] + " repeated");
      continue;
    }
    table.add(fields[0], fields[1], field_count == 4 ? fields[2] : "", field_count == 4 ? fields[3] : "");
  }
  // A source with nothing but comments or bad lines is an error too, so it cannot replace a table
  // with an empty one.
  if (table.size() == 0) errors.push_back(std::string(region_source_name(kind)) + ": no region");
  return table;
}

RegionBuild build_region_files(const fs::path& src_dir, const fs::path& out_dir) {
  RegionBuild build;
  std::vector<RegionTable> tables;
  // The order is fixed: the counts below read tables by position, province, county, state.
  for (RegionKind kind : {RegionKind::Province, RegionKind::County, RegionKind::State}) {
    const fs::path src = src_dir / region_source_name(kind);
    ReadResult text = read_file(src);
    if (text.missing || text.error) {
      build.errors.push_back(text.error ? *text.error : src.string() + ": file not found");
      // The loop goes on to the other sources, so one run reports the errors of all three.
      continue;
    }
    tables.push_back(parse_region_source(kind, text.bytes, build.errors));
  }
  // A source that could not be read added an error but no table. Returning here is what makes the
  // three indices below valid, and nothing has been written yet.
  if (!build.ok()) return build;
  build.provinces = tables[0].size();
  build.counties = tables[1].size();
  build.states = tables[2].size();
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  // A failed write is recorded and the remaining tables are still written.
  for (const RegionTable& t : tables)
    if (IoError e = write_region_file(out_dir, t)) build.errors.push_back(*e);
  return build;
}

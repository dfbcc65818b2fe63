/*
 * Checks how a callsign is turned into a country number, and how the prefix and country files
 * behind that lookup are read and written. A PrefixTable is filled by add, either directly or from
 * a file, and hashes each prefix to a home slot with a chain into an overflow area. find matches
 * one exact text; find_country tries leading parts of the call and applies maritime and date
 * rules. walk_slots is a plain second implementation of find, used as the reference for it. Order
 * of insertion matters, because the first of two equal prefixes wins.
 */
#include "common/prefix_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <vector>

#include "common/fixed_text.h"
#include "tools/lib/table_builder.h"

namespace fs = std::filesystem;

namespace {

// The defaults of 0 describe a prefix whose country never changed. Otherwise old_until is the last
// day of the old country as yymmdd, such as 911231.
PrefixEntry entry(const char* prefix, int country, int old_country = 0, int old_until = 0) {
  PrefixEntry e;
  fixed::set(e.prefix, prefix);
  e.country_no = static_cast<int16_t>(country);
  e.old_country_no = static_cast<int16_t>(old_country);
  e.old_until_date = old_until;
  return e;
}

CountryEntry country(const char* prefix, int number, const char* name, const char* cont = "EU") {
  CountryEntry c;
  fixed::set(c.primary_prefix, prefix);
  c.country_number = static_cast<int16_t>(number);
  fixed::set(c.country_name, name);
  fixed::set(c.continent, cont);
  c.status = 'V';
  return c;
}

// The lookup as the table is defined: from the home slot of the text, along
// the chain, the first used slot whose text (trailing blanks removed)
// equals it.
const PrefixEntry* walk_slots(const PrefixTable& t, std::string_view text) {
  for (int s = PrefixTable::home_slot(text);; s = t.slots()[static_cast<size_t>(s)].next) {
    const PrefixTable::Slot& slot = t.slots()[static_cast<size_t>(s)];
    // The used flag decides whether a slot is filled, not its text: the empty prefix is itself a
    // valid entry in one of the tests, and it is also the first text probed.
    if (slot.used && fixed::text(slot.entry.prefix) == text) return &slot.entry;
    // 0 can mark the end of a chain because links lead into the overflow area, which starts at
    // kHomeSlots, and so never to slot 0.
    if (slot.next == 0) return nullptr;
  }
}

// Every leading part of text, and the part followed by a blank, a NUL and
// another character: find gives the slot walk's entry.
void expect_same_lookups(const PrefixTable& t, const std::string& text) {
  // Starts at length 0 and includes the full text, so "KH6" gives four parts and 16 probes. The
  // results are compared as pointers: find must return the very same slot, not just one with an
  // equal country.
  for (size_t n = 0; n <= text.size(); ++n) {
    const std::string part = text.substr(0, n);
    for (const std::string& probe : {part, part + " ", part + std::string(1, '\0'), part + "Q"})
      ASSERT_EQ(t.find(probe), walk_slots(t, probe)) << "\"" << probe << "\"";
  }
}

PrefixTable table_of(std::initializer_list<PrefixEntry> entries) {
  PrefixTable t;
  // Adds in list order, which decides the winner among equal prefixes and the order of the
  // overflow chain.
  for (const auto& e : entries) t.add(e);
  return t;
}

class PrefixTableFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "rivpref_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(PrefixTableRecords, ByteLayoutsRoundTrip) {
  const PrefixEntry p = entry("IS0", 2, 1, 911231);
  const auto pb = p.to_bytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pb.data()), 10), "IS0       ");
  EXPECT_EQ(pb[10], 2);
  EXPECT_EQ(pb[12], 1);
  EXPECT_EQ(fixed::get_i32(pb.data() + 14), 911231);
  // The low byte comes first: 911231 is 0xDE77F, so byte 14 holds 0x7F.
  EXPECT_EQ(pb[14], 911231 & 0xFF);
  EXPECT_EQ(PrefixEntry::from_bytes(pb.data()), p);

  const CountryEntry c = country("VP2E", 345, "Anguilla", "NA");
  const auto cb = c.to_bytes();
  const std::string s(reinterpret_cast<const char*>(cb.data()), cb.size());
  EXPECT_EQ(s.substr(0, 4), "VP2E");
  EXPECT_EQ(fixed::get_i16(cb.data() + 4), 345);
  EXPECT_EQ(s.substr(6, 20), "Anguilla            ");
  // Continent in bytes 26-27 and status in byte 28 follow the 20-byte name without a separator.
  EXPECT_EQ(s.substr(26, 3), "NAV");
  EXPECT_EQ(CountryEntry::from_bytes(cb.data()), c);
}

TEST(PrefixTableLookup, HashAsDefined) {
  EXPECT_EQ(prefix_hash("I"), 1681);
  EXPECT_EQ(prefix_hash("IS0"), 1812);
  // Padding blanks do not change the hash, so a prefix padded to its ten-byte field and the bare
  // text from a callsign reach the same home slot.
  EXPECT_EQ(prefix_hash("IS0       "), 1812);
  EXPECT_LT(prefix_hash("ZZZZZZZZ"), PrefixTable::kHomeSlots);
}

TEST(PrefixTableLookup, LongestPrefixMaritimeAndUnknown) {
  const PrefixTable t = table_of({entry("I", 1), entry("IS0", 2), entry("M", 9), entry("F", 3)});
  struct Case {
    const char* call;
    int country;
  };
  // The longest stored leading part wins: IS1ABC finds neither IS1 nor IS and falls back to I. MM
  // as a whole part before or after a slash, or not followed by a digit, means maritime mobile and
  // gives 0, while MM0ABC is an ordinary call under M. No match gives -1.
  const Case cases[] = {
      {"IS0ABC", 2}, {"IS0", 2},     {"I1ABC", 1},    {"IS1ABC", 1},     {"I", 1},
      {"F/I2XYZ", 3}, {"I2XYZ/F", 1}, {"MM0ABC", 9},  {"MM", 0},         {"M0ABC", 9},
      {"MMA", 0},     {"I2XYZ/MM", 0}, {"MM0ABC/MM", 0}, {"MM/I2XYZ", 0},
      {"ZZ9ZZ", -1},  {"IS0ABC    ", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(find_country(t, c.call, "01.01.93", 77), c.country) << c.call;
  // The last argument is returned only for a call with no text, whether empty or all NUL. An
  // unknown call still gives -1, as the empty table below shows.
  EXPECT_EQ(find_country(t, "", "01.01.93", 77), 77);
  EXPECT_EQ(find_country(t, std::string(10, '\0'), "01.01.93", 77), 77);
  EXPECT_EQ(find_country(PrefixTable(), "I2XYZ", "01.01.93", 77), -1);
}

TEST(PrefixTableLookup, DatedEntryGivesOldCountryUpToItsLastDay) {
  const PrefixTable t = table_of({entry("Y2", 7, 5, 901002), entry("OK", 7, 5, 911231)});
  EXPECT_EQ(find_country(t, "OK1ABC", "31.12.91", -1), 5);
  // The stored date is inclusive: 31.12.91 becomes 911231 and is still the old country, 920101 is
  // past it.
  EXPECT_EQ(find_country(t, "OK1ABC", "01.01.92", -1), 7);
  EXPECT_EQ(find_country(t, "OK1ABC", "15.06.75", -1), 5);
  // A QSO of the 2000s is after a change of the 1990s.
  EXPECT_EQ(find_country(t, "OK1ABC", "01.01.05", -1), 7);
  EXPECT_EQ(find_country(t, "Y21ABC", "02.10.90", -1), 5);
  EXPECT_EQ(find_country(t, "Y21ABC", "03.10.90", -1), 7);
}

TEST(PrefixTableLookup, SharedHashChainsThroughOverflowInOrder) {
  // Same characters in another order give the same hash, which this test relies on to force a
  // chain.
  ASSERT_EQ(prefix_hash("IS0"), prefix_hash("I0S"));
  const PrefixTable t = table_of({entry("IS0", 2), entry("I0S", 4), entry("IS0", 8)});
  EXPECT_EQ(find_country(t, "IS0ABC", "01.01.93", -1), 2);  // the first read wins
  EXPECT_EQ(find_country(t, "I0SAB", "01.01.93", -1), 4);
  const auto& home = t.slots()[1812];
  EXPECT_EQ(fixed::text(home.entry.prefix), "IS0");
  EXPECT_EQ(home.next, PrefixTable::kHomeSlots);  // second entry: first overflow slot
  // I0S and the second IS0. The duplicate is stored although a lookup never reaches it, because
  // the first IS0 comes earlier in the chain.
  EXPECT_EQ(t.overflow_used(), 2);
}

TEST(PrefixTableLookup, OverflowGrowsBeyondTwoThousandEntries) {
  // 6760 prefixes over a few hundred home slots: most go to the overflow area.
  PrefixTable t;
  std::vector<std::string> texts;
  // 26 * 26 * 10 = 6760 distinct texts, KAA0 to KZZ9.
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b)
      for (char d = '0'; d <= '9'; ++d) texts.push_back(std::string("K") + a + b + d);
  // Countries repeat after 400 entries: index 399 gets 400 and index 400 gets 1 again. The lookup
  // loop computes the same value to check that each text found its own entry.
  for (size_t i = 0; i < texts.size(); ++i) t.add(entry(texts[i].c_str(), static_cast<int>(i % 400) + 1));
  EXPECT_GT(t.overflow_used(), 2000);
  EXPECT_EQ(t.size(), static_cast<int>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i)
    ASSERT_EQ(find_country(t, texts[i] + "XY", "01.01.93", -1), static_cast<int>(i % 400) + 1) << texts[i];
  // Texts that would hash past the home area still work.
  t.add(entry("ZZZZZZZZZZ", 3));
  EXPECT_EQ(find_country(t, "ZZZZZZZZZZ", "01.01.93", -1), 3);
}

TEST(PrefixTableLookup, FindAgreesWithTheSlotWalkOnOddTexts) {
  // The field becomes "A", NUL, "B" and seven blanks. A comparison that stopped at the NUL, as C
  // string functions do, would confuse it with plain "A".
  PrefixEntry nul_inside = entry("A", 5);
  nul_inside.prefix[1] = '\0';
  nul_inside.prefix[2] = 'B';
  const PrefixTable t = table_of({entry("", 1), entry("K", 2), entry("KH6", 3), entry("ABCDEFGHIJ", 4), entry("ABCDEFGHJI", 10), nul_inside,
                                  entry("IS0", 6), entry("I0S", 7), entry("----------", 8), entry("Z9Z9Z9Z9Z9", 9)});
  for (const std::string& text : std::vector<std::string>{"KH6ABC", "ABCDEFGHIJKL", "IS0", "I0SX", "----------", "Z9Z9Z9Z9Z9",
                                                          std::string("A\0BC", 4), " K", "\xC4\xC4\xC4"})
    expect_same_lookups(t, text);
  EXPECT_EQ(t.find("ABCDEFGHIJ")->country_no, 4);
  EXPECT_EQ(t.find("ABCDEFGHJI")->country_no, 10);  // same hash and first eight bytes
  // The explicit length keeps the NUL and the B; built from the literal alone the string would end
  // after "A".
  EXPECT_EQ(t.find(std::string("A\0B", 3))->country_no, 5);
  EXPECT_EQ(t.find("KH6 "), nullptr);  // no stored text ends in a blank
}

// The tables of the real cty.dat and every callsign of MASTER.SCP.
TEST_F(PrefixTableFiles, FindAgreesWithTheSlotWalkOnRealCallsigns) {
  const fs::path cty = default_cty_path();
  if (!fs::exists(cty)) GTEST_SKIP() << cty << " not installed (Debian package hamradio-files)";
  // Writes the generated tables to the temporary directory, so the installed cty.dat is only read.
  ASSERT_TRUE(build_country_files(cty, dir_, std::nullopt, {}).ok());
  const PrefixTablesLoad load = load_prefix_tables(dir_);
  ASSERT_TRUE(load.ok()) << load.error;
  // If MASTER.SCP is absent the loop below ends at once, and only the fixed calls after it are
  // checked. The recorded count then shows 0.
  std::ifstream scp(cty.parent_path() / "MASTER.SCP");
  std::string line;
  int calls = 0;
  while (std::getline(scp, line))
    if (!line.empty() && line[0] != '#') {
      ++calls;
      expect_same_lookups(load.prefixes, fixed::rtrim(line));
      // A failed ASSERT inside the helper leaves only the helper. Without this check the loop
      // would go on and report failures for thousands of further calls.
      if (HasFatalFailure()) return;
    }
  for (const char* call : {"I2XYZ", "IS0ABC", "KH6ABC", "VP2EAA", "F/I2XYZ", "3D2CR", "UA0ABC"})
    expect_same_lookups(load.prefixes, call);
  RecordProperty("master_scp_calls", calls);
}

// A deleted entry keeps its record and its slot, with dashes as its prefix, so the entries after
// it keep their places.
TEST(PrefixTableLookup, DeletedEntriesNeverMatch) {
  const PrefixTable t = table_of({entry("----------", 0), entry("I", 1)});
  EXPECT_EQ(find_country(t, "I2XYZ", "01.01.93", -1), 1);
  EXPECT_TRUE(t.slots()[prefix_hash("----------")].entry.deleted());
}

TEST_F(PrefixTableFiles, LoadsBothFilesAndIgnoresTruncatedTail) {
  // The writers return an error value that is true on failure, hence ASSERT_FALSE for success.
  ASSERT_FALSE(write_prefix_file(dir_ / "prefissi.dat", {entry("I", 1), entry("IS0", 2), entry("K", 3)}));
  ASSERT_FALSE(write_country_file(dir_ / "paesi.dat", {country("I", 1, "Italy"), country("IS", 2, "Sardinia"),
                                                       country("K", 3, "United States", "NA")}));
  std::ofstream(dir_ / "prefissi.dat", std::ios::binary | std::ios::app) << "KH6    ";  // 7 stray bytes

  PrefixTablesLoad load = load_prefix_tables(dir_);
  ASSERT_TRUE(load.ok()) << load.error;
  // An incomplete record at the end is a warning, not an error: the three whole ones before it
  // load and the 7 extra bytes are dropped.
  ASSERT_EQ(load.warnings.size(), 1u);
  EXPECT_NE(load.warnings[0].find("prefissi.dat"), std::string::npos) << load.warnings[0];
  EXPECT_EQ(load.prefixes.size(), 3);
  EXPECT_EQ(find_country(load.prefixes, "IS0ABC", "01.01.93", -1), 2);
  EXPECT_EQ(load.countries.record_count(), 3);
  EXPECT_EQ(load.countries.name(2), "Sardinia");
  EXPECT_EQ(load.countries.continent(3), "NA");
  EXPECT_EQ(load.countries.primary_prefix(1), "I");
  EXPECT_EQ(load.countries.status(1), 'V');
  EXPECT_EQ(load.countries.find(4), nullptr);
}

TEST_F(PrefixTableFiles, MissingFilesGiveEmptyTablesAndCreateNothing) {
  PrefixTablesLoad load = load_prefix_tables(dir_);
  // Missing files are not an error. They leave one warning each and empty tables, in which any
  // call is unknown.
  EXPECT_TRUE(load.ok());
  EXPECT_EQ(load.warnings.size(), 2u);
  EXPECT_EQ(find_country(load.prefixes, "I2XYZ", "01.01.93", 5), -1);
  EXPECT_EQ(load.countries.record_count(), 0);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PrefixTableFiles, CountryNumberOutsideTheTableIsAnErrorNotACrash) {
  // Four records, so even 5 is outside the table, as are 401 and -2. Each bad number has to appear
  // in the error text, and the one good record still loads.
  ASSERT_FALSE(write_country_file(dir_ / "PAESI.DAT", {country("I", 1, "Italy"), country("IS", 5, "Sardinia"),
                                                       country("K", 401, "Nowhere"), country("F", -2, "Bad")}));
  PrefixTablesLoad load = load_prefix_tables(dir_);  // found in capitals too
  EXPECT_FALSE(load.ok());
  for (const char* n : {"5", "401", "-2"}) EXPECT_NE(load.error.find(n), std::string::npos) << load.error;
  EXPECT_EQ(load.countries.name(1), "Italy");
  EXPECT_EQ(load.countries.find(5), nullptr);
  // name gives an empty text for a number outside the table, so callers may pass a damaged country
  // number without checking it first.
  EXPECT_EQ(load.countries.name(401), "");
  EXPECT_EQ(load.countries.name(-2), "");
}

TEST_F(PrefixTableFiles, WritersRoundTripInFileOrder) {
  const std::vector<PrefixEntry> prefixes = {entry("K", 3), entry("I", 1, 2, 911231), entry("----------", 0)};
  // Country 2 stands before country 1 and a deleted prefix comes last: the files keep the given
  // order, neither sorted nor stripped.
  const std::vector<CountryEntry> countries = {country("3D2", 2, "Fiji", "OC"), country("I", 1, "Italy")};
  ASSERT_FALSE(write_prefix_file(dir_ / "prefissi.dat", prefixes));
  ASSERT_FALSE(write_country_file(dir_ / "paesi.dat", countries));
  EXPECT_EQ(fs::file_size(dir_ / "prefissi.dat"), 3u * PrefixEntry::kSize);
  EXPECT_EQ(fs::file_size(dir_ / "paesi.dat"), 2u * CountryEntry::kSize);
  EXPECT_EQ(read_prefix_file(dir_ / "prefissi.dat"), prefixes);
  EXPECT_EQ(read_country_file(dir_ / "paesi.dat"), countries);
}

}  // namespace

/*
 * Checks the builder that turns a cty.dat country file and the region source lists into the
 * station's table files. parse_cty splits the text into entities, build_country_tables makes
 * numbered countries and prefix entries of them, and build_country_files does the same from file
 * to folder, with older tables as an optional starting point. Many expectations go through
 * find_country, because a table with plausible entries can still send a call to the wrong country.
 * Several tests share the text kCty, so one call added there shifts the expected lists, counts and
 * country numbers in more than one of them.
 */
#include "tools/lib/table_builder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "common/fixed_text.h"
#include "common/qso_record.h"

namespace fs = std::filesystem;

namespace {

// A small country file with the features that matter: overrides, exact
// calls, redundant prefixes, a "*" entity, a "/x" primary and a long name.
constexpr const char* kCty =
    "Italy:                    15:  28:  EU:   42.82:   -12.58:    -1.0:  I:\n"
    "    I,IK,IQ1(15)[28],=II0PN/MM(40),\n"
    "    IK0<41.9/-12.5>;\n"
    "Sardinia:                 15:  28:  EU:   40.15:    -9.27:    -1.0:  IS:\n"
    "    IM0(15)[28]{EU}~-1.0~,IS0,IS0A,=IS0XYZ;\n"
    "Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:\n"
    "    IT9,IW9;\n"
    "Fiji:                     32:  56:  OC:  -17.78:  -177.92:   -12.0:  3D2:\n"
    "    3D2;\n"
    "Conway Reef:              32:  56:  OC:  -22.00:  -175.00:   -12.0:  3D2/c:\n"
    "    =3D2C,=3D2CR,=3D2ABCDEFGHIJ;\n"
    "Sov Mil Order of Malta:   15:  28:  EU:   41.90:   -12.43:    -1.0:  1A:\n"
    "    1A;\n";

// gtest makes a new fixture object for each test, so each one works in a folder of its own and
// tables written by one test can't be taken for the previous tables of another.
class TableBuilderTest : public ::testing::Test {
 protected:
  // mkdtemp writes the unique name over the six X's in place, which is why the template is a
  // writable string and why dir_ is taken from it only after the call. If the folder can't be
  // made, the assertion ends SetUp and gtest doesn't run the test body.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "rivtab_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Keeps the order of the entries, so comparing the result with a list checks the order of the
  // table as well as its contents. The padding of the fixed-width field is dropped.
  static std::vector<std::string> texts(const std::vector<PrefixEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(fixed::text(e.prefix));
    return out;
  }
  // The result points into the vector passed in and is good only until that vector is changed or
  // reassigned, as b is between builds. It is null when no country has the prefix; callers that
  // dereference it at once rely on the country being there.
  static const CountryEntry* by_primary(const std::vector<CountryEntry>& cs, const std::string& p) {
    for (const auto& c : cs)
      if (fixed::text(c.primary_prefix) == p) return &c;
    return nullptr;
  }

  fs::path dir_;
};

// Entities keep the order of the file, and calls marked "=" go to a list apart from the prefixes.
// The overrides in (), [], <>, {} and ~~ are cut off: IM0(15)[28]{EU}~-1.0~ becomes IM0. The star
// of *IT9 becomes a flag, while 3D2/c keeps its slash here; that changes only when the tables are
// built.
TEST_F(TableBuilderTest, ParsesEntitiesAndStripsOverrides) {
  CtyFile cty = parse_cty(kCty);
  ASSERT_TRUE(cty.errors.empty()) << cty.errors.front();
  ASSERT_EQ(cty.entities.size(), 6u);
  EXPECT_EQ(cty.entities[0].prefixes, (std::vector<std::string>{"I", "IK", "IQ1", "IK0"}));
  EXPECT_EQ(cty.entities[0].exact_calls, (std::vector<std::string>{"II0PN/MM"}));
  EXPECT_EQ(cty.entities[1].prefixes.front(), "IM0");
  EXPECT_TRUE(cty.entities[2].starred);
  EXPECT_EQ(cty.entities[4].primary, "3D2/c");
  EXPECT_EQ(cty.entities[3].continent, "OC");

  // The prefix list of an entity ends at a semicolon, and running into the end of the text without
  // one is an error. So is a list that no entity header precedes, as in the second case.
  CtyFile bad = parse_cty("Italy: 15: 28: EU: 42.82: -12.58: -1.0: I:\n    I,IK\n");
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_NE(bad.errors[0].find(";"), std::string::npos) << bad.errors[0];
  EXPECT_FALSE(parse_cty("    I,IK;\n").errors.empty());
}

TEST_F(TableBuilderTest, FreshTablesNumberedInPrimaryOrderWithoutRedundancy) {
  CountryBuild b = build_country_tables(parse_cty(kCty), {});
  ASSERT_TRUE(b.ok()) << b.error;
  std::vector<std::string> primaries;
  for (const auto& c : b.countries) primaries.push_back(fixed::raw(c.primary_prefix));
  EXPECT_EQ(primaries, (std::vector<std::string>{"1A  ", "3D2 ", "3D2C", "I   ", "IS  ", "IT9 "}));
  for (size_t i = 0; i < b.countries.size(); ++i) {
    EXPECT_EQ(b.countries[i].country_number, static_cast<int>(i) + 1);
    EXPECT_EQ(b.countries[i].status, 'V');
  }
  EXPECT_EQ(fixed::raw(b.countries[0].country_name), "S.M.O.M.            ");
  EXPECT_EQ(fixed::raw(b.countries[1].continent), "OC");

  // IK, IQ1, IK0 under I and IS0A under IS0 give nothing new. Conway Reef has
  // no prefix: its exact calls of 5 to 10 characters stand in for one.
  EXPECT_EQ(texts(b.prefixes), (std::vector<std::string>{"1A", "3D2", "3D2CR", "I", "IM0", "IS0", "IT9", "IW9"}));
  EXPECT_EQ(b.report.prefixes_redundant, 4);
  // kCty has five exact calls and only 3D2CR is written. II0PN/MM and IS0XYZ belong to countries
  // that have prefixes, 3D2C has 4 characters and 3D2ABCDEFGHIJ has 13.
  EXPECT_EQ(b.report.exact_calls_skipped, 4);
  EXPECT_TRUE(b.report.countries_without_prefix.empty());
  EXPECT_EQ(b.report.starred_included, 1);
  EXPECT_EQ(b.report.countries_added, 6);

  // The expected numbers are places in the list of primaries above. IK0ABC must reach 4 through
  // the plain I, which shows that dropping IK0 as redundant lost nothing.
  PrefixTable t;
  for (const auto& e : b.prefixes) t.add(e);
  EXPECT_EQ(find_country(t, "IK0ABC", "01.01.93", -1), 4);
  EXPECT_EQ(find_country(t, "IS0AB", "01.01.93", -1), 5);
  EXPECT_EQ(find_country(t, "IT9ABC", "01.01.93", -1), 6);
  EXPECT_EQ(find_country(t, "3D2CR", "01.01.93", -1), 3);
  EXPECT_EQ(find_country(t, "3D2CA", "01.01.93", -1), 2);  // 3D2C is too short to be written
}

// The rules for cty.dat's loose ends: KG4 shared by the USA and Guantanamo,
// countries reached by exact calls only, long names.
TEST_F(TableBuilderTest, KG4ExactCallCountriesAndShortNames) {
  // Each entity is here for one rule. Italy's 4U catches calls of the ITU that get no entry of
  // their own, 4U1VIC is claimed by both Vienna and Austria, the only call of Peter 1 Island is
  // too short to be written by default, and two names are longer than 20 characters.
  constexpr const char* kRules =
      "United States of America: 05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
      "    K,W,=KG4XYZ;\n"
      "Guantanamo Bay:           08:  11:  NA:   20.00:    75.00:     5.0:  KG4:\n"
      "    KG4,=KG44WW,=KG4AC,=KG4SS,=W1AW/KG4;\n"
      "Italy:                    15:  28:  EU:   42.82:   -12.58:    -1.0:  I:\n"
      "    4U,I;\n"
      "ITU HQ:                   14:  28:  EU:   46.17:    -6.05:    -1.0:  4U1I:\n"
      "    =4U1ITU,=4U1A;\n"
      "Vienna Intl Ctr:          15:  28:  EU:   48.20:   -16.30:    -1.0:  *4U1V:\n"
      "    =4U1VIC;\n"
      "Austria:                  15:  28:  EU:   47.33:   -13.33:    -1.0:  OE:\n"
      "    OE,=4U1VIC;\n"
      "Peter 1 Island:           12:  72:  SA:  -68.77:    90.58:     4.0:  3Y/p:\n"
      "    =3Y0X;\n"
      "British Virgin Islands:   08:  11:  NA:   18.73:    64.48:     4.0:  VP2V:\n"
      "    VP2V;\n";
  CountryBuild b = build_country_tables(parse_cty(kRules), {});
  ASSERT_TRUE(b.ok()) << b.error;
  // 4U1VIC stands under two entities, and settling that in favour of Vienna must not raise a
  // warning.
  EXPECT_TRUE(b.report.warnings.empty()) << b.report.warnings.front();
  PrefixTable t;
  for (const auto& e : b.prefixes) t.add(e);
  // Captures t and b by reference, so the same lambda serves the second build below. Both must be
  // refilled before it is called again: numbers from an old t would be looked up among the
  // countries of a new b. The "?" means that no country has the number found.
  auto primary = [&](const char* call) {
    const int n = find_country(t, call, "01.06.23", -1);
    for (const auto& c : b.countries)
      if (c.country_number == n) return fixed::text(c.primary_prefix);
    return std::string("?");
  };
  // By default Guantanamo gets only its five-character calls KG4AC and KG4SS. Its prefix KG4 is
  // not written for it, so KG4ABC and even KG4AB fall to K, and so do KG44WW and W1AW/KG4, though
  // they would fit the field. 4U1A has four characters, gets no entry and ends at Italy's 4U.
  const std::pair<const char*, const char*> cases[] = {
      {"KG4ABC", "K"},    {"KG4AB", "K"},     {"KG4AC", "KG4"},  {"KG4SS", "KG4"},
      {"KG44WW", "K"},    {"W1AW/KG4", "K"},  {"4U1ITU", "4U1I"}, {"4U1A", "I"},
      {"4U1VIC", "4U1V"}, {"OE1ABC", "OE"},   {"3Y0X", "?"},
  };
  for (const auto& [call, expected] : cases) EXPECT_EQ(primary(call), expected) << call;
  EXPECT_EQ(b.report.countries_without_prefix, (std::vector<std::string>{"Peter 1 Island"}));
  // "KG4" of the USA is redundant under "K".
  EXPECT_EQ(texts(b.prefixes),
            (std::vector<std::string>{"4U1ITU", "4U1VIC", "4U", "I", "K", "W", "KG4AC", "KG4SS", "OE", "VP2V"}));
  EXPECT_EQ(fixed::text(by_primary(b.countries, "K")->country_name), "United States");
  EXPECT_EQ(fixed::text(by_primary(b.countries, "VP2V")->country_name), "British Virgin Is.");

  // All exact calls: Guantanamo's other calls too, and the short ones.
  CountryBuildOptions exact;
  // With this option the short calls 4U1A and 3Y0X are written too, so Peter 1 Island can be
  // reached, under its stored primary 3YP. KG4ABC stays with K: the option adds exact calls and
  // doesn't give the prefix KG4 back to Guantanamo.
  exact.with_exact_calls = true;
  b = build_country_tables(parse_cty(kRules), exact);
  ASSERT_TRUE(b.ok());
  t.clear();
  for (const auto& e : b.prefixes) t.add(e);
  for (const auto& [call, expected] :
       {std::pair{"KG44WW", "KG4"}, {"W1AW/KG4", "KG4"}, {"KG4ABC", "K"}, {"4U1A", "4U1I"}, {"3Y0X", "3YP"}})
    EXPECT_EQ(primary(call), expected) << call;

  // An import keeps the names of existing countries, also those found by a
  // name cut at 20 characters.
  auto country = [](const char* p, int n, const char* name) {
    CountryEntry c;
    fixed::set(c.primary_prefix, p);
    c.country_number = static_cast<int16_t>(n);
    fixed::set(c.country_name, name);
    c.status = 'V';
    return c;
  };
  // Neither KX nor VP2 is a primary in kRules, so only the names can match: the first is the full
  // name cut at 20 characters, the second the shortened one. A match keeps the old primary prefix
  // as well, hence no K in the result; finding K would mean that the USA had been added a second
  // time.
  b = build_country_tables(parse_cty(kRules), {},
                           {country("KX", 2, "United States of Ame"), country("VP2", 1, "British Virgin Is.")});
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b.report.countries_kept, 2);
  EXPECT_EQ(fixed::text(by_primary(b.countries, "KX")->country_name), "United States of Ame");
  EXPECT_EQ(fixed::text(by_primary(b.countries, "VP2")->country_name), "British Virgin Is.");
  EXPECT_EQ(by_primary(b.countries, "K"), nullptr);

  // The limit is 20 characters. "Democratic Island Republic" has 26; shortening either word alone
  // leaves 22, so both are shortened, giving 18. "Federal Islandia Republic X" has 27 and still 23
  // with "Rep.", so it is cut at 20, which also takes the full stop.
  const std::pair<const char*, const char*> names[] = {
      {"Sovereign Military Order of Malta", "S.M.O.M."},
      {"Central African Republic", "Central African Rep."},
      {"Republic of the Congo", "Republic of Congo"},
      {"Dem. Rep. of the Congo", "Dem. Rep. of Congo"},
      {"Cocos (Keeling) Islands", "Cocos (Keeling) Is."},
      {"St. Pierre & Miquelon", "St.Pierre & Miquelon"},
      {"Democratic Island Republic", "Democratic I. Rep."},        // words only while too long
      {"Federal Islandia Republic X", "Federal Islandia Rep"},     // no word inside another; then cut
      {"Solomon Islands", "Solomon Islands"},                      // short enough: untouched
      {"Republic of the Fiji", "Republic of the Fiji"},       // 20 characters
  };
  for (const auto& [name, expected] : names) EXPECT_EQ(short_country_name(name), expected) << name;
}

TEST_F(TableBuilderTest, OptionsForExactCallsAndDxccOnly) {
  CountryBuildOptions exact;
  exact.with_exact_calls = true;
  CountryBuild b = build_country_tables(parse_cty(kCty), exact);
  ASSERT_TRUE(b.ok());
  // Exact calls fitting 10 characters, unless the entry their lookup falls
  // to gives the same country and zones: the exact call 3D2C does not
  // stand for 3D2CR, and II0PN/MM has a zone of its own.
  EXPECT_EQ(texts(b.prefixes), (std::vector<std::string>{"1A", "3D2", "3D2C", "3D2CR", "I", "II0PN/MM", "IM0",
                                                          "IS0", "IT9", "IW9"}));
  // Of the five exact calls three are written. IS0XYZ is left out as well, since IS0 already gives
  // its country, but that doesn't count as skipped.
  EXPECT_EQ(b.report.exact_calls_skipped, 1);  // 3D2ABCDEFGHIJ is too long

  CountryBuildOptions dxcc;
  dxcc.dxcc_only = true;
  b = build_country_tables(parse_cty(kCty), dxcc);
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b.countries.size(), 5u);
  EXPECT_EQ(b.report.starred_left_out, 1);
  PrefixTable t;
  for (const auto& e : b.prefixes) t.add(e);
  EXPECT_EQ(find_country(t, "IT9ABC", "01.01.93", -1), by_primary(b.countries, "I")->country_number);
}

TEST_F(TableBuilderTest, ImportKeepsNumbersAppendsNewAndLeavesVanished) {
  auto country = [](const char* p, int n, const char* name) {
    CountryEntry c;
    fixed::set(c.primary_prefix, p);
    c.country_number = static_cast<int16_t>(n);
    fixed::set(c.country_name, name);
    fixed::set(c.continent, "EU");
    c.status = 'V';
    return c;
  };
  // The numbers are deliberately not in the order of the prefixes, so a build that simply
  // renumbered the countries would be noticed. Sardinia is IS in kCty and IS0 here, which leaves
  // its name as the only link. East Germany isn't in kCty at all.
  const std::vector<CountryEntry> old_countries = {
      country("I", 3, "Italia"),      // by primary prefix, renamed by the user
      country("IS0", 1, "Sardinia"),  // by name
      country("Y2", 2, "East Germany"),
  };
  // cty.dat knows only the present, so a dated entry can come only from the old table. This one
  // sends IS0 to country 3 up to and including 31.12.91, written 911231, and to country 1 from the
  // next day.
  PrefixEntry dated;
  fixed::set(dated.prefix, "IS0");
  dated.country_no = 1;
  dated.old_country_no = 3;
  dated.old_until_date = 911231;
  PrefixEntry gone;
  fixed::set(gone.prefix, "Y2");
  gone.country_no = 2;
  ASSERT_FALSE(write_country_file(dir_ / "paesi.dat", old_countries));
  ASSERT_FALSE(write_prefix_file(dir_ / "prefissi.dat", {dated, gone}));
  const fs::path cty = dir_ / "cty.dat";
  // The unnamed stream is destroyed at the end of the statement, which closes the file, so the
  // build below reads it complete.
  std::ofstream(cty) << kCty;

  // The second argument is the folder written to and the third the one holding the previous
  // tables. Here they are the same, so the old files must be read before they are replaced.
  CountryBuild b = build_country_files(cty, dir_, dir_, {});
  ASSERT_TRUE(b.ok()) << b.error;
  EXPECT_EQ(b.report.countries_kept, 2);
  EXPECT_EQ(b.report.countries_added, 4);
  // Y2 loses its prefix entry but the country stays under number 2. The table therefore has 3 + 4
  // = 7 countries, and the new ones take the numbers from 4, after the highest old one.
  EXPECT_EQ(b.report.countries_vanished, 1);
  EXPECT_EQ(b.report.dated_kept, 1);
  EXPECT_EQ(b.report.previous_prefixes_dropped, 1);

  PrefixTablesLoad load = load_prefix_tables(dir_);
  ASSERT_TRUE(load.ok()) << load.error;
  const CountryTable& ct = load.countries;
  ASSERT_EQ(ct.record_count(), 7);
  EXPECT_EQ(ct.name(3), "Italia");
  EXPECT_EQ(ct.primary_prefix(1), "IS0");
  EXPECT_EQ(ct.name(2), "East Germany");
  // New countries follow in primary-prefix order.
  EXPECT_EQ(ct.primary_prefix(4), "1A");
  EXPECT_EQ(ct.primary_prefix(5), "3D2");
  EXPECT_EQ(ct.primary_prefix(6), "3D2C");
  EXPECT_EQ(ct.primary_prefix(7), "IT9");
  // The file stays in order of primary prefix.
  std::vector<std::string> order;
  for (const auto& c : ct.records()) order.push_back(fixed::text(c.primary_prefix));
  EXPECT_EQ(order, (std::vector<std::string>{"1A", "3D2", "3D2C", "I", "IS0", "IT9", "Y2"}));

  EXPECT_EQ(find_country(load.prefixes, "I2XYZ", "01.01.93", -1), 3);
  EXPECT_EQ(find_country(load.prefixes, "IS0BCD", "31.12.91", -1), 3);  // history kept
  EXPECT_EQ(find_country(load.prefixes, "IS0BCD", "01.01.92", -1), 1);
  EXPECT_EQ(find_country(load.prefixes, "IM0ABC", "01.01.92", -1), 1);

  // Importing the same file again changes nothing.
  const std::string before = read_file(dir_ / "paesi.dat").bytes + read_file(dir_ / "prefissi.dat").bytes;
  // This run takes the output of the first as its previous tables. The four countries just added
  // now count as existing, and the vanished Y2 and the dated IS0 have to survive a second time.
  ASSERT_TRUE(build_country_files(cty, dir_, dir_, {}).ok());
  EXPECT_EQ(read_file(dir_ / "paesi.dat").bytes + read_file(dir_ / "prefissi.dat").bytes, before);
}

// The primaries run from Q0 to Q400 and fit the four-character field, so the number of countries
// is what the build refuses. The refusal must come before paesi.dat is written, and the error must
// name the count.
TEST_F(TableBuilderTest, TooManyCountriesWritesNothing) {
  std::string big;
  for (int i = 0; i < 401; ++i)
    big += "Land " + std::to_string(i) + ": 1: 1: EU: 0: 0: 0: Q" + std::to_string(i) + ":\n    Q" +
           std::to_string(i) + ";\n";
  const fs::path cty = dir_ / "cty.dat";
  std::ofstream(cty) << big;
  CountryBuild b = build_country_files(cty, dir_ / "out", std::nullopt, {});
  EXPECT_FALSE(b.ok());
  EXPECT_NE(b.error.find("401"), std::string::npos) << b.error;
  EXPECT_FALSE(fs::exists(dir_ / "out" / "paesi.dat"));
  EXPECT_FALSE(build_country_files(dir_ / "none.dat", dir_ / "out", std::nullopt, {}).ok());
}

TEST_F(TableBuilderTest, RegionSourcesOfTheRepository) {
  RegionBuild b = build_region_files(fs::path(RIV_SOURCE_DIR) / "data" / "regions", dir_);
  ASSERT_TRUE(b.ok()) << b.errors.front();
  EXPECT_EQ(b.provinces, 107);
  EXPECT_EQ(b.counties, 95);
  EXPECT_EQ(b.states, 50);
  AwardTables t = load_award_tables(dir_);
  EXPECT_TRUE(t.warnings.empty());
  // One record takes 32 bytes, so the size shows that no record is missing and nothing else is in
  // the file.
  EXPECT_EQ(fs::file_size(dir_ / "province.dat"), 107u * 32);

  // Every province carries the call area of its region, and every region has
  // all of its provinces (the 107 in use since 2017).
  struct Area {
    const char* prefix;
    int provinces;
  };
  // Call area and number of provinces for each region; the numbers add up to the 107 expected
  // above. The keys must match the region names in the source letter for letter, abbreviations
  // such as "Friuli V.G." included.
  const std::map<std::string, Area> area = {
      {"Lazio", {"I0", 5}},         {"Umbria", {"I0", 2}},       {"Piemonte", {"I1", 8}},
      {"Liguria", {"I1", 4}},       {"Valle d'Aosta", {"IX1", 1}}, {"Lombardia", {"I2", 12}},
      {"Veneto", {"I3", 7}},        {"Trentino A.A.", {"IN3", 2}}, {"Friuli V.G.", {"IV3", 4}},
      {"Emilia-Romagna", {"I4", 9}}, {"Toscana", {"I5", 10}},     {"Marche", {"I6", 5}},
      {"Abruzzo", {"I6", 4}},       {"Puglia", {"I7", 6}},       {"Basilicata", {"I7", 2}},
      {"Molise", {"I8", 2}},        {"Campania", {"I8", 5}},     {"Calabria", {"I8", 5}},
      {"Sicilia", {"IT9", 9}},      {"Sardegna", {"IS0", 5}}};
  std::map<std::string, int> counted;
  for (const Region& r : t.provinces.regions()) {
    auto it = area.find(fixed::rtrim(r.region));
    ASSERT_NE(it, area.end()) << r.region;
    EXPECT_EQ(fixed::rtrim(r.prefix), it->second.prefix) << r.code;
    ++counted[it->first];
  }
  // Goes through area and not through counted, so that a region without a single province is
  // noticed too: counted[region] then gives 0.
  for (const auto& [region, a] : area) EXPECT_EQ(counted[region], a.provinces) << region;

  // Codes are written in the notes in capitals: a code with anything else
  // could never be found.
  for (const RegionTable* table : {&t.provinces, &t.counties, &t.states})
    for (const Region& r : table->regions())
      EXPECT_TRUE(std::all_of(r.code.begin(), r.code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
          << r.code;
  // The name holds one CP437 byte for the accented letter. In the literal the escape \x8d ends
  // only because "-" is not a hex digit; a letter from a to f after it would be read as part of
  // the number.
  const Region& fc = t.provinces.at(t.provinces.find_code("FC"));
  EXPECT_EQ(fixed::rtrim(fc.name), "Forl\x8d-Cesena");  // CP437 i-grave
  EXPECT_EQ(fixed::rtrim(t.counties.at(t.counties.find_code("ROC")).name), "Ross and Cromarty");
  EXPECT_EQ(fixed::rtrim(t.states.at(t.states.find_code("HI")).name), "Hawaii");
}

TEST_F(TableBuilderTest, BadRegionSourceNamesTheLineAndWritesNothing) {
  std::vector<std::string> errors;
  parse_region_source(RegionKind::Province,
                      "# comment\nMI|Milano|Lombardia|I2\nRC|Reggio di Calabria|Calabria|I8\n"
                      "MI|Milano|Lombardia|I2\nTO|Torino|Piemonte\n",
                      errors);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("line 3"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("repeated"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("line 5"), std::string::npos) << errors[2];

  fs::create_directories(dir_ / "src");
  std::ofstream(dir_ / "src" / "province.txt") << "MI|Milano|Lombardia|I2\n";
  std::ofstream(dir_ / "src" / "contee.txt") << "KENT|Kent\n";
  std::ofstream(dir_ / "src" / "stati.txt") << "HI|Hawaii\n";
  // One refused source stops the whole build: the folder is not even created, so new provinces
  // can't end up beside old counties.
  EXPECT_FALSE(build_region_files(dir_ / "src", dir_ / "out").ok());
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// The tables generated from the real cty.dat resolve real callsigns.
TEST_F(TableBuilderTest, RealCtyDatResolvesCallsigns) {
  const fs::path cty = default_cty_path();
  if (!fs::exists(cty)) GTEST_SKIP() << cty << " not installed (Debian package hamradio-files)";
  CountryBuild b = build_country_files(cty, dir_, std::nullopt, {});
  ASSERT_TRUE(b.ok()) << b.error;
  PrefixTablesLoad load = load_prefix_tables(dir_);
  ASSERT_TRUE(load.ok()) << load.error;
  EXPECT_TRUE(load.warnings.empty());

  struct Case {
    const char* call;
    const char* primary;  // "" for maritime mobile
  };
  // The expected values are primaries as the table stores them, 3D2C and not 3D2/c. They depend on
  // the installed cty.dat, so a case can change with that file while the code stays the same. The
  // slash forms need care: F/I2XYZ counts for F and I2XYZ/P for I, but MM on either side belongs
  // to no country, while MM0ABC is an ordinary Scottish call.
  const Case cases[] = {
      {"I2XYZ", "I"},      {"IS0ABC", "IS"},  {"IT9ABC", "IT9"}, {"K1ABC", "K"},     {"KH6ABC", "KH6"},
      {"VP2EAA", "VP2E"},  {"F/I2XYZ", "F"},  {"I2XYZ/P", "I"},  {"JA1ABC", "JA"},   {"VK2ABC", "VK"},
      {"G3ABC", "G"},      {"GM3ABC", "GM"},  {"DL1ABC", "DL"},  {"UA3ABC", "UA"},   {"UA0ABC", "UA9"},
      {"VE3ABC", "VE"},    {"ZS6ABC", "ZS"},  {"PY2ABC", "PY"},  {"4X1AB", "4X"},    {"3D2CR", "3D2C"},
      {"MM0ABC", "GM"},    {"MMABC", ""},
      // Special entities and portable forms, checked against cty.dat.
      {"KL7ABC", "KL"},    {"AL7AB", "KL"},   {"VP2MAA", "VP2M"}, {"VP2VAA", "VP2V"}, {"3D2AG/P", "3D2R"},
      {"KG4ABC", "K"},     {"KG4AC", "KG4"},  {"KG4SS", "KG4"},   {"4U1ITU", "4U1I"}, {"4U1UN", "4U1U"},
      {"4U1VIC", "4U1V"},  {"VK0EK", "VK0H"}, {"SV2ASP", "SVA"},
      {"FO5AB", "FO"},     {"VK9XX", "VK9X"}, {"VK9NX", "VK9N"},  {"ZL7AB", "ZL7"},   {"CE0YAA", "CE0Y"},
      {"CE0ZAA", "CE0Z"},  {"9M2AB", "9M2"},  {"9M6AB", "9M6"},   {"9W6AB", "9M6"},   {"UA2FAB", "UA2"},
      {"UA9FAB", "UA"},    {"UA9KAB", "UA9"}, {"RI1FJ", "R1FJ"},  {"KH7KAB", "KH7K"}, {"KP4ABC", "KP4"},
      {"IM0ABC", "IS"},    {"IG9AB", "IG9"},  {"TA1AB", "TA1"},   {"TA2AB", "TA"},    {"4K4AB", "4J"},
      {"HK0MA", "HK0M"},   {"FT5ZA", "FTZ"},  {"2E0ABC", "G"},    {"MD0ABC", "GD"},   {"SV5/I1ABC", "SV5"},
      {"HB0/DL1A", "HB0"}, {"I2XYZ/MM", ""}, {"MM/I2XYZ", ""},   {"GB0SM/MM", ""},
  };
  for (const auto& c : cases) {
    const int n = find_country(load.prefixes, c.call, "01.06.23", -1);
    if (*c.primary == '\0') {
      EXPECT_EQ(n, 0) << c.call;
      continue;
    }
    // The number must be positive before it is used to look up a prefix and a name. As an
    // assertion it ends the test at the first unresolved call, whereas a wrong country only fails
    // its own case.
    ASSERT_GT(n, 0) << c.call;
    EXPECT_EQ(load.countries.primary_prefix(n), c.primary) << c.call << " -> " << load.countries.name(n);
  }
  EXPECT_EQ(load.countries.name(find_country(load.prefixes, "IT9ABC", "01.06.23", -1)), "Sicily");
  EXPECT_EQ(load.countries.name(find_country(load.prefixes, "K1ABC", "01.06.23", -1)), "United States");
  EXPECT_EQ(load.countries.name(find_country(load.prefixes, "1A0KM", "01.06.23", -1)), "S.M.O.M.");
  EXPECT_LE(load.countries.record_count(), kMaxCountries);
}

}  // namespace

TEST_F(TableBuilderTest, EntityCodesFromCtyCsvStayWithTheirCountriesOnUpdate) {
  const fs::path cty = dir_ / "cty.dat";
  std::ofstream(cty) << kCty;
  // No option names this file; it is found because it lies beside cty.dat. The third field is the
  // entity code. Five lines match countries of kCty, 1A has none and is reported, and the
  // malformed last line doesn't make the build fail.
  std::ofstream(dir_ / "cty.csv") << "I,Italy,248,EU,15,28,42.82,-12.58,-1.0,I IK;\n"
                                     "IS,Sardinia,225,EU,15,28,40.15,-9.27,-1.0,IS0;\n"
                                     "*IT9,Sicily,248,EU,15,28,37.50,-14.00,-1.0,IT9;\n"
                                     "3D2,Fiji,176,OC,32,56,-17.78,-177.92,-12.0,3D2;\n"
                                     "3D2/c,Conway Reef,489,OC,32,56,-22.00,-175.00,-12.0,=3D2C;\n"
                                     "bad line\n";
  CountryBuild b = build_country_files(cty, dir_, std::nullopt, {});
  ASSERT_TRUE(b.ok()) << b.error;
  EXPECT_TRUE(b.report.dxcc_written);
  EXPECT_EQ(b.report.dxcc_mapped, 5);
  EXPECT_EQ(b.report.dxcc_unmapped, std::vector<std::string>{"1A"});
  // Reads the files again at each call, so it shows the state after the latest build. The code is
  // found by country number, which is why an update must not renumber. "none" is a country without
  // a code, "no country" a missing one.
  auto code_of = [&](const char* primary) {
    const exchange::DxccMap m = exchange::read_dxcc_file(dir_ / exchange::kDxccFileName);
    const PrefixTablesLoad load = load_prefix_tables(dir_);
    for (const CountryEntry& c : load.countries.records())
      if (fixed::text(c.primary_prefix) == primary) {
        const exchange::DxccEntry* e = m.find(c.country_number);
        return e ? std::to_string(e->dxcc) + " " + e->name : std::string("none");
      }
    return std::string("no country");
  };
  EXPECT_EQ(code_of("I"), "248 Italy");
  EXPECT_EQ(code_of("IT9"), "248 Italy");  // the name of the DXCC entity, not of the WAE one
  EXPECT_EQ(code_of("3D2C"), "489 Conway Reef");
  EXPECT_EQ(code_of("1A"), "none");

  // Sicily gone from both files: its country stays, and so does its code.
  std::string cty_text = kCty;
  // Cuts from the header of Sicily up to that of Fiji, so its prefix line goes too and the text
  // stays well formed.
  cty_text.erase(cty_text.find("Sicily:"), cty_text.find("Fiji:") - cty_text.find("Sicily:"));
  std::ofstream(cty, std::ios::trunc) << cty_text;
  std::ofstream(dir_ / "cty.csv", std::ios::trunc) << "I,Italy,248,EU,15,28,42.82,-12.58,-1.0,I;\n"
                                                      "1A,Sov Mil Order of Malta,246,EU,15,28,41.9,-12.43,-1.0,1A;\n";
  b = build_country_files(cty, dir_, dir_, {});
  ASSERT_TRUE(b.ok()) << b.error;
  EXPECT_EQ(code_of("IT9"), "248 Italy");
  EXPECT_EQ(code_of("1A"), "246 Sov Mil Order of Malta");
  EXPECT_EQ(code_of("3D2"), "176 Fiji");  // kept from the existing dxcc.dat

  // A csv named in the options must exist. One only looked for beside cty.dat may be absent, as in
  // the import test above, which builds without it.
  CountryBuildOptions missing;
  missing.cty_csv = dir_ / "none.csv";
  EXPECT_FALSE(build_country_files(cty, dir_, dir_, missing).ok());
}

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "common/fixed_text.h"
#include "common/prefix_table.h"
#include "common/zone_table.h"
#include "tools/lib/table_builder.h"

namespace fs = std::filesystem;

namespace {

class ZoneTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "rivzone_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// cty.dat read here on its own, as an operator counting by hand would: the
// zones of the longest alias a callsign begins with, an exact callsign
// ("=") only for itself or followed by "/", a prefix before an exact
// callsign of the same text, the first entity naming a text winning.
// Without all exact callsigns, only those of 5 characters and more of the
// entities that have no prefix count.
class HandCount {
 public:
  explicit HandCount(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    Zones entity;
    std::vector<std::pair<std::string, Zones>> entity_exact;
    bool entity_prefix = false;
    auto close_entity = [&] {
      for (auto& [call, z] : entity_exact) exact_.emplace(call, Exact{z, entity_prefix});
      entity_exact.clear();
      entity_prefix = false;
    };
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      if (line[0] != ' ' && line[0] != '\t') {
        std::vector<std::string> f;
        std::stringstream fs(line);
        for (std::string x; std::getline(fs, x, ':');) f.push_back(x);
        close_entity();
        entity = {std::stoi(f[1]), std::stoi(f[2])};
        continue;
      }
      std::stringstream as(line.substr(0, line.find(';')));
      for (std::string a; std::getline(as, a, ',');) {
        Zones z = entity;
        std::string name;
        for (size_t i = 0; i < a.size(); ++i) {
          const char c = a[i];
          if (c == '(' || c == '[') {
            const size_t close = a.find(c == '(' ? ')' : ']', i);
            (c == '(' ? z.cq : z.itu) = std::stoi(a.substr(i + 1, close - i - 1));
            i = close;
          } else if (c == '<' || c == '{' || c == '~') {
            i = a.find(c == '<' ? '>' : c == '{' ? '}' : '~', i + 1);
          } else if (c != ' ') {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          }
        }
        if (name.empty()) continue;
        if (name[0] == '=') {
          entity_exact.emplace_back(name.substr(1), z);
        } else {
          prefixes_.emplace(name, z);
          entity_prefix = true;
        }
      }
    }
    close_entity();
  }

  Zones zones(const std::string& call, bool exact_calls) const {
    // Maritime mobile: "/MM" after the call, or "MM" not followed by a digit (MM0 is Scotland).
    if (call.size() >= 3 && call.substr(call.size() - 3) == "/MM") return {};
    if (call.size() >= 2 && call[0] == 'M' && call[1] == 'M' && (call.size() == 2 || !std::isdigit(call[2])))
      return {};
    for (size_t n = call.size(); n >= 1; --n) {
      const std::string head = call.substr(0, n);
      if (auto p = prefixes_.find(head); p != prefixes_.end()) return p->second;
      const auto e = exact_.find(head);
      if (e == exact_.end() || (n < call.size() && call[n] != '/')) continue;
      if (exact_calls || (!e->second.entity_has_prefix && head.size() >= 5)) return e->second.zones;
    }
    return {};
  }

 private:
  struct Exact {
    Zones zones;
    bool entity_has_prefix;
  };
  std::map<std::string, Zones> prefixes_;
  std::map<std::string, Exact> exact_;
};

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The zones of real callsigns from the tables built from the real cty.dat,
// against the same cty.dat counted by hand: entity zones, prefix overrides
// (W6, VE7, R0F, UA0), exact callsigns with their portable forms and the
// longer callsigns they must not catch, host prefixes, maritime mobile.
TEST_F(ZoneTableTest, ZonesOfCallsignsAgreeWithCtyDatCountedByHand) {
  const fs::path cty = default_cty_path();
  if (!fs::exists(cty)) GTEST_SKIP() << cty << " not installed";
  const HandCount hand(read_all(cty));
  const std::vector<std::string> calls = {
      "W1AW",   "K1ABC",   "W6ABC",   "AA6XY",   "N7XX",     "KH6ABC",   "KH6DM",    "KH6DM/P", "KH6DMX",
      "KP4XZ",  "KP4XZA",  "VE3ABC",  "VE7XX",   "VO1AA",    "R0FA",     "R0FK",     "UA9ABC",  "UA0AA",
      "RA0FF",  "VP8PJ",   "VP8ABC",  "IT9ABC",  "I1ABC",    "IS0XYZ",   "JA1ABC",   "W6/G4ABC", "G4ABC/P",
      "VK9XX",  "ZL9AA",   "PY0FF",   "3Y0J",    "K1ABC/MM", "CE0Y/W1A", "EA8/DL1A", "UN7AB",    "ZS8Z"};
  // And every callsign of MASTER.SCP beside cty.dat, except KG4: the
  // builder gives KG4 to the USA and only KG4 + two letters to Guantanamo
  // Bay, which cty.dat leaves to the logger.
  std::vector<std::string> all = calls;
  std::ifstream scp(cty.parent_path() / "MASTER.SCP");
  for (std::string line; std::getline(scp, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#' && line.size() <= 10 && line.rfind("KG4", 0) != 0) all.push_back(line);
  }
  int wrong = 0;
  for (const bool with_exact : {false, true}) {
    const fs::path out = dir_ / (with_exact ? "exact" : "plain");
    CountryBuildOptions options;
    options.with_exact_calls = with_exact;
    ASSERT_TRUE(build_country_files(cty, out, std::nullopt, options).ok());
    const PrefixTablesLoad t = load_prefix_tables(out);
    ASSERT_TRUE(t.ok()) << t.error;
    const ZoneTableLoad z = load_zone_table(out);
    ASSERT_TRUE(z.present);
    const ZoneIndex index(t.prefixes, z.table);
    for (const std::string& call : all) {
      const int country = find_country(t.prefixes, call, "04.01.27", -1);
      const Zones got = index.of(call, "04.01.27", country);
      const Zones want = hand.zones(call, with_exact);
      if (got != want && ++wrong <= 20)
        ADD_FAILURE() << call << (with_exact ? " (all exact calls)" : "") << ": CQ " << got.cq << " ITU " << got.itu
                      << ", by hand CQ " << want.cq << " ITU " << want.itu;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The mend of the lookup: an exact callsign matches itself and its portable
// forms, never a longer callsign that begins with it.
TEST(ExactCallLookup, StandsForItselfAndItsPortableFormsOnly) {
  auto entry = [](const char* p, int c) {
    PrefixEntry e;
    fixed::set(e.prefix, p);
    e.country_no = static_cast<int16_t>(c);
    return e;
  };
  PrefixTable t;
  for (const PrefixEntry& e : {entry("K", 1), entry("KH6", 2), entry("KH6AB", 1), entry("KP4", 3), entry("KP4X", 1)})
    t.add(e);
  t.mark_exact_call("KH6AB");
  t.mark_exact_call("KP4X");
  const std::pair<const char*, int> cases[] = {
      {"KH6AB", 1}, {"KH6AB/P", 1}, {"KH6AB/QRP", 1}, {"KH6ABC", 2}, {"KP4XQJ", 3}, {"KP4X", 1}, {"KH6ABC/P", 2}};
  for (const auto& [call, want] : cases) EXPECT_EQ(find_country(t, call, "01.01.24", -1), want) << call;
  // Unmarked, the entry stays a prefix, as in a station's own tables.
  PrefixTable plain;
  for (const PrefixEntry& e : {entry("KH6", 2), entry("KH6AB", 1)}) plain.add(e);
  EXPECT_EQ(find_country(plain, "KH6ABC", "01.01.24", -1), 1);
}

// A small cty.dat through the builder and the files: overrides keep a
// prefix of the same country (W6 beside W), exact callsigns are marked,
// zones of kept dated entries and of vanished countries survive an
// import, and a QSO's zone follows its stored country.
TEST_F(ZoneTableTest, BuilderKeepsZonedPrefixesAndImportKeepsStationEntries) {
  const char* kCty =
      "United States:            05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
      "    K,W,W1,W6(3)[6],W7(3)[6],W7A,=W7XYZ(4)[7],=KH6AB(3)[6];\n"
      "Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n"
      "    KH6;\n"
      "Falkland Islands:         13:  16:  SA:  -51.63:    58.72:     4.0:  VP8:\n"
      "    VP8;\n"
      "South Orkney Islands:     13:  73:  SA:  -60.60:    45.55:     3.0:  VP8/o:\n"
      "    =VP8PJ(13)[73];\n";
  const fs::path cty = dir_ / "cty.dat";
  std::ofstream(cty) << kCty;
  CountryBuildOptions exact;
  exact.with_exact_calls = true;
  CountryBuild b = build_country_files(cty, dir_, std::nullopt, exact);
  ASSERT_TRUE(b.ok()) << b.error;
  std::vector<std::string> texts;
  for (const PrefixEntry& e : b.prefixes) texts.push_back(fixed::text(e.prefix));
  // W1 gives what W gives; W6, W7, the exact calls and W7A (the entity's
  // zones beside W7's override) stay.
  EXPECT_EQ(texts, (std::vector<std::string>{"K", "KH6AB", "W", "W6", "W7", "W7A", "W7XYZ", "KH6", "VP8", "VP8PJ"}));

  PrefixTablesLoad t = load_prefix_tables(dir_);
  ZoneTableLoad z = load_zone_table(dir_);
  ZoneIndex index(t.prefixes, z.table);
  const int usa = find_country(t.prefixes, "W1AW", "01.01.24", -1);
  const int hawaii = find_country(t.prefixes, "KH6XX", "01.01.24", -1);
  const int falklands = find_country(t.prefixes, "VP8ABC", "01.01.24", -1);
  const int orkney = find_country(t.prefixes, "VP8PJ", "01.01.24", -1);
  const struct {
    const char* call;
    int country;
    Zones zones;
  } cases[] = {
      {"W1AW", usa, {5, 8}},       {"W7AB", usa, {5, 8}},        {"W6ABC", usa, {3, 6}},       {"W7BC", usa, {3, 6}},
      {"W7XYZ/P", usa, {4, 7}},    {"W7XYZA", usa, {3, 6}},      {"KH6AB", usa, {3, 6}},
      {"KH6ABC", hawaii, {31, 61}}, {"VP8PJ", orkney, {13, 73}}, {"VP8ABC", falklands, {13, 16}},
      {"K1ABC/MM", 0, {}},         {"XX1XX", -1, {}},
      // A country picked by hand for a callsign of another: its main zones.
      {"W6ABC", hawaii, {31, 61}},
  };
  for (const auto& c : cases) EXPECT_EQ(index.of(c.call, "01.01.24", c.country), c.zones) << c.call;

  // The station's dated entry KH7 (Hawaii until 1991, then the USA) and a
  // country cty.dat no longer has are kept with their zones.
  std::vector<PrefixEntry> prefixes = read_prefix_file(dir_ / "prefissi.dat");
  PrefixEntry kh7;
  fixed::set(kh7.prefix, "KH7");
  kh7.country_no = static_cast<int16_t>(usa);
  kh7.old_country_no = static_cast<int16_t>(hawaii);
  kh7.old_until_date = 911231;
  prefixes.push_back(kh7);
  ASSERT_FALSE(write_prefix_file(dir_ / "prefissi.dat", prefixes));
  std::vector<ZoneEntry> zones = read_zone_file(dir_ / "zone.dat");
  zones.insert(zones.begin(), make_zone_entry(ZoneKind::kPrefix, "KH7", usa, {3, 6}));
  ASSERT_FALSE(write_zone_file(dir_ / "zone.dat", zones));
  std::ofstream(cty) << "United States:            05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
                        "    K,W;\n"
                        "Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n"
                        "    KH6;\n";
  b = build_country_files(cty, dir_, dir_, {});
  ASSERT_TRUE(b.ok()) << b.error;
  t = load_prefix_tables(dir_);
  z = load_zone_table(dir_);
  ZoneIndex again(t.prefixes, z.table);
  EXPECT_EQ(again.of("KH7AA", "01.01.24", usa), (Zones{3, 6}));
  EXPECT_EQ(again.of("KH7AA", "01.01.90", hawaii), (Zones{31, 61}));  // the old country's zones
  EXPECT_EQ(z.table.country(falklands), (Zones{13, 16}));  // no longer in cty.dat
}

// zone.dat damaged or missing: bad records are left out with one warning;
// without the file no QSO has a zone and the prefixes carry no marks.
TEST_F(ZoneTableTest, DamagedOrMissingFileLosesOnlyZones) {
  std::vector<ZoneEntry> v = {make_zone_entry(ZoneKind::kPrefix, "W6", 1, {3, 6}),
                              make_zone_entry(ZoneKind::kPrefix, "W7", 1, {41, 6}),   // no CQ zone 41
                              make_zone_entry(ZoneKind::kExactCall, "", 1, {3, 6}),   // no text
                              make_zone_entry(ZoneKind::kCountry, "", 500, {3, 6})};  // no such country
  v.push_back(v[0]);
  v.back().kind = 'Q';
  ASSERT_FALSE(write_zone_file(dir_ / "zone.dat", v));
  {
    std::ofstream f(dir_ / "zone.dat", std::ios::app | std::ios::binary);
    f << "W8";  // a truncated record
  }
  ZoneTableLoad z = load_zone_table(dir_);
  EXPECT_TRUE(z.present);
  EXPECT_FALSE(z.error);
  EXPECT_EQ(z.table.entries().size(), 1u);
  EXPECT_EQ(z.warnings.size(), 2u);
  fs::remove(dir_ / "zone.dat");
  z = load_zone_table(dir_);
  EXPECT_FALSE(z.present);
  PrefixTable t;
  EXPECT_FALSE(ZoneIndex(t, z.table).available());
  EXPECT_EQ(ZoneIndex(t, z.table).of("W6ABC", "01.01.24", 1), Zones{});
}

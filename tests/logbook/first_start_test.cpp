// The logbook's first start in a station directory: the installed defaults
// (the build's share/rivanto, built from cty.dat) are copied into an empty
// one, and a directory copied from DOS, with its names in capitals, works as
// it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"
#include "rivamig/rivamig.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDefaults = fs::path(RIV_BINARY_DIR) / "share" / "rivanto";

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class FirstStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kDefaults / "paesi.dat")) << kDefaults;
    st.defaults_dir = kDefaults;
  }
  HeadlessConsole& keys() { return ts.console; }
  void leave() { keys().press(key::kEsc).type("SN"); }

  TestStation ts;
  AppState& st = ts.st;
};

TEST_F(FirstStartTest, EmptyDirectoryReceivesTheDefaultsAndSaysSo) {
  const std::string line = "Copiati i files predefiniti: prefissi e paesi, regioni, help.";
  keys().then([&] {
    EXPECT_EQ(ts.text(24, 10, static_cast<int>(line.size())), line);
    EXPECT_EQ(ts.text(25, 26, 30), "Premi un tasto per proseguire.");
    // The copies are the station's own, and they are the ones loaded.
    for (const char* n :
         {"prefissi.dat", "paesi.dat", "zone.dat", "province.dat", "contee.dat", "stati.dat", "rivanto.hlp"})
      EXPECT_EQ(bytes_of(ts.dir() / n), bytes_of(kDefaults / n)) << n;
    EXPECT_FALSE(ts.exists("README"));
    const int italy = find_country(st.prefixes, "I1ABC", "25.12.26", -1);
    ASSERT_GT(italy, 0);
    EXPECT_EQ(st.countries.name(italy), "Italy");
    EXPECT_GT(st.provinces.size(), 100);
  });
  keys().type("x").then([&] { EXPECT_EQ(ts.text(13, 33, 16), " Configurazione "); }).press(key::kEsc);
  // The help comes from the copied file.
  keys().press(key::kF1).then([&] { EXPECT_NE(ts.text(2, 3, 76), std::string(76, ' ')); }).press(key::kEsc);
  leave();
  EXPECT_EQ(run_logbook(st), 0);

  // The next start finds a complete station: nothing is said, nothing replaced.
  ts.write_file("paesi.dat", bytes_of(ts.dir() / "paesi.dat"));  // the editor's copy, unchanged
  keys().then([&] { EXPECT_EQ(ts.text(24, 1, 80), std::string(80, ' ')); }).type("x");
  leave();
  EXPECT_EQ(run_logbook(st), 0);
  EXPECT_EQ(keys().keys_left(), 0u);
}

TEST_F(FirstStartTest, DosStationInCapitalsWorksAsItIs) {
  // A station directory copied from a DOS disk: every name in capitals, its
  // own two-country tables, an old 2.9 log beside a current one.
  ConfigRecord c;
  fixed::set(c.own_call, "I0DOS");
  fixed::set(c.current_file, "PROVA");
  c.video_mode = 'C';
  const auto rec = c.to_bytes();
  ts.write_file("RIVANTO.INI", std::string(reinterpret_cast<const char*>(rec.data()), rec.size()));
  ASSERT_FALSE(write_prefix_file(ts.dir() / "PREFISSI.DAT", {prefix_entry("I", 1), prefix_entry("DL", 2)}));
  ASSERT_FALSE(write_country_file(ts.dir() / "PAESI.DAT",
                                  {country_entry("I", 1, "ITALIA"), country_entry("DL", 2, "GERMANIA")}));
  for (const char* n : {"province.dat", "contee.dat", "stati.dat", "rivanto.hlp"}) {
    std::string upper = n;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
    ts.write_file(upper, bytes_of(kDefaults / n));
  }
  const auto q = make_qso("01.02.26", "1200", "14", "SSB", "DL1ABC", "59", "59", "------", "------------", '-', '-', 2)
                     .to_bytes();
  ts.write_file("PROVA.LOG", std::string(reinterpret_cast<const char*>(q.data()), q.size()));
  ts.write_file("OLD.LOG", std::string(reinterpret_cast<const char*>(q.data()), kOldRecordSize));
  const std::vector<std::string> before = names(ts.dir());

  keys().then([&] {
    EXPECT_EQ(ts.text(24, 1, 80), std::string(80, ' '));  // nothing to copy
    EXPECT_EQ(st.countries.name(find_country(st.prefixes, "DL1ABC", "01.02.26", -1)), "GERMANIA");
    EXPECT_GT(st.counties.size(), 0);
  });
  // RIVANTO.INI is the configuration: no dialog, its call and log on the summary.
  keys().type("x").then([&] {
    EXPECT_EQ(ts.text(13, 22, 26), "Nominativo        :  I0DOS");
    EXPECT_EQ(ts.text(19, 22, 30), "File da esaminare :  PROVA.LOG");
    EXPECT_TRUE(st.palette.colour);
  });
  // The old log is pointed to the converter, as ever.
  keys().type("f").type("OLD").press(key::kEnter).type("m");
  keys().then([&] { EXPECT_NE(ts.row(16).find("RIVAMIG.EXE"), std::string::npos) << ts.row(16); });
  keys().press(key::kEsc);
  leave();
  EXPECT_EQ(run_logbook(st), 0);

  // The choice of log went into RIVANTO.INI; no file got a second, small-letter twin.
  EXPECT_EQ(fixed::text(read_config_file(ts.dir()).current_file), "OLD");
  EXPECT_EQ(std::string(bytes_of(ts.dir() / "RIVANTO.INI").substr(126, 3)), "OLD");
  EXPECT_EQ(names(ts.dir()), before);
}

TEST_F(FirstStartTest, ConverterCopiesTheTablesBeforeReadingThem) {
  // An old log alone in the directory: the converter takes the default tables.
  const auto q = make_qso("01.02.90", "1200", "14", "SSB", "DL1ABC").to_bytes();
  ts.write_file("PROVA.log", std::string(reinterpret_cast<const char*>(q.data()), kOldRecordSize));
  keys().press(key::kEnter).then([&] {
    EXPECT_EQ(ts.text(20, 3, 61), "Copiati i files predefiniti: prefissi e paesi, regioni, help.");
  }).type("s");
  EXPECT_EQ(run_rivamig(st), 0);
  EXPECT_TRUE(ts.exists("paesi.dat"));
  ASSERT_EQ(ts.read_log().size(), 1u);
  const int germany = find_country(st.prefixes, "DL1ABC", "01.02.90", -1);
  EXPECT_GT(germany, 0);
  EXPECT_EQ(ts.read_log()[0].country_no, germany);
  ASSERT_FALSE(st.final_lines.empty());
  EXPECT_EQ(st.final_lines.front(), "Copiati i files predefiniti: prefissi e paesi, regioni, help.");
}

}  // namespace

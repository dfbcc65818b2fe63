/*
 * Checks the province, county and state tables as byte records and as files. The RegionKind given
 * to a table fixes its record length and field widths, and the bytes themselves do not name their
 * kind, so parse has to be told. load_award_tables reads all three files together and reports
 * problems as warnings.
 */
#include "common/region_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class RegionTableFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "rivreg_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(RegionTableLayout, RecordsOfEachKind) {
  RegionTable p(RegionKind::Province);
  p.add("MI", "Milano", "Lombardia", "I2");
  p.add("AO", "Aosta", "Valle d'Aosta", "IX1");
  const std::string bytes = p.to_bytes();
  ASSERT_EQ(bytes.size(), 64u);
  // Code 2, name 13, region 14 and prefix 3 bytes make 32. County records have a three-letter code
  // and no region or prefix, 25 bytes in all; state records take 22.
  EXPECT_EQ(bytes.substr(0, 32), "MIMilano       Lombardia     I2 ");
  EXPECT_EQ(bytes.substr(32, 32), "AOAosta        Valle d'Aosta IX1");

  RegionTable c(RegionKind::County);
  c.add("KKD", "Kirkcudbrightshire");
  EXPECT_EQ(c.to_bytes(), "KKDKirkcudbrightshire    ");
  RegionTable s(RegionKind::State);
  s.add("NC", "North Carolina");
  EXPECT_EQ(s.to_bytes(), "NCNorth Carolina      ");

  const RegionTable back = RegionTable::parse(RegionKind::Province, bytes + "XX");  // partial tail ignored
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back.regions(), p.regions());
  EXPECT_EQ(back.at(2).prefix, "IX1");
  // Positions count from 1, which leaves 0 free to mean that the code is not found.
  EXPECT_EQ(back.find_code("AO"), 2);
  EXPECT_EQ(back.find_code("ZZ"), 0);
  EXPECT_EQ(c.find_code("KKD"), 1);
}

TEST_F(RegionTableFiles, LoadAwardTablesReadsAllThreeFiles) {
  RegionTable p(RegionKind::Province), c(RegionKind::County), s(RegionKind::State);
  p.add("RM", "Roma", "Lazio", "I0");
  c.add("YKS", "Yorkshire");
  c.add("JSY", "Jersey");
  s.add("HI", "Hawaii");
  for (const RegionTable* t : {&p, &c, &s}) ASSERT_FALSE(write_region_file(dir_, *t));
  // Two bytes are less than one state record, so they count as a partial tail: one warning, and
  // the size stays 1.
  std::ofstream(dir_ / "stati.dat", std::ios::binary | std::ios::app) << "TX";

  AwardTables t = load_award_tables(dir_);
  EXPECT_EQ(t.provinces.size(), 1);
  EXPECT_EQ(t.counties.size(), 2);
  EXPECT_EQ(t.states.size(), 1);
  EXPECT_EQ(t.counties.find_code("JSY"), 2);
  ASSERT_EQ(t.warnings.size(), 1u);
  EXPECT_NE(t.warnings[0].find("stati.dat"), std::string::npos);

  fs::remove(dir_ / "province.dat");
  t = load_award_tables(dir_);
  EXPECT_EQ(t.provinces.size(), 0);
  // A missing file still yields a table of the right kind, only empty, so callers can use it
  // without a special case.
  EXPECT_EQ(t.provinces.kind(), RegionKind::Province);
  // stati.dat still has its stray bytes; the province warning comes first because that table is
  // reported first.
  EXPECT_NE(t.warnings[0].find("province.dat"), std::string::npos);
}

}  // namespace

// rivlog zones and the zone fields of rivlog export, run in a station directory.
#include <gtest/gtest.h>

#include <string>

#include "common/log_file.h"
#include "common/prefix_table.h"
#include "common/zone_table.h"
#include "support/program_run.h"
#include "support/station.h"

namespace {

TEST(RivlogZones, StandingOnStandardOutputAndZonesInTheExport) {
  TempDir tmp;
  const auto& dir = tmp.path();
  // W and W6 share country 2, so only the zone table written below can tell their calls apart.
  ASSERT_FALSE(write_prefix_file(dir / kPrefixFileName, {prefix_entry("I", 1), prefix_entry("W", 2), prefix_entry("W6", 2)}));
  ASSERT_FALSE(write_country_file(dir / kCountryFileName,
                                  {country_entry("I", 1, "ITALIA"), country_entry("W", 2, "USA", "NA")}));
  std::string bytes;
  for (const QsoRecord& q : {make_qso("01.02.24", "1200", "14", "CW", "IK1AAA", "599", "599", "------", "------------", 'I', '-', 1),
                             make_qso("02.02.24", "0930", "7", "CW", "W6ABC", "599", "599", "------", "------------", '-', 'R', 2),
                             make_qso("03.02.24", "0930", "7", "SSB", "W1ABC", "59", "59", "------", "------------", '-', '-', 2)}) {
    // A log file is the bytes of its records one after another, with nothing between them.
    const auto b = q.to_bytes();
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  ASSERT_FALSE(write_file_atomic(log_path(dir, "PROVA"), bytes));

  // Run while zone.dat does not exist yet but the log and both country tables do, so the refusal
  // comes from the missing zones alone.
  ProgramRun r = run_program(dir, "rivlog", "zones --log PROVA");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "rivlog zones: the zones are unknown: no zone.dat (rivtables countries --import-into . --out . builds it)\n");

  // W6ABC meets the W6 entry and gets zones 3 and 6; W1ABC has no prefix entry and falls back to
  // country 2 with 5 and 8.
  ASSERT_FALSE(write_zone_file(dir / kZoneFileName, {make_zone_entry(ZoneKind::kPrefix, "W6", 2, {3, 6}),
                                                     make_zone_entry(ZoneKind::kCountry, "", 1, {15, 28}),
                                                     make_zone_entry(ZoneKind::kCountry, "", 2, {5, 8})}));
  // The three QSOs lie in ITU zones 28, 6 and 8. The mode filter removes the SSB one, so 8 is
  // listed as missing, and 90 - 2 = 88 zones remain.
  r = run_program(dir, "rivlog", "zones --log PROVA --award itu --mode cw --missing");
  EXPECT_EQ(r.status, 0) << r.output;
  std::string missing = "missing:";
  for (int z = 1; z <= 90; ++z)
    if (z != 6 && z != 28) missing += " " + std::to_string(z);
  EXPECT_EQ(r.output,
            "ITU, all bands, mode CW: 2 zones worked, 1 confirmed, 1 awaiting the QSL, 0 QSL not sent, 88 missing\n"
            "ITU  6      2  02.02.24 0930  7    W6ABC      -R  W     USA\n"
            "ITU 28      1  01.02.24 1200  14   IK1AAA     I-  I     ITALIA\n" +
                missing + "\n");
  // An award name that is not known ends with status 2, unlike the status 1 of a missing table.
  EXPECT_EQ(run_program(dir, "rivlog", "zones --award wae").status, 2);

  r = run_program(dir, "rivlog", "export --log PROVA");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string adi = read_file(dir / "PROVA.adi").bytes;
  EXPECT_NE(adi.find("<CALL:5>W6ABC"), std::string::npos);
  // The export looks the zones up for each call: this pair is W6ABC's, the next W1ABC's and the
  // last IK1AAA's.
  EXPECT_NE(adi.find("<CQZ:1>3 <ITUZ:1>6 "), std::string::npos);
  EXPECT_NE(adi.find("<CQZ:1>5 <ITUZ:1>8 "), std::string::npos);
  EXPECT_NE(adi.find("<CQZ:2>15 <ITUZ:2>28 "), std::string::npos);
}

}  // namespace

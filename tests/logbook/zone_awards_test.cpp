/*
 * Checks the WAZ, ITU zone and 5BWAZ awards, from the counting up to the screens and the
 * print-out. A log of nine QSOs with results worked out by hand feeds both halves. The
 * ZoneStanding tests drive a ZoneRun directly: start() sets award, band and mode, add() takes
 * numbered QSOs, and finish() comes before entries and counts are read. The screen tests queue
 * keys and checks on a headless console, and awards() then plays them. Expected QSO numbers are
 * positions in that log, so reordering it changes many expected values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/zone_table.h"
#include "logbook/core/ui.h"
#include "logbook/diplomi/awards.h"
#include "logbook/diplomi/zone_awards.h"
#include "support/station.h"

namespace {


// Countries 1 ITALIA (I), 2 GERMANIA (DL, no zones in the table), 3 USA (W,
// with W6 in zones 3 and 6), 4 GIAPPONE (JA).
struct ZoneFixture {
  PrefixTable prefixes;
  CountryTable countries;
  ZoneTable zones;
  ZoneFixture() {
    // The first element names its type, std::pair, so that the others can be bare braces.
    for (const auto& [p, c] : {std::pair{"I", 1}, {"DL", 2}, {"W", 3}, {"W6", 3}, {"JA", 4}}) prefixes.add(prefix_entry(p, c));
    countries.assign({country_entry("DL", 2, "GERMANIA"), country_entry("I", 1, "ITALIA"),
                      country_entry("JA", 4, "GIAPPONE", "AS"), country_entry("W", 3, "USA", "NA")});
    zones.assign(records());
  }
  // Static, so that the screen tests can write the same records to zone.dat without building a
  // fixture. Each pair is CQ zone, then ITU zone. W6 matches both its own prefix record and that
  // of country 3, and the prefix record must win: W6ABC counts for CQ 3, W1AW for CQ 5.
  static std::vector<ZoneEntry> records() {
    return {make_zone_entry(ZoneKind::kPrefix, "W6", 3, {3, 6}), make_zone_entry(ZoneKind::kCountry, "", 1, {15, 28}),
            make_zone_entry(ZoneKind::kCountry, "", 3, {5, 8}), make_zone_entry(ZoneKind::kCountry, "", 4, {25, 45})};
  }
};

// Both reports are filled in because a QSO without a sent report is passed over by the scan. Date
// and time are fixed, so no expected result can depend on them.
QsoRecord qso(const std::string& call, int country, const std::string& band, const std::string& mode, char sent,
              char rcvd) {
  return make_qso("01.01.24", "1200", band, mode, call, "59", "59", "------", "------------", sent, rcvd, country);
}

// A small log worked out by hand: zones CQ 15/ITU 28 (Italy), CQ 5/ITU 8
// (W1), CQ 3/ITU 6 (W6), CQ 25/ITU 45 (Japan); Germany has no zone, a
// maritime mobile counts for nothing.
std::vector<QsoRecord> small_log() {
  // The number of a QSO is its place here, from 1. Country 0 marks the maritime mobile, which is
  // not even counted among the QSOs without zone: only DL1ABC is.
  return {
      qso("I1AAA", 1, "14", "SSB", '-', '-'),    // 1
      qso("I1BBB", 1, "14", "CW", 'I', '-'),     // 2 sent: stands for zone 15 over 1
      qso("W1AW", 3, "14", "SSB", '-', 'R'),     // 3
      qso("W6ABC", 3, "7", "CW", '-', '-'),      // 4
      qso("JA1ABC", 4, "21", "CW", '-', 'R'),    // 5
      qso("DL1ABC", 2, "14", "SSB", '-', '-'),   // 6 no zone
      qso("I1CCC/MM", 0, "14", "SSB", '-', '-'),  // 7 maritime mobile
      qso("W6XYZ", 3, "10", "SSB", 'I', '-'),    // 8 sent: stands for zone 3 over 4 (not on the five bands)
      qso("I1DDD", 1, "14", "SSB", '-', 'R'),    // 9 confirmed: stands for zone 15 over 2
  };
}

// Keeps the current order of the entries, so the same helper shows the zone order after finish()
// and the number order after resort().
std::vector<int> stands(const ZoneRun& run) {
  std::vector<int> out;
  for (const AwardEntry& e : run.award_entries) out.push_back(e.qso);
  return out;
}

}  // namespace

TEST(ZoneStanding, CountsOfEachKindOnASmallLog) {
  const ZoneFixture f;
  const ZoneIndex index(f.prefixes, f.zones);
  // Confirmed, awaiting and unsent split the standing entries, so the three add up to the length
  // of qsos. QSOs without zone are counted apart from them.
  struct Case {
    const char* what;
    ZoneAwardKind kind;
    const char* mode;
    std::vector<int> qsos;  // the standing QSOs, in zone order
    std::vector<int> zones;
    int confirmed, awaiting, unsent, without_zone, missing;
  };
  // For WAZ 4 of 40 zones are worked, so 36 are missing; for ITU 4 of 90, so 86. In CW only QSOs
  // 2, 4 and 5 remain, and DL1ABC, an SSB contact, no longer counts as without zone. For 5BWAZ all
  // 40 are missing, as no zone is worked on all five bands; QSO 8 on 10 MHz drops out and QSO 4 on
  // 7 MHz stands for zone 3.
  const Case cases[] = {
      {"WAZ, every mode", ZoneAwardKind::kWaz, "MISTO", {8, 3, 9, 5}, {3, 5, 15, 25}, 3, 1, 0, 1, 36},
      {"WAZ, CW only", ZoneAwardKind::kWaz, "CW", {4, 2, 5}, {3, 15, 25}, 1, 1, 1, 0, 37},
      {"ITU zones", ZoneAwardKind::kItu, "MISTO", {8, 3, 9, 5}, {6, 8, 28, 45}, 3, 1, 0, 1, 86},
      {"5BWAZ: 7, 14, 21 MHz in band order", ZoneAwardKind::kFiveBandWaz, "MISTO", {4, 3, 9, 5}, {3, 5, 15, 25},
       3, 0, 1, 1, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZoneRun run;
    run.start(c.kind, std::string(kNoBand), c.mode);
    int n = 0;
    for (const QsoRecord& q : small_log()) EXPECT_NE(run.add(++n, q, index, f.countries), AwardRun::Take::kUnknownPrefix);
    run.finish();
    EXPECT_EQ(stands(run), c.qsos);
    std::vector<int> zones;
    for (const AwardEntry& e : run.award_entries) zones.push_back(e.zone);
    EXPECT_EQ(zones, c.zones);
    EXPECT_EQ(run.confirmed_count, c.confirmed);
    EXPECT_EQ(run.awaiting_count, c.awaiting);
    EXPECT_EQ(run.unsent_count, c.unsent);
    EXPECT_EQ(run.without_zone, c.without_zone);
    EXPECT_EQ(static_cast<int>(run.missing().size()), c.missing);
  }

  // 5BWAZ per band: 14 MHz has zones 5 and 15, 7 MHz zone 3; 10 MHz is none of the five.
  ZoneRun five;
  five.start(ZoneAwardKind::kFiveBandWaz, std::string(kNoBand), "MISTO");
  int n = 0;
  for (const QsoRecord& q : small_log()) five.add(++n, q, index, f.countries);
  five.finish();
  // The index follows the five bands upwards: 0 is 3.5 MHz, 1 is 7 and 2 is 14.
  EXPECT_EQ(five.band_counts[2].worked, 2);
  EXPECT_EQ(five.band_counts[2].confirmed, 2);
  EXPECT_EQ(five.band_counts[1].worked, 1);
  EXPECT_EQ(five.band_counts[1].unsent, 1);
  EXPECT_EQ(five.band_counts[0].worked, 0);
  EXPECT_EQ(five.missing(1).size(), 39u);
  EXPECT_EQ(five.missing(1).front(), 1);
  EXPECT_EQ(five.missing(1)[2], 4);  // 3 worked on 7 MHz

  // The band filter of WAZ, the re-sort by QSO number and back.
  ZoneRun waz;
  waz.start(ZoneAwardKind::kWaz, "14", "MISTO");
  n = 0;
  for (const QsoRecord& q : small_log()) waz.add(++n, q, index, f.countries);
  waz.finish();
  EXPECT_EQ(stands(waz), (std::vector<int>{3, 9}));
  waz.resort();
  EXPECT_EQ(stands(waz), (std::vector<int>{3, 9}));
  // The run is used again while sorted by QSO number. start() must clear the 14 MHz filter, the
  // old entries and that order too: otherwise the single resort() below would lead back to zone
  // order.
  waz.start(ZoneAwardKind::kWaz, std::string(kNoBand), "MISTO");
  n = 0;
  for (const QsoRecord& q : small_log()) waz.add(++n, q, index, f.countries);
  waz.finish();
  waz.resort();
  EXPECT_EQ(stands(waz), (std::vector<int>{3, 5, 8, 9}));
  EXPECT_EQ(waz.confirmed_count, 3);
  waz.resort();
  EXPECT_EQ(stands(waz), (std::vector<int>{8, 3, 9, 5}));
}

TEST(ZoneStanding, StandingQsoAndWhatStopsTheScan) {
  const ZoneFixture f;
  const ZoneIndex index(f.prefixes, f.zones);
  struct Case {
    const char* what;
    std::vector<std::pair<char, char>> qsls;
    int stands;
  };
  const Case cases[] = {
      {"sent before none", {{'-', '-'}, {'S', '-'}}, 2},
      {"a first confirmed QSO stays", {{'-', 'R'}, {'I', 'R'}}, 1},
      {"confirmed before sent", {{'I', '-'}, {'-', 'R'}, {'S', '-'}}, 2},
      {"sent does not replace sent", {{'I', '-'}, {'S', '-'}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZoneRun run;
    run.start(ZoneAwardKind::kWaz, std::string(kNoBand), "MISTO");
    int n = 0;
    for (auto [s, r] : c.qsls) {
      ++n;
      // The calls differ (JA1B, JA1C and so on) but all fall in CQ zone 25, so they compete for
      // one entry.
      run.add(n, qso("JA1" + std::string(1, static_cast<char>('A' + n)), 4, "14", "SSB", s, r), index, f.countries);
    }
    run.finish();
    ASSERT_EQ(run.entry_count(), 1);
    EXPECT_EQ(run.award_entries[0].qso, c.stands);
  }
  ZoneRun run;
  run.start(ZoneAwardKind::kWaz, std::string(kNoBand), "CW");
  // An unknown prefix stops the scan whatever its mode; a beacon or a QSO
  // without report never does.
  EXPECT_EQ(run.add(1, qso("XX1XX", -1, "14", "SSB", '-', '-'), index, f.countries), AwardRun::Take::kUnknownPrefix);
  // This QSO and the next are in CW, the mode of the run, and have the unknown country -1. So it
  // is the /B or the empty report that lets them pass, not the mode filter.
  EXPECT_EQ(run.add(2, qso("XX1XX/B", -1, "14", "CW", '-', '-'), index, f.countries), AwardRun::Take::kPassed);
  QsoRecord no_report = qso("XX1XX", -1, "14", "CW", '-', '-');
  fixed::set(no_report.rst_sent, "------");
  EXPECT_EQ(run.add(3, no_report, index, f.countries), AwardRun::Take::kPassed);
}

class ZoneAwardScreenTest : public ::testing::Test {
 protected:
  // Prefixes and countries go into the state, but the zones do not: a test writes zone.dat itself,
  // or leaves it out to get the message about unknown zones.
  ZoneAwardScreenTest() {
    const ZoneFixture f;
    st.prefixes = f.prefixes;
    st.countries = f.countries;
    ts.write_log(small_log());
  }
  // Must stay ahead of the two references below, which are bound to its members in order of
  // declaration.
  TestStation ts;
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
};

// The fifth item of the awards menu, its help, the WAZ list and summary,
// the missing zones and the 5BWAZ matrix.
TEST_F(ZoneAwardScreenTest, MenuItemListSummaryAndMissingZones) {
  ASSERT_FALSE(write_zone_file(st.dir / "zone.dat", ZoneFixture::records()));
  std::string hlp(800 * 80, ' ');
  hlp.replace(780 * 80, 80, fixed::pad("ARGOMENTO 780", 80));
  hlp.replace(781 * 80, 80, fixed::pad("\xFA", 80));
  ts.write_file("rivanto.hlp", hlp);
  // Nothing is checked yet: an action queued with then() runs when the next key is read, and so
  // sees the screen left by the keys before it.
  keys.then([this] {
    EXPECT_EQ(ts.text(16, 3, 55), " 5  - Gestisce il WAZ (Worked All Zones) e le zone ITU.");
    EXPECT_EQ(ts.screen().attr(16, 3), st.palette.key_label());
    EXPECT_EQ(ts.screen().attr(16, 7), ts.screen().attr(14, 7));
  });
  keys.press('5').then([this] {
    EXPECT_EQ(fixed::rtrim(ts.text(2, 3, 76)),
              "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL PREF.        PAESE           ZONA");
    EXPECT_EQ(ts.row(24), " F1Help         Correggi         WAZ         5BWAZ         ITU         Mancanti ");
  });
  keys.press(key::kF1).then([this] { EXPECT_EQ(ts.text(2, 3, 13), "ARGOMENTO 780"); });
  keys.press(key::kEsc);
  // The four entries fill rows 4 to 7 in zone order, so QSO 8 for zone 3 comes first and QSO 5 for
  // zone 25 last. The summary repeats the hand count of WAZ in every mode.
  keys.press('W').type("M").press(key::kEnter).then([this] {
    EXPECT_EQ(fixed::trim(ts.text(4, 2, 5)), "8");
    EXPECT_EQ(ts.text(4, 30, 10), "W6XYZ     ");
    EXPECT_EQ(ts.text(4, 74, 6), "CQ   3");
    EXPECT_EQ(fixed::trim(ts.text(7, 2, 5)), "5");
    EXPECT_EQ(ts.text(7, 74, 6), "CQ  25");
    EXPECT_EQ(ts.text(19, 3, 19), "Zone collegate    4");
    EXPECT_EQ(ts.text(20, 3, 19), "Zone mancanti    36");
    EXPECT_EQ(ts.text(19, 59, 20), "Zone confermate    3");
    EXPECT_EQ(ts.text(20, 59, 20), "In attesa di QSL   1");
    EXPECT_EQ(ts.text(21, 59, 20), "QSL non inviate    0");
    EXPECT_EQ(ts.text(22, 3, 19), "QSO senza zona    1");
    EXPECT_EQ(ts.text(20, 35, 10), "Modo MISTO");
  });
  // Zones 3 and 5 are worked, hence the gaps in the first numbers.
  keys.press('M').then([this] {
    EXPECT_EQ(ts.text(8, 5, 28), "WAZ: 36 zone mancanti su 40.");
    EXPECT_EQ(ts.text(10, 5, 15), "  1  2  4  6  7");
  });
  keys.press(key::kEsc);
  // QSOs 4, 2 and 5 give ITU zones 6, 28 and 45, which leaves 87 of 90.
  keys.press('I').type("CW").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(4, 74, 6), "ITU  6");
    EXPECT_EQ(ts.text(19, 3, 19), "Zone collegate    3");
    EXPECT_EQ(ts.text(20, 3, 19), "Zone mancanti    87");
  });
  // The columns are 3.5, 7, 14, 21 and 28 MHz. Worked and missing add up to 40 in each, as 1 and
  // 39 on 7 MHz. The right-hand row is the confirmed zones: 0 on 7 MHz, where W6ABC has no QSL.
  keys.press('5').type("M").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(19, 34, 16), "5BWAZ Modo MISTO");
    EXPECT_EQ(ts.text(20, 3, 23), "  0    1    2    1    0");
    EXPECT_EQ(ts.text(21, 3, 23), " 40   39   38   39   40");
    EXPECT_EQ(ts.text(20, 56, 23), "  0    0    2    1    0");
  });
  keys.press('M').then([this] { EXPECT_EQ(ts.text(8, 5, 19), "3.5   1  2  3  4  5"); });
  keys.press(key::kEsc);
  // This ESC brings back the awards menu, and the one after it leaves the menu, so that awards()
  // returns.
  keys.press(key::kEsc).then([this] { EXPECT_EQ(ts.text(1, 36, 9), " DIPLOMI "); });
  keys.press(key::kEsc);
  awards(st);
  // Keys left over would mean that a screen closed too early and that the checks queued behind
  // them never ran.
  EXPECT_EQ(keys.keys_left(), 0u);
}

// The print-out of the ITU standing on CW: the zone in the last column, the
// zone summary, one page.
TEST_F(ZoneAwardScreenTest, PrintOutOfTheItuList) {
  ASSERT_FALSE(write_zone_file(st.dir / "zone.dat", ZoneFixture::records()));
  keys.press('5').press('I').type("CW").press(key::kEnter);
  keys.press('S').press('C').press('S').press(key::kEnter).then([] {});
  keys.press(key::kEsc).press(key::kEsc);
  awards(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::string& out = ts.printer.data;
  // Each line is searched for on its own, so their order is not checked. The space after each
  // count keeps "n. 1 " from matching a number such as 10.
  for (const std::string& line :
       {std::string("\x1bW\x01ITU\x1bW", 8),
        std::string("  DATA   UTC  MHz   MODO   NOMINATIVO  QSL  PREF.        PAESE             ZONA\r\n"),
        std::string("01.01.24 1200 7     CW     W6ABC       --   W    USA                  NA  ITU  6\r\n"),
        std::string("01.01.24 1200 14    CW     I1BBB       I-   I    ITALIA               EU  ITU 28\r\n"),
        std::string("Zone collegate      n. 3 "), std::string("Zone confermate     n. 1 "),
        std::string("In attesa della QSL n. 1 "), std::string("QSL non richieste   n. 1 ")})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  EXPECT_EQ(ts.printer.jobs_ended, 1);
}

// A station without zone.dat: the item says the zones are unknown and how
// to build them, and the menu comes back.
TEST_F(ZoneAwardScreenTest, WithoutZoneTableTheItemSaysHowToBuildIt) {
  keys.press('5').then([this] {
    EXPECT_EQ(ts.text(10, 11, 50), "Le zone CQ e ITU di questa stazione non sono note:");
    EXPECT_EQ(ts.text(13, 17, 43), "rivtables countries --import-into . --out .");
  });
  // If W did close the message, the first ESC would leave the menu and the second would stay
  // unread, which the count of keys left would show.
  keys.press('W');  // not an answer: only ESC leaves the message
  keys.press(key::kEsc).then([this] { EXPECT_EQ(ts.text(1, 36, 9), " DIPLOMI "); });
  keys.press(key::kEsc);
  awards(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

/*
 * Checks the 64-byte QSO record and the rules computed from its fields. Band and mode together
 * give a slot from 1 to 39, or 0 when the pair has none. The two QSL flags give a status, and
 * merge_status combines the statuses of several QSOs into one cell value. qso_counts decides
 * separately whether a record may enter a cell at all, so status and counting are tested apart.
 */
#include "common/qso_record.h"

#include <gtest/gtest.h>

#include "common/fixed_text.h"

namespace {

// A record with a different value in nearly each field, so that a shifted offset shows up. Country
// -1 tests the sign in the 16-bit field.
QsoRecord sample() {
  QsoRecord r;
  fixed::set(r.qso_date, "31.12.91");
  fixed::set(r.utc_time, "2359");
  fixed::set(r.band_code, "144");
  fixed::set(r.mode_code, "SSB");
  fixed::set(r.callsign, "IS0/I2XYZ");
  fixed::set(r.rst_sent, "59001");
  fixed::set(r.rst_rcvd, "57");
  fixed::set(r.locator, "JN45");
  // The blank after \x8a also ends the escape; a hex digit there would be taken as part of it.
  fixed::set(r.notes, "\x8a prova");  // CP437 e-grave
  r.qsl_sent = 'S';
  r.qsl_rcvd = 'R';
  r.country_no = -1;
  r.slot_no = 31;
  return r;
}

TEST(QsoRecordLayout, FieldsAtTheirOffsetsAndRoundTrip) {
  const QsoRecord r = sample();
  const auto b = r.to_bytes();
  const std::string s(reinterpret_cast<const char*>(b.data()), b.size());
  EXPECT_EQ(s.substr(0, 8), "31.12.91");
  EXPECT_EQ(s.substr(8, 4), "2359");
  EXPECT_EQ(s.substr(12, 6), "144SSB");
  EXPECT_EQ(s.substr(18, 10), "IS0/I2XYZ ");
  EXPECT_EQ(s.substr(28, 6), "59001 ");
  EXPECT_EQ(s.substr(34, 6), "57    ");
  EXPECT_EQ(s.substr(40, 6), "JN45  ");
  EXPECT_EQ(s.substr(46, 12), "\x8a prova     ");
  EXPECT_EQ(s.substr(58, 2), "SR");
  EXPECT_EQ(b[60], 0xFF);  // -1, little-endian
  EXPECT_EQ(b[61], 0xFF);
  EXPECT_EQ(b[62], 31);
  EXPECT_EQ(b[63], 0);
  EXPECT_EQ(QsoRecord::from_bytes(b.data()), r);

  QsoRecord big = r;
  big.country_no = 400;
  auto bb = big.to_bytes();
  // 400 is 0x0190, stored as 0x90, 0x01. It needs both bytes, so a reader using only the low one
  // would return 144.
  EXPECT_EQ(bb[60], 0x90);
  EXPECT_EQ(bb[61], 0x01);
  EXPECT_EQ(QsoRecord::from_bytes(bb.data()).country_no, 400);
}

TEST(QsoRecordSlots, BandAndModeGiveTheirSlot) {
  struct Case {
    const char* band;
    const char* mode;
    int slot;
  };
  // Each band has three slots in the order SSB, CW, RTY. 1.6 is the first band and starts at 1; 7
  // is the third, so its CW slot is 2 * 3 + 2 = 8. Codes match with or without padding, and other
  // modes or bands without slots give 0.
  const Case cases[] = {
      {"1.6", "SSB", 1}, {"1.6", "RTY", 3}, {"7  ", "CW ", 8}, {"7", "CW", 8},   {"28 ", "CW ", 26},
      {"50 ", "RTY", 30}, {"144", "SSB", 31}, {"144", "FM ", 0}, {"144", "AM ", 0}, {"432", "CW ", 35},
      {"1K3", "RTY", 39}, {"70 ", "SSB", 0},  {"2K3", "SSB", 0}, {"14 ", "PKT", 0}, {"14 ", "AMT", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(slot_for(c.band, c.mode), c.slot) << c.band << "/" << c.mode;

  QsoRecord r = sample();
  fixed::set(r.mode_code, "FM");
  // The sample arrives with slot 31, so this also shows that a stale slot is cleared when the new
  // mode has none.
  slot_for_band_mode(r);
  EXPECT_EQ(r.slot_no, 0);

  EXPECT_EQ(slot_name(1), "1.6SSB");
  EXPECT_EQ(slot_name(26), "28CW");
  EXPECT_EQ(slot_name(39), "1K3RTY");
  // Takes each name apart and converts it back, proving that slot_name and slot_for are inverses
  // over the full range.
  for (int s = 1; s <= kSlotCount; ++s) {
    const std::string name = slot_name(s);
    // The name has no separator. A final W can only come from CW, which has two letters; the other
    // modes have three. 28CW splits into 28 and CW, 1K3RTY into 1K3 and RTY.
    const std::string mode = name.substr(name.size() - (name.back() == 'W' ? 2 : 3));
    EXPECT_EQ(slot_for(name.substr(0, name.size() - mode.size()), mode), s) << name;
  }
}

TEST(QsoRecordCodes, LongFormsAndAcceptedCodes) {
  // Long bands are padded to five characters and long modes to six, so the trailing blanks are
  // part of the result.
  EXPECT_EQ(band_long("1K3"), "1296 ");
  EXPECT_EQ(band_long("10K"), "10000");
  EXPECT_EQ(band_long("47K"), "47000");
  EXPECT_EQ(band_long("78K"), "78000");
  EXPECT_EQ(band_long("7  "), "7    ");
  EXPECT_EQ(band_long("XY"), "XY   ");  // unknown: passed through
  const auto both = expand_band_mode("2K3", "PKT");
  EXPECT_EQ(both.band_long, "2304 ");
  EXPECT_EQ(both.mode_long, "PACKET");
  EXPECT_EQ(mode_long("RTY"), "RTTY  ");
  EXPECT_EQ(mode_long("AMT"), "AMTOR ");
  EXPECT_EQ(mode_long("STV"), "SSTV  ");
  EXPECT_EQ(mode_long("CW "), "CW    ");

  EXPECT_TRUE(is_entry_band("1K3"));
  EXPECT_TRUE(is_entry_band("7"));
  EXPECT_TRUE(is_entry_band("47K"));
  EXPECT_FALSE(is_entry_band("78K"));  // only the band question of searches knows it
  EXPECT_FALSE(is_entry_band("2K4"));
  for (auto b : band_codes()) EXPECT_EQ(b.size(), 3u);
  EXPECT_TRUE(is_mode_code("CW"));
  EXPECT_FALSE(is_mode_code("USB"));
}

TEST(QsoRecordStatus, StatusCountingAndMergeOrder) {
  QsoRecord r = sample();
  r.country_no = 5;
  r.qsl_rcvd = '-';
  r.qsl_sent = 'S';
  EXPECT_EQ(qso_status(r), 'I');
  r.qsl_sent = 'I';
  EXPECT_EQ(qso_status(r), 'I');
  r.qsl_sent = '-';
  EXPECT_EQ(qso_status(r), '-');
  r.qsl_rcvd = 'R';
  // A received QSL outranks the sent flag, whatever that flag holds.
  EXPECT_EQ(qso_status(r), 'R');
  r.qsl_rcvd = ' ';
  r.qsl_sent = ' ';
  // Blank flags give NUL, which differs from '-': the first adds nothing to a cell, the second
  // marks a QSO without any QSL.
  EXPECT_EQ(qso_status(r), 0);

  // Still counted although its status is NUL: only report, country and slot matter here. Each copy
  // below breaks just one of them.
  EXPECT_TRUE(qso_counts(r));
  QsoRecord no_report = r;
  fixed::set(no_report.rst_rcvd, "------");
  EXPECT_FALSE(qso_counts(no_report));
  QsoRecord maritime = r;
  maritime.country_no = 0;
  EXPECT_FALSE(qso_counts(maritime));
  QsoRecord no_slot = r;
  no_slot.slot_no = 0;
  EXPECT_FALSE(qso_counts(no_slot));
  QsoRecord damaged = r;
  damaged.country_no = 401;
  EXPECT_FALSE(qso_counts(damaged));

  // The order from low to high is NUL, '-', 'I', 'R', and the higher of the two is kept, so the
  // order in which QSOs are merged does not matter.
  EXPECT_EQ(merge_status('\0', 'I'), 'I');
  EXPECT_EQ(merge_status('I', '-'), 'I');  // never lowered
  EXPECT_EQ(merge_status('-', 'R'), 'R');
  EXPECT_EQ(merge_status('R', 'I'), 'R');
  EXPECT_EQ(merge_status('\0', '\0'), '\0');
}

TEST(QsoRecordDate, DdMmYyToYymmdd) {
  EXPECT_EQ(date_to_yymmdd("31.12.91"), 911231);
  EXPECT_EQ(date_to_yymmdd("01.01.92"), 920101);
  // Year 07 gives 7 * 10000 + 3 * 100 + 5 = 70305. The leading zero is lost, and dates from 2000
  // on compare lower than those of the 1990s.
  EXPECT_EQ(date_to_yymmdd("05.03.07"), 70305);
  // A field that holds no date gives 0 instead of an error.
  EXPECT_EQ(date_to_yymmdd("*       "), 0);
}

}  // namespace

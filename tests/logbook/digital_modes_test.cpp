// The digital mode codes and their signal-to-noise reports in entry,
// correction and the awards; the ADIF answer of the file questions.
#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "exchange/adif.h"
#include "logbook/contest/vushf_contest.h"
#include "logbook/core/correct.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"
#include "logbook/diplomi/country_awards.h"
#include "logbook/scrivi/entry.h"
#include "support/station.h"

namespace {

// A single character other than a dash or blank makes the text a report, so 5-9 counts as one,
// while a field of six NUL bytes counts as empty.
TEST(NoReport, OnlyDashesAndBlanks) {
  for (const char* none : {"------", "---   ", "      ", "-"}) EXPECT_TRUE(is_no_report(none)) << none;
  EXPECT_TRUE(is_no_report(std::string(6, '\0')));
  for (const char* report : {"-12   ", "+05   ", "59    ", "599001", "5-9", "- 1"})
    EXPECT_FALSE(is_no_report(report)) << report;
}

// MM counts after a slash at the end, or at the start when no digit follows. MM0ABC has the digit
// and I1MM lacks the slash, so both are land stations.
TEST(MaritimeMobile, SuffixOrMmWithoutDigit) {
  for (const char* mm : {"I1ABC/MM", "MM", "MMABC", "MM/I1ABC", "GM0ABC/MM  "}) EXPECT_TRUE(is_maritime_mobile(mm)) << mm;
  for (const char* land : {"MM0ABC", "MM9XYZ/P", "M0ABC", "I1MM", "I1ABC/M", "GM3ABC"})
    EXPECT_FALSE(is_maritime_mobile(land)) << land;
}

TEST(DigitalCodes, TableLongFormsAndSlots) {
  for (const char* code : {"FT8", "FT4", "PSK", "JT6", "JT9", "MSK", "DIG"}) {
    EXPECT_TRUE(is_mode_code(code)) << code;
    EXPECT_TRUE(is_digital_code(code)) << code;
    // These codes have no slot of their own: they share the RTY slot of the band.
    EXPECT_EQ(slot_name(slot_for("14", code)), "14RTY") << code;
    EXPECT_EQ(default_report(code), "599");
  }
  EXPECT_FALSE(is_digital_code("RTY"));
  // Long forms are padded to six characters; a code without a longer name, such as FT8, just gets
  // the blanks.
  EXPECT_EQ(mode_long("JT6"), "JT65  ");
  EXPECT_EQ(mode_long("MSK"), "MSK144");
  EXPECT_EQ(mode_long("FT8"), "FT8   ");
  EXPECT_EQ(slot_for("70", "FT8"), 0);  // a band without slots stays without
}

// One QSO typed into entry: keys for date, time, band, mode, callsign,
// reports, locator, notes, QSL fields.
std::vector<QsoRecord> enter(TestStation& s, const std::vector<std::string>& keys) {
  // The keys are queued before qso_entry runs, because the call returns only after the closing
  // ESC. The first 1 takes no Enter; each string after it fills one field and gets one. A key left
  // over means that a field took more or fewer keys than planned.
  s.use_tiny_tables();
  s.console.type("1");
  for (const std::string& k : keys) s.console.type(k).press(key::kEnter);
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  return s.read_log();
}

TEST(DigitalCodes, EntryAcceptsSignedReportsOnlyForDigitalCodes) {
  {
    TestStation s;
    // Three backspaces clear the proposed 599 before the signed report is typed; the empty strings
    // accept locator, notes and QSL fields as offered.
    auto log = enter(s, {"221226", "1030", "144", "FT8", "I1ABC", "\b\b\b-12", "\b\b\b+05", "", "", "", ""});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(fixed::raw(log[0].mode_code), "FT8");
    EXPECT_EQ(fixed::raw(log[0].rst_sent), "-12   ");
    EXPECT_EQ(fixed::raw(log[0].rst_rcvd), "+05   ");
    EXPECT_EQ(slot_name(log[0].slot_no), "144RTY");
    EXPECT_EQ(s.beeps(), 0);
    EXPECT_EQ(s.dx_cell(1, log[0].slot_no), "-");  // it counts for the .dx file
  }
  {
    TestStation s;  // the proposed report of a digital code is 599
    auto log = enter(s, {"221226", "1030", "14", "FT4", "DL1ABC", "", "", "", "", "", ""});
    EXPECT_EQ(fixed::raw(log.at(0).rst_sent), "599   ");
  }
  {
    TestStation s;  // a sign in CW, a lone sign and a sign inside are refused with the text kept
    // The carriage returns inside the strings are the refused attempts. -12 stays in the field
    // after its beep, so backspaces must remove it before 579 goes in; 5-9 gives way to 559
    // likewise.
    auto log = enter(s, {"221226", "1030", "14", "CW", "I1ABC", "\b\b\b-12\r\b\b\b579", "\b\b\b5-9\r\b\b\b\b559",
                         "", "", "", ""});
    EXPECT_EQ(fixed::raw(log.at(0).rst_sent), "579   ");
    EXPECT_EQ(fixed::raw(log.at(0).rst_rcvd), "559   ");
    EXPECT_EQ(s.beeps(), 2);
  }
}

TEST(DigitalCodes, CorrectionOpensTheReportAndKeepsIt) {
  TestStation s;
  s.use_tiny_tables();
  s.write_log({make_qso("20.12.26", "1200", "14", "FT8", "I1ABC", "-12", "+05", "JN45AA")});
  ASSERT_TRUE(create_dx_file(s.dir(), "PROVA").ok);
  s.console.type("1\r");
  // Five Enters pass date, time, band, mode and callsign; the four further down finish locator,
  // notes and the QSL fields.
  for (int i = 0; i < 5; ++i) s.console.press(key::kEnter);
  s.console.press(key::kEnter);  // "-12" offered and kept
  s.console.type("\b\b\b-07\r");
  for (int i = 0; i < 4; ++i) s.console.press(key::kEnter);
  EXPECT_FALSE(correct_qso(s.st));
  const QsoRecord q = s.read_log()[0];
  EXPECT_EQ(fixed::raw(q.rst_sent), "-12   ");
  EXPECT_EQ(fixed::raw(q.rst_rcvd), "-07   ");
  EXPECT_EQ(s.console.keys_left(), 0u);
}

// RTY, MISTO and the mode's own code all take the FT8 QSO, and its dB values are not mistaken for
// missing reports. CW passes it over.
TEST(DigitalCodes, AwardsCountDigitalQsosWithDbReportsInTheRttyColumn) {
  CountryTable countries;
  countries.assign({country_entry("I", 1, "ITALIA")});
  const QsoRecord ft8 = make_qso("01.06.23", "1200", "14", "FT8", "I1ABC", "-12", "-03");
  for (const char* mode : {"RTY", "MISTO", "FT8"}) {
    AwardRun run;
    run.start(AwardKind::kDxcc, "14", mode);
    EXPECT_EQ(run.add(1, ft8, countries), AwardRun::Take::kCounted) << mode;
  }
  AwardRun cw;
  cw.start(AwardKind::kDxcc, "14", "CW");
  EXPECT_EQ(cw.add(1, ft8, countries), AwardRun::Take::kPassed);
}

// --- The ADIF answer ---------------------------------------------------------------

class AdifAnswerTest : public ::testing::Test {
 protected:
  // The tests call the output questions directly, so the QSO count and the window they appear in
  // are set up here. QSO 2 carries the awkward values: time 2400, a CP437 letter in the notes, and
  // country 2, which dxcc.dat maps to 230.
  void SetUp() override {
    ts.use_tiny_tables();
    fixed::set(st.config.own_call, "IK0ABC");
    ts.write_log({make_qso("01.02.24", "1200", "14", "SSB", "IK1AAA"),
                  make_qso("02.02.24", "2400", "7", "FT8", "DL1BBB", "-10", "-15", "JO40AB", "CIAO \x8a", 'I', 'R', 2)});
    ts.write_file("dxcc.dat", "1 248 Italy\n2 230 Fed. Rep. of Germany\n");
    st.qso_count = 2;
    open_window(st, 10, 22, 16, 59);
  }
  // Must be declared before st, which binds to a member of it.
  TestStation ts;
  AppState& st = ts.st;
};

TEST_F(AdifAnswerTest, ChooseOutputWritesTheSelectionAsAdi) {
  ts.console.type("F").then([&] {
    EXPECT_EQ(ts.text(12, 28, 25), "Scrivo un file Ascii o un");
    EXPECT_EQ(ts.text(14, 28, 24), "file per Rivanto (A/F) ?");
    EXPECT_EQ(ts.text(15, 30, 20), "(D = file ADIF .ADI)");
  });
  ts.console.type("D").then([&] { EXPECT_EQ(ts.text(14, 29, 25), "(senza l'estensione .ADI)"); });
  ts.console.type("ESPORTA").press(key::kEnter);
  // The selection order is kept, so record 0 is QSO 2. Its time 2400 on 02.02.24 becomes 0000 of
  // the next day, and the accented letter is written as a plain e.
  EXPECT_TRUE(choose_output(st, Selection({2, 1})));
  const std::string adi = ts.read_file("ESPORTA.adi");
  const exchange::AdiFile f = exchange::parse_adi(adi);
  ASSERT_TRUE(f.ok());
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_EQ(f.records[0].get("CALL").value_or(""), "DL1BBB");
  EXPECT_EQ(f.records[0].get("QSO_DATE").value_or(""), "20240203");
  EXPECT_EQ(f.records[0].get("TIME_ON").value_or(""), "0000");
  EXPECT_EQ(f.records[0].get("MODE").value_or(""), "FT8");
  EXPECT_EQ(f.records[0].get("COMMENT").value_or(""), "CIAO e");
  EXPECT_EQ(f.records[0].get("DXCC").value_or(""), "230");
  EXPECT_EQ(f.records[1].get("STATION_CALLSIGN").value_or(""), "IK0ABC");
  EXPECT_NE(adi.find("<CREATED_TIMESTAMP:15>20261222 103000"), std::string::npos);  // the logbook's clock

  // An existing file is never overwritten.
  ts.console.type("FD").type("ESPORTA").press(key::kEnter).then([&] {
    EXPECT_EQ(ts.text(12, 26, 31), "Il file ESPORTA.ADI già esiste!");
  });
  ts.console.press(key::kEsc).press(key::kEsc);
  // The call returns true although nothing was written, so the result alone does not tell whether
  // a file exists.
  EXPECT_TRUE(choose_output(st, Selection({1})));
  EXPECT_EQ(ts.read_file("ESPORTA.adi"), adi);
}

TEST_F(AdifAnswerTest, ContestOutputOffersAdiOnTheFileQuestion) {
  ContestList list;
  // The flag marks QSO 2 as the duplicate, which leaves QSO 1 as the one record expected.
  list.entries = {{1, false}, {2, true}};
  list.dupes = 1;
  ts.console.type("F").type("N").then([&] { EXPECT_EQ(ts.text(15, 30, 20), "(D = file ADIF .ADI)"); });
  ts.console.type("D").type("GARA").press(key::kEnter);
  EXPECT_TRUE(choose_contest_output(st, list));
  const std::string text = ts.read_file("GARA.adi");
  const exchange::AdiFile f = exchange::parse_adi(text);  // its records view the text
  ASSERT_EQ(f.records.size(), 1u);  // without the duplicate
  EXPECT_EQ(f.records[0].get("CALL").value_or(""), "IK1AAA");
}

}  // namespace

// Cabrillo 3.0 logs: a small HF serial-number contest checked tag by tag and
// column by column against the template of the format notes, the locator
// exchange of a VHF contest, the refusals, and the rivlog subcommand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/version.h"
#include "common/config_record.h"
#include "common/fixed_text.h"
#include "exchange/cabrillo.h"
#include "support/program_run.h"
#include "support/station.h"

namespace {

namespace fs = std::filesystem;

// Splits at CRLF pairs only, so a bare LF would stay inside a line and spoil the comparisons that
// follow. After the loop, from stands just past the last CRLF; the check that it equals the text
// size therefore fails for a log whose last line is not terminated. Empty text gives no lines and
// passes.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t p; (p = text.find("\r\n", from)) != std::string::npos; from = p + 2)
    out.push_back(text.substr(from, p - from));
  EXPECT_EQ(from, text.size());
  return out;
}

// The header tests depend on these values: first name and surname are joined in the NAME line, and
// the address, city and nation each get a line of their own. The current file GARA is what the
// rivlog tests fall back on when no --log is given.
ConfigRecord station() {
  ConfigRecord c;
  fixed::set(c.own_call, "I0ABC");
  fixed::set(c.own_locator, "JN61FV");
  fixed::set(c.first_name, "MARIO");
  fixed::set(c.surname, "ROSSI");
  fixed::set(c.address, "VIA ROMA 1");
  fixed::set(c.city, "00100 ROMA");
  fixed::set(c.nation, "ITALIA");
  fixed::set(c.current_file, "GARA");
  return c;
}

// The dashes stand for no received locator. HF QSOs are accepted like this, while a 144 MHz QSO
// with the same dashes is refused further down.
QsoRecord hf(const std::string& date, const std::string& time, const std::string& band, const std::string& mode,
             const std::string& call, const std::string& sent, const std::string& rcvd) {
  return make_qso(date, time, band, mode, call, sent, rcvd, "------");
}

// A WPX-like weekend: 40 m CW, 20 m phone with a four-digit serial
// received, a QSO logged at 2400, a CW report whose fourth serial digit was
// cut when stored.
std::vector<QsoRecord> hf_contest() {
  // Report and serial share one field: "599001" is 599 and 001, and on phone "59002" is 59 and
  // 002. The tests refer to these QSOs by position, so their order matters.
  return {
      hf("30.05.09", "0000", "7", "CW", "S50A", "599001", "599015"),
      hf("30.05.09", "0002", "14", "SSB", "W1AW", "59002", "591234"),
      hf("30.05.09", "2400", "14", "CW", "DL1ABC", "599003", "59907"),
      hf("31.05.09", "1200", "28", "RTY", "K9QZO", "599100", "599045"),
  };
}

struct Columns {
  std::string freq, mode, date, time, call, rst, exch, rcall, rrst, rexch;
};
// The fields of a QSO: line at the columns of the HF template.
Columns columns(const std::string& l) {
  // Template columns count from 1, hence col - 1. The length check keeps substr from throwing on a
  // line that is too short; such a field comes back empty and shows up as an ordinary mismatch.
  auto at = [&l](size_t col, size_t len) { return col - 1 < l.size() ? l.substr(col - 1, len) : std::string(); };
  // One blank separates neighbouring fields: the frequency takes columns 6 to 10, the mode 12 and
  // 13, the date 15 to 24. The last field starts at 74 and returns whatever is left of the line,
  // up to six characters.
  return {at(6, 5), at(12, 2), at(15, 10), at(26, 4), at(31, 13), at(45, 3), at(49, 6), at(56, 13), at(70, 3),
          at(74, 6)};
}

TEST(Cabrillo, HfSerialContestTagByTagAndColumnByColumn) {
  exchange::CabrilloOptions o;
  o.contest = "CQ-WPX-CW";
  o.categories = {{"CATEGORY-POWER", "LOW"}};
  o.claimed_score = 1234;
  o.created_by = "RIVANTO 3.1.0";
  // The 101 numbers the first QSO for refusals. It does not reach the log: the serials expected
  // below are 001 to 003 and 100, taken from the stored reports.
  const exchange::CabrilloResult r = exchange::cabrillo_log(station(), hf_contest(), 101, o);
  // The message is evaluated only when the assertion fails, so refused[0] is not touched while the
  // list is empty.
  ASSERT_TRUE(r.refused.empty()) << r.refused[0].reason;
  const std::vector<std::string> l = lines_of(r.text);
  // Only the power category comes from the options. The QSOs lie on 7, 14 and 28 MHz in three
  // modes, which gives ALL and MIXED, and the remaining categories are defaults. There is no
  // GRID-LOCATOR line, although the station has a locator.
  const std::vector<std::string> header = {
      "START-OF-LOG: 3.0",
      "CALLSIGN: I0ABC",
      "CONTEST: CQ-WPX-CW",
      "CATEGORY-ASSISTED: NON-ASSISTED",
      "CATEGORY-BAND: ALL",
      "CATEGORY-MODE: MIXED",
      "CATEGORY-OPERATOR: SINGLE-OP",
      "CATEGORY-POWER: LOW",
      "CATEGORY-STATION: FIXED",
      "CATEGORY-TRANSMITTER: ONE",
      "CLAIMED-SCORE: 1234",
      "LOCATION: DX",
      "CREATED-BY: RIVANTO 3.1.0",
      "NAME: MARIO ROSSI",
      "ADDRESS: VIA ROMA 1",
      "ADDRESS-CITY: 00100 ROMA",
      "ADDRESS-COUNTRY: ITALIA",
      "OPERATORS: I0ABC",
  };
  // Four QSO lines and END-OF-LOG follow the 18 header lines, 23 in all. Stopping here on a wrong
  // count keeps the indexing below within the vector.
  ASSERT_EQ(l.size(), header.size() + 5);
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + static_cast<long>(header.size())), header);
  EXPECT_EQ(l.back(), "END-OF-LOG:");
  const std::string call = "I0ABC        ";
  // Frequencies and reports are right-aligned, calls and the sent exchange padded on the right,
  // and the received exchange not padded. A short received serial is filled with zeros: "59907" on
  // CW is 599 and 07, written 007.
  const Columns expected[] = {
      {" 7000", "CW", "2009-05-30", "0000", call, "599", "001   ", "S50A         ", "599", "015"},
      {"14000", "PH", "2009-05-30", "0002", call, " 59", "002   ", "W1AW         ", " 59", "1234"},
      // 2400 is midnight: 0000 of the next day.
      {"14000", "CW", "2009-05-31", "0000", call, "599", "003   ", "DL1ABC       ", "599", "007"},
      // "599100" as stored: the serial cut to its first three digits.
      {"28000", "RY", "2009-05-31", "1200", call, "599", "100   ", "K9QZO        ", "599", "045"},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(l[header.size() + i]);
    const std::string& q = l[header.size() + i];
    EXPECT_EQ(q.substr(0, 5), "QSO: ");
    const Columns c = columns(q);
    const Columns& e = expected[i];
    EXPECT_EQ(c.freq, e.freq);
    EXPECT_EQ(c.mode, e.mode);
    EXPECT_EQ(c.date, e.date);
    EXPECT_EQ(c.time, e.time);
    EXPECT_EQ(c.call, e.call);
    EXPECT_EQ(c.rst, e.rst);
    EXPECT_EQ(c.exch, e.exch);
    EXPECT_EQ(c.rcall, e.rcall);
    EXPECT_EQ(c.rrst, e.rrst);
    EXPECT_EQ(c.rexch, e.rexch);
    // The received exchange begins at column 74, so 73 characters precede it: a line ending in 015
    // is 76 long, one ending in 1234 is 77.
    EXPECT_EQ(q.size(), 73 + e.rexch.size());  // nothing after the received exchange
  }
  // One line compared whole also covers the blanks between the columns, which columns() skips.
  EXPECT_EQ(l[header.size()], "QSO:  7000 CW 2009-05-30 0000 I0ABC         599 001    S50A          599 015");
}

TEST(Cabrillo, VhfContestPutsTheLocatorsInTheExchange) {
  exchange::CabrilloOptions o;
  o.contest = "IARU-VHF";
  // The second QSO covers three variations at once: a band code written in GHz, a two-digit phone
  // report, and a four-character locator that has to pass unpadded.
  const std::vector<QsoRecord> qsos = {
      make_qso("07.09.24", "1402", "144", "CW", "OE3XYZ", "599001", "599014", "JN88AB"),
      make_qso("07.09.24", "1410", "1K3", "SSB", "IK2AAA", "59002", "59055", "JN45"),
  };
  exchange::CabrilloResult r = exchange::cabrillo_log(station(), qsos, 1, o);
  ASSERT_TRUE(r.refused.empty());
  const std::vector<std::string> l = lines_of(r.text);
  EXPECT_NE(std::find(l.begin(), l.end(), "GRID-LOCATOR: JN61FV"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "CATEGORY-BAND: ALL"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "QSO:   144 CW 2024-09-07 1402 I0ABC         599 001 JN61FV OE3XYZ        599 014 JN88AB"),
            l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "QSO:  1.2G PH 2024-09-07 1410 I0ABC          59 002 JN61FV IK2AAA         59 055 JN45"),
            l.end());
  // One band and mode: their categories; without locators the serial alone.
  o.locators = false;
  // A single QSO on 144 MHz CW turns the band category from ALL into 2M. With locators off the
  // GRID-LOCATOR header goes too, though the station data are unchanged.
  r = exchange::cabrillo_log(station(), {qsos[0]}, 1, o);
  const std::vector<std::string> one = lines_of(r.text);
  EXPECT_NE(std::find(one.begin(), one.end(), "CATEGORY-BAND: 2M"), one.end());
  EXPECT_NE(std::find(one.begin(), one.end(), "CATEGORY-MODE: CW"), one.end());
  EXPECT_EQ(std::find(one.begin(), one.end(), "GRID-LOCATOR: JN61FV"), one.end());
  EXPECT_NE(std::find(one.begin(), one.end(), "QSO:   144 CW 2024-09-07 1402 I0ABC         599 001    OE3XYZ        599 014"),
            one.end());
}

TEST(Cabrillo, UnwritableQsosAreRefusedWithNumberAndReason) {
  std::vector<QsoRecord> qsos = hf_contest();
  fixed::set(qsos[1].band_code, "99");
  fixed::set(qsos[2].mode_code, "STV");
  fixed::set(qsos[3].rst_sent, "599");  // no serial
  exchange::CabrilloOptions o;
  o.contest = "CQ-WPX-CW";
  o.categories = {{"CATEGORY-POWER", "MEDIUM"}};
  // Numbering starts at 11, so the spoiled records at indexes 1, 2 and 3 are reported as 12, 13
  // and 14. The unknown power category belongs to no QSO and comes last with number 0. QSO 11 is
  // valid, yet the text stays empty: one refusal stops the whole log.
  const exchange::CabrilloResult r = exchange::cabrillo_log(station(), qsos, 11, o);
  EXPECT_TRUE(r.text.empty());
  ASSERT_EQ(r.refused.size(), 4u);
  EXPECT_EQ(r.refused[0].qso, 12);
  EXPECT_NE(r.refused[0].reason.find("no Cabrillo band designator"), std::string::npos);
  EXPECT_EQ(r.refused[1].qso, 13);
  EXPECT_NE(r.refused[1].reason.find("mode 'STV'"), std::string::npos);
  EXPECT_EQ(r.refused[2].qso, 14);
  EXPECT_NE(r.refused[2].reason.find("no sent exchange"), std::string::npos);
  EXPECT_EQ(r.refused[3].qso, 0);
  EXPECT_NE(r.refused[3].reason.find("'MEDIUM'"), std::string::npos);

  // The locator exchange needs the received locator.
  o.categories.clear();
  // The contest name is still CQ-WPX-CW, under which the HF QSOs passed without locators, so here
  // it is the QSO on 144 MHz that asks for one.
  const exchange::CabrilloResult v = exchange::cabrillo_log(
      station(), {make_qso("07.09.24", "1402", "144", "CW", "OE3XYZ", "599001", "599014", "------")}, 5, o);
  ASSERT_EQ(v.refused.size(), 1u);
  EXPECT_EQ(v.refused[0].qso, 5);
  EXPECT_NE(v.refused[0].reason.find("no received locator"), std::string::npos);
}

TEST(Cabrillo, ModeAndBandTables) {
  // Codes are passed blank-padded to three characters. "AM " is phone but "AMT" is digital, so a
  // lookup must compare the whole code and not a prefix.
  EXPECT_EQ(exchange::cabrillo_mode("CW "), "CW");
  EXPECT_EQ(exchange::cabrillo_mode("SSB"), "PH");
  EXPECT_EQ(exchange::cabrillo_mode("AM "), "PH");
  EXPECT_EQ(exchange::cabrillo_mode("FM "), "FM");
  EXPECT_EQ(exchange::cabrillo_mode("RTY"), "RY");
  for (const char* digital : {"AMT", "PKT", "FT8", "FT4", "PSK", "JT6", "DIG"}) EXPECT_EQ(exchange::cabrillo_mode(digital), "DG");
  // An empty string means the mode cannot be written; cabrillo_log refuses such a QSO.
  EXPECT_EQ(exchange::cabrillo_mode("STV"), "");
  EXPECT_EQ(exchange::cabrillo_mode("XYZ"), "");
  // HF bands give a frequency in kHz, 50 MHz and up a designator in MHz, and the microwave bands
  // one in GHz with a G.
  EXPECT_EQ(exchange::cabrillo_frequency("1.6"), "1800");
  EXPECT_EQ(exchange::cabrillo_frequency("3.5"), "3500");
  EXPECT_EQ(exchange::cabrillo_frequency("21 "), "21000");
  EXPECT_EQ(exchange::cabrillo_frequency("50 "), "50");
  EXPECT_EQ(exchange::cabrillo_frequency("220"), "222");
  EXPECT_EQ(exchange::cabrillo_frequency("432"), "432");
  EXPECT_EQ(exchange::cabrillo_frequency("2K3"), "2.3G");
  EXPECT_EQ(exchange::cabrillo_frequency("10K"), "10G");
  EXPECT_EQ(exchange::cabrillo_frequency("   "), "");
  EXPECT_EQ(exchange::cabrillo_band_category("14 "), "20M");
  EXPECT_EQ(exchange::cabrillo_band_category("18 "), "");
}

// --- rivlog cabrillo ----------------------------------------------------------

class RivlogCabrillo : public ::testing::Test {
 protected:
  // The generator is called with indexes from 0, so QSO n of the log is element n - 1 of
  // hf_contest().
  void SetUp() override {
    ASSERT_FALSE(write_config_file(tmp.path(), station()));
    write_generated_log(tmp.path(), "GARA", 4, [](int i) { return hf_contest()[static_cast<size_t>(i)]; });
  }
  // Runs rivlog cabrillo in the station directory; standard error in err.
  int rivlog(const std::string& args) {
    // The order of the redirections matters: standard error is first sent to where standard output
    // goes, then standard output is dropped. The other way round both would be lost and err would
    // stay empty.
    ProgramRun r = run_program(tmp.path(), "rivlog", "cabrillo " + args, "2>&1 >/dev/null </dev/null");
    err = std::move(r.output);
    return r.status;
  }
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(tmp.path())) out.push_back(e.path().filename().string());
    // Directory iteration has no defined order; sorting makes two listings comparable.
    std::sort(out.begin(), out.end());
    return out;
  }
  TempDir tmp;
  std::string err;
};

TEST_F(RivlogCabrillo, DashWritesStandardOutput) {
  // Called directly because the rivlog() helper discards standard output, which is what this run
  // checks.
  const ProgramRun r = run_program(tmp.path(), "rivlog", "cabrillo --from 1 --to 2 --contest TEST -o -",
                                   "2>/dev/null </dev/null");
  EXPECT_EQ(r.status, 0);
  // The 18th character is the carriage return, so CRLF line ends must survive on standard output
  // as well.
  EXPECT_EQ(r.output.substr(0, 18), "START-OF-LOG: 3.0\r");
  EXPECT_EQ(rivlog("--from 1 --to 2 --contest TEST -o -"), 0);
  EXPECT_EQ(err, "2 QSOs written to standard output\n");
  EXPECT_FALSE(fs::exists(tmp.path() / "-"));
}

TEST_F(RivlogCabrillo, WritesTheLogsNameWithCbrByDefault) {
  ASSERT_EQ(rivlog("--from 2 --to 4 --contest cq-wpx-cw --category-power low"), 0) << err;
  // With neither --log nor -o, the name comes from the configuration's current file, GARA.
  const std::string cbr = read_file(tmp.path() / "GARA.cbr").bytes;
  const std::vector<std::string> l = lines_of(cbr);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "START-OF-LOG: 3.0");
  EXPECT_EQ(l[2], "CONTEST: CQ-WPX-CW");
  EXPECT_NE(cbr.find("CATEGORY-POWER: LOW\r\n"), std::string::npos);
  EXPECT_NE(cbr.find(std::string("CREATED-BY: RIVANTO ") + suite::kVersion + "\r\n"), std::string::npos);
  EXPECT_EQ(cbr.find("S50A"), std::string::npos);  // QSO 1 is outside the range
  // The header has 17 lines here, one less than in the HF test, because no claimed score is given.
  EXPECT_EQ(std::count(cbr.begin(), cbr.end(), '\n'), 17 + 3 + 1);  // header, QSOs, END-OF-LOG

  // The log is named in lower case and must still be found as GARA.
  ASSERT_EQ(rivlog("--from 1 --to 1 --contest CQ-WPX-CW --log gara -o WPX.txt"), 0) << err;
  EXPECT_NE(read_file(tmp.path() / "WPX.txt").bytes.find("S50A"), std::string::npos);
}

TEST_F(RivlogCabrillo, RefusalsLeaveNothingBehind) {
  const std::vector<std::string> before = files();
  // Exit status 1 goes with requests that cannot be carried out, such as a .LOG target or a range
  // beyond the log; 2 goes with command lines that lack --contest or carry an unknown option.
  EXPECT_EQ(rivlog("--from 1 --to 4 --contest CQ-WPX-CW -o OUT.LOG"), 1);
  EXPECT_NE(err.find(".log file"), std::string::npos) << err;
  EXPECT_EQ(rivlog("--from 1 --to 5 --contest CQ-WPX-CW"), 1);
  EXPECT_NE(err.find("holds 4 QSOs"), std::string::npos) << err;
  EXPECT_EQ(rivlog("--from 1 --to 4"), 2);
  EXPECT_EQ(rivlog("--from 1 --to 4 --contest X --bogus"), 2);
  EXPECT_EQ(rivlog("--from 1 --to 4 --contest X --log ../GARA"), 1);

  std::vector<QsoRecord> qsos = hf_contest();
  fixed::set(qsos[2].band_code, "99");
  // Rewrites GARA under its own name, so the listing taken at the start still applies.
  write_generated_log(tmp.path(), "GARA", 4, [&](int i) { return qsos[static_cast<size_t>(i)]; });
  EXPECT_EQ(rivlog("--from 1 --to 4 --contest CQ-WPX-CW"), 1);
  EXPECT_NE(err.find("QSO 3: band '99' has no Cabrillo band designator\n"), std::string::npos) << err;
  EXPECT_NE(err.find("nothing written"), std::string::npos);
  // Compares names only, and covers each refused run above, not just the last.
  EXPECT_EQ(files(), before);
}

}  // namespace

// The EDI file of the contest screens: field by field against values worked
// out by hand from the REG1TEST notes, and its totals against the print-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "exchange/edi.h"
#include "logbook/contest/contest_edi.h"
#include "logbook/contest/contest_score.h"
#include "logbook/contest/contest_screen.h"
#include "logbook/contest/marathona.h"
#include "logbook/contest/vushf_contest.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace {

// Splits at CR LF without keeping it, so a lone LF would stay inside a line and show up in a
// comparison. After the loop, from stands behind the last terminator; text left over there is
// reported as a failure and is not returned as a line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t p; (p = text.find("\r\n", from)) != std::string::npos; from = p + 2)
    out.push_back(text.substr(from, p - from));
  EXPECT_EQ(from, text.size()) << "text after the last CR LF";
  return out;
}

// The value of "Key=" in an EDI text, or "(missing)".
std::string edi_key(const std::string& text, const std::string& key) {
  // The '=' belongs to the search text and the match is anchored at the start of the line, so a
  // longer key or the same letters inside a value do not answer. A key with nothing after '='
  // gives an empty string, which differs from "(missing)".
  for (const std::string& l : lines_of(text))
    if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
  return "(missing)";
}

// The number after a printed label such as "VALID QSOs :".
long long printed_figure(const std::string& print, const std::string& label) {
  // The first occurrence counts. stoll skips the blanks after the label and stops at the first
  // character that is no digit; the -1 for an absent label cannot equal a total of the EDI file.
  const size_t p = print.find(label);
  if (p == std::string::npos) return -1;
  return std::stoll(print.substr(p + label.size()));
}

// From home JN61FV (JN61GV 7 km, JN78AA 692 km): a station again on CW
// (duplicate), one without locator, a phone serial of four digits, and a CW
// report whose fourth serial digit was cut when stored ("599" + "1235").
std::vector<QsoRecord> contest_log() {
  // Band, empty notes and the two '-' are the same for the five QSOs. The country number is given
  // by hand, so the countries counted depend on it and not on the callsign.
  auto q = [](const std::string& date, const std::string& time, const std::string& mode, const std::string& call,
              const std::string& sent, const std::string& rcvd, const std::string& loc, int country) {
    return make_qso(date, time, "144", mode, call, sent, rcvd, loc, "------------", '-', '-', country);
  };
  return {
      q("13.05.26", "1200", "SSB", "IK0AAA", "59001", "59014", "JN61GV", 1),
      q("13.05.26", "1201", "CW", "IK0AAA", "599002", "599021", "JN61FV", 1),
      q("13.05.26", "1202", "SSB", "DL1ABC", "59003", "59007", "------", 5),
      q("14.05.26", "1203", "SSB", "OE1ABC", "591234", "59088", "JN78AA", 3),
      q("14.05.26", "1204", "CW", "OE3XYZ", "599123", "599045", "JN78AA", 3),
  };
}

// The tests reach the EDI text in two ways: score() and edi_of() call the scan and the writer
// directly, while scan_keys() queues the same range for the whole screen. Both work on the five
// QSOs stored by SetUp, unless a test writes another log.
class ContestEdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st.current_band = "144";
    fixed::set(st.config.address, "VIA ROMA 1");
    fixed::set(st.config.city, "00100 ROMA");
    fixed::set(st.config.nation, "ITALIA");
    ts.write_log(contest_log());
  }
  // With distance_mode the QSO without locator is left out, so the five entries become four.
  ContestRun score(bool distance_mode) {
    return scan_contest_range(LogFile(ts.dir(), "PROVA"), home_station(st),
                              {1, 5, "144", "MISTO", true, distance_mode});
  }
  // The run carries the list and the totals, while the QSO fields are read again from the log for
  // the whole list; run and log must therefore belong together.
  std::string edi_of(const ContestRun& run) {
    return exchange::edi_text(vushf_edi(st, run, read_list_records(st, run, 0, run.count()), answers));
  }
  // The keys are queued here and read when run_vushf_contest runs, so a test can put its own keys
  // and checks behind these.
  void scan_keys(char qrb) {
    keys.press('O').type("1").press(key::kEnter).type("5").press(key::kEnter);
    keys.type("M").press(key::kEnter).press('S').press(qrb);
  }

  // ts comes before st and keys because both are references into it and members are built in order
  // of declaration.
  TestStation ts;
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
  // In order: contest, section, rig, power, antenna, height and other operators. The last is empty
  // here, so MOpe1= has no value.
  EdiAnswers answers{"FIELD DAY", "SO", "IC-275", "25", "9 EL YAGI", "350", ""};
};

TEST_F(ContestEdiTest, VushfFileFieldByField) {
  // Without distance mode the five QSOs stay in the list. Points are kilometres: 7 + 0 + 0 + 692 +
  // 692 = 1391, where the duplicate and the QSO without locator add 0. Four QSOs are valid,
  // countries 1, 5 and 3 count, and of the two OE stations at 692 km the earlier one is named as
  // best DX.
  const std::string edi = edi_of(score(false));
  // The whole list is compared, so the order of the keys and the empty ones are checked too.
  // OE3XYZ has no N marks because its locator and country were already new at OE1ABC.
  const std::vector<std::string> expected = {
      "[REG1TEST;1]",
      "TName=FIELD DAY",
      "TDate=20260513;20260514",
      "PCall=I0ABC",
      "PWWLo=JN61FV",
      "PExch=",
      "PAdr1=",
      "PAdr2=",
      "PSect=SO",
      "PBand=144 MHz",
      "PClub=",
      "RName=MARIO ROSSI",
      "RCall=I0ABC",
      "RAdr1=VIA ROMA 1",
      "RAdr2=",
      "RPoCo=",
      "RCity=00100 ROMA",
      "RCoun=ITALIA",
      "RPhon=",
      "RHBBS=",
      "MOpe1=",
      "MOpe2=",
      "STXEq=IC-275",
      "SPowe=25",
      "SRXEq=",
      "SAnte=9 EL YAGI",
      "SAntH=;350",
      "CQSOs=4;1",
      "CQSOP=1391",
      "CWWLs=2;0;1",
      "CWWLB=0",
      "CExcs=0;0;1",
      "CExcB=0",
      "CDXCs=3;0;1",
      "CDXCB=0",
      "CToSc=1391",
      "CODXC=OE1ABC;JN78AA;692",
      "[QSORecords;5]",
      // date;time;call;mode;sRST;sNr;rRST;rNr;rExch;rWWL;points;nExch;nWWL;nDXCC;dupe
      "260513;1200;IK0AAA;1;59;001;59;014;;JN61GV;7;;N;N;",
      "260513;1201;IK0AAA;2;599;002;599;021;;JN61FV;0;;;;D",
      "260513;1202;DL1ABC;1;59;003;59;007;;;0;;;N;",
      "260514;1203;OE1ABC;1;59;1234;59;088;;JN78AA;692;;N;N;",
      // Stored cut to "599123": the serial 1235 cannot be given back.
      "260514;1204;OE3XYZ;2;599;123;599;045;;JN78AA;692;;;;",
      std::string("[END;RIVANTO ") + suite::kVersion + "]",
  };
  EXPECT_EQ(lines_of(edi), expected);
  for (char c : edi) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127));
}

// Both outputs come from the same run, so a total counted in one way by the printer and in another
// by the EDI writer shows up here.
TEST_F(ContestEdiTest, ClaimedTotalsAreThoseOfThePrintedSummary) {
  ContestSheet sheet;
  sheet.contest_name = "FIELD DAY";
  for (bool distance_mode : {false, true}) {
    SCOPED_TRACE(distance_mode ? "with the QRB" : "without the QRB");
    // The printer collects over both passes and printed_figure takes the first label it finds;
    // without clearing, the second pass would read the figures of the first.
    ts.printer.data.clear();
    const ContestRun run = score(distance_mode);
    print_contest_log(st, run, sheet, distance_mode, true);
    const std::string& print = ts.printer.data;
    const std::string edi = edi_of(run);
    EXPECT_EQ(edi_key(edi, "CQSOs"), std::to_string(printed_figure(print, "VALID QSOs :")) + ";1");
    EXPECT_EQ(edi_key(edi, "CWWLs"), std::to_string(printed_figure(print, "SQUARES    :")) + ";0;1");
    EXPECT_EQ(edi_key(edi, "CDXCs"), std::to_string(printed_figure(print, "COUNTRIES  :")) + ";0;1");
    // The points column is the QRB column of the QSO pages.
    EXPECT_EQ(edi_key(edi, "CQSOP"), std::to_string(printed_figure(print, "QRB of this page Km")));
    // DL1ABC has no locator and drops out, which leaves four records: three valid QSOs and the
    // duplicate.
    if (distance_mode) {
      EXPECT_EQ(edi_key(edi, "CQSOP"), std::to_string(printed_figure(print, "TOTAL QRB  :")));
      EXPECT_NE(print.find("DX OE1ABC  Km 692 "), std::string::npos);
      EXPECT_EQ(edi_key(edi, "CODXC"), "OE1ABC;JN78AA;692");
      EXPECT_NE(edi.find("\r\n[QSORecords;4]\r\n"), std::string::npos);
    }
  }
}

TEST_F(ContestEdiTest, EdiAnswerOfTheOutputChoice) {
  scan_keys('N');
  keys.press('S').then([this] {
    EXPECT_EQ(ts.text(10, 37, 8), " Stampa ");
    EXPECT_EQ(ts.text(12, 28, 25), "Scrivo un File su disco o");
    EXPECT_EQ(ts.text(14, 28, 23), "stampo su Carta (F/C) ?");
    EXPECT_EQ(ts.text(14, 52, 1), "■");
    EXPECT_EQ(ts.text(15, 32, 19), "(E per il file EDI)");
  });
  keys.press('E').then([this] { EXPECT_EQ(ts.text(12, 26, 30), "Nome del contest (20 carat.) ?"); });
  keys.type("Field day").press(key::kEnter).type("SO").press(key::kEnter);
  // No station class question: straight to single or multi operator.
  keys.then([this] { EXPECT_EQ(ts.text(13, 25, 32), "Singolo o Multioperatore (S/M) ?"); });
  // M adds the question for the other operators after the height. The S of the second visit below
  // goes from the height straight to the file name.
  keys.press('M').type("IC-275").press(key::kEnter).type("25").press(key::kEnter);
  keys.type("9 el").press(key::kEnter).type("350").press(key::kEnter);
  keys.then([this] { EXPECT_EQ(ts.text(12, 32, 17), "Altri operatori ?"); });
  keys.type("I0DEF I0GHI").press(key::kEnter);
  keys.then([this] {
    EXPECT_EQ(ts.text(12, 30, 15), "Nome del file ?");
    EXPECT_EQ(ts.text(14, 29, 25), "(senza l'estensione .EDI)");
  });
  keys.type("GARA").press(key::kEnter);
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // ASSERT ends the test here, since the checks below need the contents of the file.
  ASSERT_TRUE(ts.exists("GARA.edi"));
  const std::string edi = ts.read_file("GARA.edi");
  // Small letters typed at the questions come back as capitals.
  EXPECT_EQ(edi_key(edi, "TName"), "FIELD DAY");
  EXPECT_EQ(edi_key(edi, "PSect"), "SO");
  EXPECT_EQ(edi_key(edi, "MOpe1"), "I0DEF I0GHI");
  EXPECT_EQ(edi_key(edi, "SAnte"), "9 EL");
  EXPECT_EQ(edi_key(edi, "CQSOP"), "1391");
  EXPECT_TRUE(ts.printer.data.empty());

  // The same name again is refused; ESC leaves without writing.
  scan_keys('N');
  // The contest is now called X: had the file been replaced, TName would differ and the last
  // comparison would fail. The four Enter leave rig, power, antenna and height empty.
  keys.press('S').press('E').type("X").press(key::kEnter).type("SO").press(key::kEnter).press('S');
  keys.press(key::kEnter).press(key::kEnter).press(key::kEnter).press(key::kEnter);
  keys.type("GARA").press(key::kEnter).then([this] { EXPECT_EQ(ts.text(12, 26, 28), "Il file GARA.EDI già esiste!"); });
  keys.press(key::kEsc).press(key::kEsc).press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.read_file("GARA.edi"), edi);
}

TEST_F(ContestEdiTest, BandWithoutEdiTextIsRefused) {
  std::vector<QsoRecord> log = contest_log();
  for (QsoRecord& q : log) fixed::set(q.band_code, "14");
  ts.write_log(log);
  // The band has to change together with the log, or the scan would find no QSO and the refusal
  // would not be reached.
  st.current_band = "14";
  scan_keys('N');
  // The refusal comes before the contest name is asked, so no answers are queued.
  keys.press('S').press('E').then([this] { EXPECT_EQ(ts.text(12, 26, 22), "La banda 14 MHz non ha"); });
  keys.press(key::kEsc).press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_FALSE(ts.exists("GARA.edi"));
}

TEST_F(ContestEdiTest, MarathonaFileWithItsPoints) {
  // JN61GV 7 km 1 point, JN71AA 164 km 4 points; IK0AAA again the same day.
  ts.write_log({make_qso("10.05.26", "1200", "144", "SSB", "IK0AAA", "59", "57", "JN61GV"),
                make_qso("10.05.26", "1210", "144", "CW", "IK0AAA", "599", "579", "JN61GV"),
                make_qso("11.05.26", "1200", "144", "AM", "IK0LLL", "59", "59", "JN71AA", "------------", '-', '-',
                         2)});
  keys.press('M').type("26").press(key::kEnter).type("05").press(key::kEnter);
  keys.press('S').then([this] { EXPECT_EQ(ts.text(15, 32, 19), "(E per il file EDI)"); });
  // This contest has a fixed name, so E leads straight to the category; after the height comes the
  // file name, without the S/M question.
  keys.press('E').then([this] { EXPECT_EQ(ts.text(13, 34, 11), "Categoria ?"); });
  keys.type("A").press(key::kEnter).type("FT-290").press(key::kEnter).type("10").press(key::kEnter);
  keys.type("GP").press(key::kEnter).type("20").press(key::kEnter);
  keys.type("MAGGIO").press(key::kEnter).press(key::kEsc);
  run_marathona(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::vector<std::string> l = lines_of(ts.read_file("MAGGIO.edi"));
  // 37 header lines, the record count, three records and the end line make 42; the indexes below
  // rely on it.
  ASSERT_EQ(l.size(), 42u);
  EXPECT_EQ(l[1], "TName=MARATHONA ORSA");
  EXPECT_EQ(l[2], "TDate=20260510;20260511");
  EXPECT_EQ(l[8], "PSect=A");
  EXPECT_EQ(l[27], "CQSOs=2;1");
  EXPECT_EQ(l[28], "CQSOP=5");
  // IK0LLL was stored with country 2, so two countries count although both callsigns begin with
  // IK0.
  EXPECT_EQ(l[33], "CDXCs=2;0;1");
  EXPECT_EQ(l[35], "CToSc=10");  // 5 points x 2 QSOs, the final score
  EXPECT_EQ(l[36], "CODXC=IK0LLL;JN71AA;164");
  EXPECT_EQ(l[37], "[QSORecords;3]");
  // The reports carry no serial, so the fields behind 59 and 57 stay empty. The points stand where
  // the VUSHF file has kilometres.
  EXPECT_EQ(l[38], "260510;1200;IK0AAA;1;59;;57;;;JN61GV;1;;N;N;");
  EXPECT_EQ(l[39], "260510;1210;IK0AAA;2;599;;579;;;JN61GV;0;;;;D");
  EXPECT_EQ(l[40], "260511;1200;IK0LLL;5;59;;59;;;JN71AA;4;;N;N;");
}

}  // namespace

/*
 * Checks the monthly contest from the choice of single QSOs to the printed sheets. score() scans
 * the stored log directly and returns a run with the list and the totals; the screen tests queue
 * keys and checks for run_marathona, and the print tests compare the captured printer bytes. A log
 * has to be written before it is scanned. The QSOs of fixture_log() serve several tests, so its
 * results, 210 points and 7 valid QSOs giving 1470, come back in the scoring, on the screen and on
 * paper.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/contest/contest_score.h"
#include "logbook/contest/contest_screen.h"
#include "logbook/contest/marathona.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace {

// A list row without a QSO: nothing but the frame, compared over the whole width of the screen.
const std::string kEmptyRow = "║     │        │    │   │   │          │      │      │      │            │     ║";
// The length is given because the last byte of kOff is NUL; built from the literal alone, the
// string would end after the W.
const std::string kOn("\x1bW\x01", 3), kOff("\x1bW\x00", 3);
const std::string kRule(80, '=');

// rst is the report sent, while the received one stays 59. A test that needs another received
// report sets the field afterwards, as SelectionOfOneQso does.
QsoRecord mq(const std::string& date, const std::string& time, const std::string& mode, const std::string& call,
             const std::string& loc, const std::string& band = "144", const std::string& rst = "59",
             const std::string& notes = "------------") {
  return make_qso(date, time, band, mode, call, rst, "59", loc, notes, '-', '-', 1);
}

// May '26, band 144, from home JN61FV (JN61GV 7 km 1 point,
// JN62AA 37 km 2, JN71AA 164 km 4, IO91WM 1435 km 200).
std::vector<QsoRecord> fixture_log() {
  // Nine of these reach the list, two of them as duplicates. The other ten each break a single
  // rule: day outside 10 to 25, mode, locator, report, month, year or band.
  return {
      mq("09.05.26", "1200", "SSB", "IK0AAA", "JN61GV"),              // 1: the 9th
      mq("10.05.26", "1200", "SSB", "IK0AAA", "JN61GV"),              // 2
      mq("10.05.26", "1201", "CW", "IK0AAA", "JN61GV"),               // 3: same day
      mq("10.05.26", "1202", "FM", "IK0BBB", "JN61GV"),               // 4
      mq("10.05.26", "1203", "PKT", "IK0CCC", "JN61GV"),              // 5
      mq("11.05.26", "1200", "SSB", "IK0AAA", "JN61GV"),              // 6: a later day
      mq("11.05.26", "1201", "SSB", "IK0DDD", "JN45"),                // 7
      mq("11.05.26", "1202", "SSB", "IK0EEE", "------"),              // 8
      mq("11.05.26", "1203", "SSB", "IK0FFF", "JN61FV"),              // 9: own locator
      mq("12.05.26", "1200", "SSB", "IK0GGG", "JN61GV", "144", "------"),  // 10
      mq("25.05.26", "1200", "SSB", "G4ABC", "IO91WM"),               // 11: the 25th
      mq("26.05.26", "1200", "SSB", "G4XYZ", "IO91WM"),               // 12: the 26th
      mq("15.06.26", "1200", "SSB", "IK0HHH", "JN61GV"),              // 13
      mq("15.05.25", "1200", "SSB", "IK0III", "JN61GV"),              // 14
      mq("15.05.26", "1200", "SSB", "IK0JJJ", "JN61GV", "432"),       // 15
      mq("11.05.26", "1300", "SSB", "IK0AAA", "JN61GV"),              // 16: out of date order
      mq("20.05.26", "1200", "RTY", "IK0KKK", "JN62AA"),              // 17
      mq("20.05.26", "1201", "AM", "IK0LLL", "JN71AA"),               // 18
      mq("20.05.26", "1202", "RTY", "IK0KKK", "JN62AA"),              // 19: same day
  };
}

// col counts from 1 and is where the next text begins: "Data 22.12.2026" has 15 characters and
// gets 37 blanks for column 53. s may have at most col - 1 characters, because the subtraction is
// unsigned.
std::string pad_to(const std::string& s, int col) { return s + std::string(static_cast<size_t>(col - 1) - s.size(), ' '); }

// SetUp chooses the band and writes no log, so a test that scans has to store its own QSOs first.
// score() leaves the screen out, scan_keys() goes through it.
class MarathonaTest : public ::testing::Test {
 protected:
  void SetUp() override { st.current_band = "144"; }
  MarathonaRun score(const std::string& year, const std::string& month) {
    // The number of QSOs to scan is an argument, taken here from the stored log so that the scan
    // reaches its end.
    return scan_marathona_month(LogFile(ts.dir(), "PROVA"), static_cast<int>(ts.read_log().size()), home_station(st),
                                "144", year, month);
  }
  void scan_keys(const std::string& year, const std::string& month) {
    keys.press('M').type(year).press(key::kEnter).type(month).press(key::kEnter);
  }
  int first_row() {
    // The QSO number in the first list row tells whether a list is shown. A blank cell gives 0,
    // which is no QSO number; stoi would throw on the empty text.
    std::string t = fixed::trim(ts.text(4, 2, 5));
    return t.empty() ? 0 : std::stoi(t);
  }

  TestStation ts;
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
};

// --- Scoring --------------------------------------------------------------------

TEST_F(MarathonaTest, RulesOf1993) {
  ts.write_log(fixture_log());
  const MarathonaRun r = score("26", "05");
  std::vector<int> listed;
  // Duplicates become negative numbers, so that choice, order and marks are compared in one step.
  for (const ListEntry& e : r.entries) listed.push_back(e.dupe ? -e.qso : e.qso);
  // IK0AAA counts on the 10th and the 11th, and once more on the 11th after
  // a QSO of the 25th broke the date order.
  EXPECT_EQ(listed, (std::vector<int>{2, -3, 6, 9, 11, 16, 17, 18, -19}));
  EXPECT_EQ(r.end, ScanEnd::kDone);
  EXPECT_EQ(r.dupes, 2);
  EXPECT_EQ(r.valid(), 7);
  // One term for each valid QSO in list order: 2, 6, 9, 11, 16, 17 and 18. QSO 9 is in the home
  // locator itself and still gives 1 point and, two lines below, 1 km. The duplicates 3 and 19 add
  // nothing.
  EXPECT_EQ(r.total_points, 1 + 1 + 1 + 200 + 1 + 2 + 4);
  EXPECT_EQ(r.final_score(), 210 * 7);
  EXPECT_EQ(r.total_qrb, 7 + 7 + 1 + 1435 + 7 + 37 + 164);
  EXPECT_EQ(r.best_qrb, 1435);
  EXPECT_EQ(r.best_qso, 11);
  // A whole-number division: 1658 / 7 gives 236.
  EXPECT_EQ(r.average_qrb(), 1658 / 7);

  EXPECT_EQ(score("26", "07").end, ScanEnd::kNothingFound);
  // The scan covers the QSOs counted when the log was opened.
  const MarathonaRun part = scan_marathona_month(LogFile(ts.dir(), "PROVA"), 6, home_station(st), "144", "26", "05");
  // Among the first six QSOs, 2, 3 and 6 are listed; count() includes the duplicate 3.
  EXPECT_EQ(part.count(), 3);
}

TEST_F(MarathonaTest, SelectionOfOneQso) {
  struct Case {
    const char* what;
    QsoRecord q;
    bool selected;
  };
  // The mode is compared with its third character included, so CW followed by a NUL is not the CW
  // that counts.
  QsoRecord cw_nul = mq("15.05.26", "1200", "CW", "IK0AAA", "JN61GV");
  cw_nul.mode_code[2] = '\0';
  QsoRecord letters = mq("15.05.26", "1200", "SSB", "IK0AAA", "JN61GV");
  // This is the received report; the case with dashes further down has them in the sent one, so
  // both fields are covered.
  fixed::set(letters.rst_rcvd, "S9");
  // Each case departs from an accepted QSO in one respect, so a wrong result points to a single
  // rule.
  const Case cases[] = {
      {"the 10th", mq("10.05.26", "1200", "SSB", "IK0AAA", "JN61GV"), true},
      {"the 25th", mq("25.05.26", "1200", "SSB", "IK0AAA", "JN61GV"), true},
      {"the 9th", mq("09.05.26", "1200", "SSB", "IK0AAA", "JN61GV"), false},
      {"the 26th", mq("26.05.26", "1200", "SSB", "IK0AAA", "JN61GV"), false},
      {"CW with its blank", mq("15.05.26", "1200", "CW", "IK0AAA", "JN61GV"), true},
      {"CW without its blank", cw_nul, false},
      {"AM", mq("15.05.26", "1200", "AM", "IK0AAA", "JN61GV"), true},
      {"RTTY", mq("15.05.26", "1200", "RTY", "IK0AAA", "JN61GV"), true},
      {"FM", mq("15.05.26", "1200", "FM", "IK0AAA", "JN61GV"), false},
      {"packet", mq("15.05.26", "1200", "PKT", "IK0AAA", "JN61GV"), false},
      {"a square", mq("15.05.26", "1200", "SSB", "IK0AAA", "JN61"), false},
      {"no locator", mq("15.05.26", "1200", "SSB", "IK0AAA", "------"), false},
      {"no report", mq("15.05.26", "1200", "SSB", "IK0AAA", "JN61GV", "144", "------"), false},
      {"a report in letters", letters, false},
      {"another band", mq("15.05.26", "1200", "SSB", "IK0AAA", "JN61GV", "432"), false},
      {"another year", mq("15.05.27", "1200", "SSB", "IK0AAA", "JN61GV"), false},
  };
  // Month and year are given as they stand in the stored date: 05.26 out of 15.05.26.
  for (const Case& c : cases) EXPECT_EQ(marathona_selects(c.q, "05.26", "144"), c.selected) << c.what;
}

// --- Screen ---------------------------------------------------------------------

TEST_F(MarathonaTest, StartAsksTheBandAndShowsThePointsLabel) {
  ts.write_log(fixture_log());
  // With this value in place of a band, the screen asks for one before it offers its menu.
  st.current_band = "\xC4\xC4\xC4";
  keys.then([this] {
    EXPECT_EQ(ts.text(10, 33, 16), " MARATHONA ORSA ");
    EXPECT_EQ(ts.text(16, 33, 16), "════════════════");
    EXPECT_EQ(ts.text(2, 75, 5), "PUNTI");
  });
  // ESC at the band question does not end the screen, since 144 is still accepted after it.
  keys.press(key::kEsc).type("144").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.row(25), " F1Help  Correggi  MARATHONA  QRB/Punti/QSL  Frequenza  Etichette  Stampa  ESCi ");
    EXPECT_EQ(ts.screen().attr(2, 75), st.palette.attr(kLightGreen, kBlue));
    EXPECT_EQ(ts.text(21, 17, 49), "Effettua una scelta usando i tasti sottoelencati.");
  });
  // Q from the start goes to the points.
  keys.press('Q').then([this] { EXPECT_EQ(ts.text(2, 75, 5), "PUNTI"); });
  keys.press('Q').then([this] { EXPECT_EQ(ts.text(2, 75, 5), " QRB "); });
  keys.press(key::kEsc);
  run_marathona(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(MarathonaTest, MonthScanListAndSummary) {
  ts.write_log(fixture_log());
  keys.press('M').then([this] {
    EXPECT_EQ(ts.text(12, 36, 6), "Anno ?");
    EXPECT_EQ(ts.text(14, 28, 26), "(digita le ultime 2 cifre)");
  });
  // A single digit is not a year: 9 is refused with one sound, then 26 is taken.
  keys.type("9").press(key::kEnter).type("26").press(key::kEnter).then([this] {
    EXPECT_EQ(keys.sounds, 1);
    EXPECT_EQ(ts.text(12, 36, 6), "Mese ?");
    EXPECT_EQ(ts.text(14, 33, 16), "(digita 2 cifre)");
  });
  // 13 and 00 are outside 01 to 12 and 5 lacks its zero; these three refusals bring the sounds to
  // 4.
  keys.type("13").press(key::kEnter).type("00").press(key::kEnter).type("5").press(key::kEnter);
  keys.type("05").press(key::kEnter).then([this] {
    EXPECT_EQ(keys.sounds, 4);
    // The list begins in screen row 4 with QSO 2, followed by its duplicate 3, then 6, 9 and 11,
    // the last in row 8 with 200 points. Nine entries end in row 12, so row 13 has to be empty.
    EXPECT_EQ(first_row(), 2);
    EXPECT_EQ(ts.text(4, 75, 5), "    1");
    EXPECT_EQ(ts.text(5, 62, 12), "-- DOPPIO --");
    EXPECT_EQ(ts.text(5, 75, 5), "    0");
    EXPECT_EQ(ts.text(8, 75, 5), "  200");
    EXPECT_EQ(ts.row(13), kEmptyRow);
    EXPECT_EQ(ts.text(20, 33, 14), "MARATHONA ORSA");
    EXPECT_EQ(ts.text(21, 33, 10), "MAGGIO `26");
    EXPECT_EQ(ts.screen().attr(21, 33), st.palette.attr(kYellow, kBlue));
    EXPECT_EQ(ts.text(20, 3, 22), "Totale QSO       :   9");
    EXPECT_EQ(ts.text(21, 3, 22), "Totale QSO doppi :   2");
    EXPECT_EQ(ts.text(22, 3, 22), "Totale QSO validi:   7");
    EXPECT_EQ(ts.text(20, 54, 25), "Totale QRB      :    1658");
    EXPECT_EQ(ts.text(21, 54, 25), "Totale punti    :     210");
    EXPECT_EQ(ts.text(22, 54, 25), "Punteggio finale:    1470");
    EXPECT_EQ(ts.text(23, 3, 26), "DX Km. 1435 del QSO n. 11 ");
    EXPECT_EQ(ts.text(23, 54, 22), "Media QRB/QSO Km. 236 ");
    EXPECT_EQ(ts.screen().attr(23, 54), st.palette.attr(kLightGreen, kBlue));
  });
  // Q goes round from points to distance, QSL and back to points. The duplicate shows 0 as points
  // and as distance, but its QSL marks are shown.
  keys.press('Q').then([this] {
    EXPECT_EQ(ts.text(2, 75, 5), " QRB ");
    EXPECT_EQ(ts.text(8, 75, 5), " 1435");
    EXPECT_EQ(ts.text(5, 75, 5), "    0");
  });
  keys.press('Q').then([this] {
    EXPECT_EQ(ts.text(2, 75, 5), " QSL ");
    EXPECT_EQ(ts.text(5, 75, 5), " - - ");
  });
  keys.press('Q').then([this] { EXPECT_EQ(ts.text(2, 75, 5), "PUNTI"); });
  // No QSO in July; ESC at the year keeps nothing from it.
  scan_keys("26", "07");
  keys.then([this] {
    EXPECT_EQ(ts.text(21, 4, 73), "Non ho trovato nessun QSO valido nel mese di LUGLIO `26 in banda 144 MHz.");
    EXPECT_EQ(keys.sounds, 5);
  });
  // The search without result has replaced the May list, so there is nothing left to print.
  keys.press('S').then([this] { EXPECT_EQ(ts.text(21, 28, 28), "Non ci sono QSO da stampare."); });
  keys.press(key::kEsc);
  run_marathona(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(MarathonaTest, EscapesKeepTheSelection) {
  ts.write_log(fixture_log());
  scan_keys("26", "05");
  // ESC at the month comes before a new scan begins, so the May list stays.
  keys.press('M').type("26").press(key::kEnter).press(key::kEsc).then([this] { EXPECT_EQ(first_row(), 2); });
  scan_keys("26", "05");
  // Year and month are complete here, so this ESC is read by the scan itself. An interrupted scan
  // leaves no list, which is why E finds nothing to print.
  keys.press(key::kEsc).then([this] {
    EXPECT_EQ(ts.text(21, 7, 69), "Ricerca interrotta. Effettua una scelta usando i tasti sottoelencati.");
  });
  keys.press('E').then([this] { EXPECT_EQ(ts.text(21, 28, 28), "Non ci sono QSO da stampare."); });
  // 602 blank records of 80 bytes put the title into record 603, from which the help of this
  // screen is read.
  std::string hlp(602 * 80, ' ');
  ts.write_file("rivanto.hlp", hlp + fixed::pad("MARATHONA ORSA", 80) + fixed::pad("\xFA", 80));
  keys.press(key::kF1).then([this] {
    EXPECT_EQ(ts.text(1, 38, 6), " HELP ");
    EXPECT_EQ(ts.text(2, 3, 14), "MARATHONA ORSA");
  });
  keys.press(key::kEsc).then([this] { EXPECT_EQ(ts.text(2, 75, 5), "PUNTI"); });
  keys.press(key::kEsc);
  run_marathona(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(MarathonaTest, FileOutputWritesTheDuplicatesToo) {
  ts.write_log(fixture_log());
  scan_keys("26", "05");
  keys.press('S').press('F').then([this] { EXPECT_EQ(ts.text(12, 28, 25), "Scrivo un file Ascii o un"); });
  keys.press('A').type("MAGGIO").press(key::kEnter);
  keys.press(key::kEsc);
  run_marathona(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::string txt = ts.read_file("MAGGIO.txt");
  // Nine entries of 82 bytes each, the duplicates included. The ASSERT protects substr, which
  // throws when its start lies behind the end of the text.
  ASSERT_EQ(txt.size(), 9u * 82);
  // Offset 82 is the second row: the duplicate, under its log number 3.
  EXPECT_EQ(txt.substr(82, 6), "3     ");
}

// --- Print-out ------------------------------------------------------------------

class MarathonaPrintTest : public MarathonaTest {
 protected:
  void SetUp() override {
    // The override replaces the base version, so without this call no band would be set for
    // score().
    MarathonaTest::SetUp();
    // A fixed date keeps the printed bytes the same on every day the test runs.
    st.today_text = "22.12.2026";
    fixed::set(st.config.address, "VIA ROMA 1");
    fixed::set(st.config.city, "00100 ROMA");
    fixed::set(st.config.nation, "ITALIA");
    // In order: category, rig, power, antenna and height.
    sheet = {"A", "FT-290", "10", "GP", "20"};
  }
  MarathonaSheet sheet;
};

TEST_F(MarathonaPrintTest, LogPageAndSummarySheetBytes) {
  // Small enough to add by hand: 1 + 0 + 200 = 201 points, times 2 valid QSOs = 402. The distances
  // 7 + 1435 make 1442 km, on average 721.
  ts.write_log({mq("10.05.26", "1200", "SSB", "IK0AAA", "JN61GV", "144", "59", "TNX"),
                mq("10.05.26", "1201", "CW", "IK0AAA", "JN61GV"), mq("25.05.26", "1202", "SSB", "G4ABC", "IO91WM")});
  const MarathonaRun run = score("26", "05");
  // true means continuous paper. No key is queued, so the printing must not stop to ask for
  // another sheet.
  print_marathona_log(st, run, sheet, true);
  const std::string title = "\r\nNominativo " + kOn + "I0ABC" + kOff + "   Mese " + kOn + "MAGGIO`26" + kOff + "\r\n\r\n";
  // The form feed belongs to this block, so each of the two pages ends with it.
  const std::string signature = pad_to("Data 22.12.2026", 53) + "Firma ......................\r\n\f";
  // The first QSO prints its own notes, while in the row of the duplicate the mark takes their
  // place and the points are 0.
  const std::string page1 =
      "\r\n" + kOn + "MARATHONA ORSA" + kOff + std::string(37, ' ') + "Pag. 1 di 2 \r\n" + title + kRule + "\r\n" +
      " N.    DATA   UTC  MHz   MODO   NOMINATIVO RSTi   RSTr   LOCATOR    NOTE   PUNTI\r\n" + kRule + "\r\n" +
      "   1 10.05.26 1200 144   SSB    IK0AAA     59     59     JN61GV TNX            1\r\n" +
      "   2 10.05.26 1201 144   CW     IK0AAA     59     59     JN61GV >>>DOPPIO<<<   0\r\n" +
      "   3 25.05.26 1202 144   SSB    G4ABC      59     59     IO91WM ------------ 200\r\n" + kRule + "\r\n" +
      "Punti di questa pagina = 201 \r\n\r\n" + signature;
  std::string dots;
  for (int i = 0; i < 5; ++i) dots += std::string(80, '.') + "\r\n";
  const std::string page2 =
      "\r\n" + kOn + "MARATHONA ORSA" + kOff + std::string(38, ' ') + "Pag. 2 di 2 \r\n" + title + "Locator " + kOn +
      "JN61FV" + kOff + "    Categoria " + kOn + "A" + kOff + "\r\n\r\nOperatore MARIO ROSSI\r\n" +
      "          VIA ROMA 1\r\n          00100 ROMA\r\n          ITALIA\r\n\r\n" +
      pad_to("Apparato FT-290", 40) + "Potenza 10 Watt\r\n" + pad_to("Antenna GP", 40) +
      "Altezza 20 metri SLM\r\n\r\n\r\n" +
      "TOTALE QSO       : 3 \r\n\r\nTOTALE QSO DOPPI : 1 \r\n\r\nTOTALE QSO VALIDI: 2 \r\n\r\n"
      "TOTALE QRB       : 1442 \r\n\r\nTOTALE PUNTI     : 201 \r\n\r\nPUNTEGGIO FINALE : 402 \r\n\r\n"
      "MIGLIORE DX Km 1435 del QSO n. 3 \r\n\r\nMEDIA QRB/QSO Km 721 \r\n\r\n\r\nCommenti:\r\n\r\n" +
      dots + "\r\nDichiaro di avere operato la stazione osservando le regole e lo spirito della\r\n" +
      "gara e nei termini stabiliti dalla mia licenza.\r\n\r\n\r\n" + signature;
  EXPECT_EQ(ts.printer.data, page1 + page2);
  // List and summary leave as one print job.
  EXPECT_EQ(ts.printer.jobs_ended, 1);
}

TEST_F(MarathonaPrintTest, FortyOneQsosGiveThreePagesOnSingleSheets) {
  std::vector<QsoRecord> log;
  // The callsigns all differ, so none is a duplicate even on a single day. Each QSO gives 1 point,
  // and 41 points x 41 QSOs make the 1681 expected below.
  for (int n = 1; n <= 41; ++n) log.push_back(mq("15.05.26", "1200", "SSB", "IK" + std::to_string(n), "JN61GV"));
  ts.write_log(log);
  const MarathonaRun run = score("26", "05");
  // The print function is called without its screen, so the window in which the pause text appears
  // is opened by hand.
  open_window(st, 10, 22, 16, 59);
  // Three sheets need two pauses, one between each pair.
  for (int i = 0; i < 2; ++i)
    keys.then([this] { EXPECT_EQ(ts.text(14, 28, 27), "Premi INVIO per proseguire."); }).press(key::kEnter);
  print_marathona_log(st, run, sheet, false);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::string& out = ts.printer.data;
  std::vector<std::string> pages;
  // Collects the page marks in printed order. 40 QSOs fill the first page, the 41st needs a second
  // one, and the summary is the third.
  for (size_t p = out.find("Pag. "); p != std::string::npos; p = out.find("Pag. ", p + 1))
    pages.push_back(out.substr(p, 11));
  EXPECT_EQ(pages, (std::vector<std::string>{"Pag. 1 di 3", "Pag. 2 di 3", "Pag. 3 di 3"}));
  EXPECT_NE(out.find("Punti di questa pagina = 40 \r\n"), std::string::npos);
  EXPECT_NE(out.find("Punti di questa pagina = 1 \r\n"), std::string::npos);
  EXPECT_NE(out.find("PUNTEGGIO FINALE : 1681 \r\n"), std::string::npos);
}

TEST_F(MarathonaPrintTest, PrintQuestionsFromTheScreen) {
  ts.write_log(fixture_log());
  scan_keys("26", "05");
  keys.press('S').press('C').then([this] {
    EXPECT_EQ(ts.text(10, 37, 8), " Stampa ");
    EXPECT_EQ(ts.text(13, 34, 11), "Categoria ?");
  });
  // The category holds five characters and is stored in capitals, so single is printed as SINGL.
  keys.type("single").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(12, 25, 7), "RX-TX ?");
    EXPECT_EQ(ts.text(14, 32, 19), "(max. 20 caratteri)");
  });
  // Left does not move the cursor back in the text: -290 is added at the end, and FT-290 is
  // printed.
  keys.type("FT").press(key::kLeft).type("-290").press(key::kEnter);
  keys.then([this] { EXPECT_EQ(ts.text(13, 26, 24), "Potenza di uscita Watt ?"); });
  keys.type("10").press(key::kEnter).then([this] { EXPECT_EQ(ts.text(12, 25, 9), "Antenna ?"); });
  keys.type("GP").press(key::kEnter).then([this] { EXPECT_EQ(ts.text(13, 29, 19), "Altezza SLM metri ?"); });
  keys.type("20").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(13, 25, 31), "Carta a modulo continuo (S/N) ?");
  });
  // S chooses continuous paper; one more Enter is needed before the list is back on the screen.
  keys.press('S').press(key::kEnter);
  keys.then([this] { EXPECT_EQ(first_row(), 2); }).press(key::kEsc);
  run_marathona(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::string& out = ts.printer.data;
  EXPECT_NE(out.find("Categoria " + kOn + "SINGL" + kOff), std::string::npos);
  EXPECT_NE(out.find(pad_to("Apparato FT-290", 40) + "Potenza 10 Watt\r\n"), std::string::npos);
  // On paper a QSO is numbered by its place in the list: the one the screen calls n. 11 is the
  // fifth of the nine entries.
  EXPECT_NE(out.find("MIGLIORE DX Km 1435 del QSO n. 5 \r\n"), std::string::npos);
  EXPECT_NE(out.find("PUNTEGGIO FINALE : 1470 \r\n"), std::string::npos);
  // One form feed for the list page and one for the summary, since nine QSOs fit on a single page.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 2);
}

}  // namespace

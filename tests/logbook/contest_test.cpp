/*
 * Drives the V-U-SHF contest module at two levels. Scoring tests write a small log and call the
 * range scan directly, comparing the selected record numbers and totals. Screen tests first queue
 * key presses and check callbacks on the headless console and then start the contest, so a
 * callback inspects the screen as it stands once the keys before it are used up. An empty queue at
 * the end proves that the program asked for exactly the expected input. Print tests pass a filled
 * sheet and a scan result to the printer routine and compare the captured bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/contest/contest_menu.h"
#include "logbook/contest/contest_score.h"
#include "logbook/contest/contest_screen.h"
#include "logbook/contest/vushf_contest.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace {

const std::string kEmptyRow = "║     │        │    │   │   │          │      │      │      │            │     ║";
// The explicit length is needed because the second sequence ends in a zero byte, where
// construction from a plain C string would stop after two characters.
const std::string kOn("\x1bW\x01", 3), kOff("\x1bW\x00", 3);
const std::string kRule(80, '=');

// The rst argument fills just one of the two reports, so passing "------" there is enough to make
// a QSO that the scan leaves out.
QsoRecord contest_qso(const std::string& time, const std::string& band, const std::string& mode,
                      const std::string& call, const std::string& loc, int country, const std::string& rst = "59") {
  // The fixed date is where the "05" and "26" expected from a scan, and the MAY`26 of the
  // print-out, come from.
  return make_qso("13.05.26", time, band, mode, call, rst, "59", loc, "------------", '-', '-', country);
}

// Eight QSOs from home JN61FV: a station worked on SSB and CW, another band,
// a beacon, a maritime mobile with a square only, a QSO without locator, one
// without reports and a distant one.
std::vector<QsoRecord> fixture_log() {
  // Record numbers start at 1 while the vector starts at 0, so a test that changes log[5] is
  // changing QSO 6.
  return {
      contest_qso("1200", "144", "SSB", "IK0AAA", "JN61GV", 1),            // 1: 7 km
      contest_qso("1201", "144", "CW", "IK0AAA", "JN61FV", 1),             // 2: own locator
      contest_qso("1202", "432", "SSB", "I0ZZZ", "JN61GV", 1),             // 3
      contest_qso("1203", "144", "SSB", "I1BBB/B", "JN45AA", 1),           // 4
      contest_qso("1204", "144", "SSB", "I1XYZ/MM", "JN45", 0),            // 5
      contest_qso("1205", "144", "SSB", "DL1ABC", "------", 5),            // 6
      contest_qso("1206", "144", "SSB", "F1XYZ", "JN03AA", 7, "------"),   // 7
      contest_qso("1207", "144", "SSB", "OE1ABC", "JN78AA", 3),            // 8: 692 km
  };
}

// col is the 1-based column where the next text begins, so the result has col - 1 characters:
// pad_to("Callsign I0ABC", 23) is 22 long. The text must not be longer than that, because the
// subtraction is unsigned and would wrap round to a huge count.
std::string pad_to(const std::string& s, int col) { return s + std::string(static_cast<size_t>(col - 1) - s.size(), ' '); }

// Folds the duplicate flag into the sign, so one vector comparison checks selection, order and
// duplicates together. This works because record numbers start at 1 and zero never needs a sign.
std::vector<int> numbers_of(const ContestList& l) {
  std::vector<int> out;
  for (const ListEntry& e : l.entries) out.push_back(e.dupe ? -e.qso : e.qso);
  return out;
}

class ContestScoreTest : public ::testing::Test {
 protected:
  // With a band already set the contest screen opens directly; the test of the band question
  // overwrites this value before it starts.
  void SetUp() override { st.current_band = "144"; }
  HomeStation home() { return home_station(st); }
  // Opens the log anew at each call, so a test may rewrite the file and score again without seeing
  // earlier records.
  ContestRun score(const ContestQuery& q) { return scan_contest_range(LogFile(ts.dir(), "PROVA"), home(), q); }
  // Keys of a scan of first..last in mode, answering the two questions.
  void scan_keys(const std::string& first, const std::string& last, const std::string& mode, char dupes,
                 char qrb) {
    // This only queues the keys; nothing is read until the contest runs. The numbers and the mode
    // are closed with Enter, while the two yes/no questions take a single key.
    keys.press('O').type(first).press(key::kEnter).type(last).press(key::kEnter);
    keys.type(mode).press(key::kEnter).press(dupes).press(qrb);
  }
  // Reads the record number in the top list row, screen row 4. An empty row gives 0, since stoi
  // would throw on an empty string, and 0 cannot be mistaken for a real record.
  int first_row() {
    std::string t = fixed::trim(ts.text(4, 2, 5));
    return t.empty() ? 0 : std::stoi(t);
  }
  uint8_t blinking_white() { return Palette::make_attr(st.palette.entry[kWhite] | 16, st.palette.entry[kBlue]); }

  TestStation ts;
  // st and keys are references into ts, so ts has to stay declared before them: members are
  // initialised in declaration order.
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
};

// --- Scoring --------------------------------------------------------------------

TEST_F(ContestScoreTest, SelectionDuplicatesSquaresCountriesAndDistances) {
  ts.write_log(fixture_log());
  struct Case {
    const char* what;
    ContestQuery q;
    std::vector<int> entries;  // record numbers, duplicates negative
    int squares, countries;
    long long total_qrb;
    int best_qrb, best_qso;
  };
  // In the first case the squares are JN61, JN45 and JN78, "------" adding none, and the countries
  // are 1, 5 and 3, the maritime mobile adding none. With the QRB, QSOs 1 and 8 give 7 + 692 = 699
  // and the duplicate adds nothing. In the CW case QSO 2 is no duplicate, and its contact with the
  // home locator counts as 1 km.
  const Case cases[] = {
      // 4-character squares and "------" are selected without the QRB; the
      // beacon, the other band and the QSO without reports never are.
      {"all modes, duplicates", {1, 8, "144", "MISTO", true, false}, {1, -2, 5, 6, 8}, 3, 3, 0, 0, 0},
      {"all modes, no duplicate check", {1, 8, "144", "MISTO", false, false}, {1, 2, 5, 6, 8}, 3, 3, 0, 0, 0},
      {"the first QSO of the range is never a duplicate", {2, 8, "144", "MISTO", true, false}, {2, 5, 6, 8}, 3, 3,
       0, 0, 0},
      {"with the QRB only full locators", {1, 8, "144", "MISTO", true, true}, {1, -2, 8}, 2, 2, 699, 692, 8},
      {"one mode", {1, 8, "144", "CW", true, true}, {2}, 1, 1, 1, 1, 2},
      {"another band", {1, 8, "432", "SSB", true, false}, {3}, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ContestRun r = score(c.q);
    EXPECT_EQ(r.end, ScanEnd::kDone);
    EXPECT_EQ(numbers_of(r), c.entries);
    int dupes = 0;
    // The comparison yields 0 or 1, so the expected duplicate count is the number of negative
    // entries and needs no column of its own in the table.
    for (int n : c.entries) dupes += n < 0;
    EXPECT_EQ(r.dupes, dupes);
    EXPECT_EQ(r.square_count, c.squares);
    EXPECT_EQ(r.country_count, c.countries);
    EXPECT_EQ(r.total_qrb, c.total_qrb);
    EXPECT_EQ(r.best_qrb, c.best_qrb);
    EXPECT_EQ(r.best_qso, c.best_qso);
    EXPECT_EQ(r.month, "05");
    EXPECT_EQ(r.year, "26");
  }
}

TEST_F(ContestScoreTest, UnknownPrefixStopsTheScanUnlessMaritimeMobile) {
  auto log = fixture_log();
  // Index 4 is QSO 5. The country total stays at 3 because this station contributes no country
  // whether its number is 0 or -1.
  log[4].country_no = -1;  // I1XYZ/MM: counted, cannot stop the scan
  ts.write_log(log);
  ContestRun r = score({1, 8, "144", "MISTO", true, false});
  EXPECT_EQ(r.end, ScanEnd::kDone);
  EXPECT_EQ(r.country_count, 3);

  log[5].country_no = -1;  // DL1ABC
  ts.write_log(log);
  r = score({1, 8, "144", "MISTO", true, false});
  EXPECT_EQ(r.end, ScanEnd::kUnknownPrefix);
  EXPECT_EQ(r.stopped_at, 6);
  // QSOs 1 and 5 had already qualified when the scan stopped at 6, yet the list comes back empty:
  // a failed scan never hands over a partial result.
  EXPECT_EQ(r.count(), 0);
  // A duplicate's country is not looked at.
  log[5].country_no = 5;
  // Index 1 is QSO 2, the CW repeat of QSO 1, so this case holds only while the duplicate check is
  // on.
  log[1].country_no = -1;
  ts.write_log(log);
  EXPECT_EQ(score({1, 8, "144", "MISTO", true, false}).end, ScanEnd::kDone);
}

TEST_F(ContestScoreTest, ProgressSeesEveryRecordOnceAndCanInterrupt) {
  ts.write_log(fixture_log());
  std::vector<int> seen;
  // The callback also gets records that are not selected: 3 is on another band and 4 is a beacon,
  // yet both are reported.
  ContestRun r = scan_contest_range(LogFile(ts.dir(), "PROVA"), home(), {3, 7, "144", "MISTO", true, false},
                                    [&](int n) {
                                      seen.push_back(n);
                                      return true;
                                    });
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 6, 7}));
  // Returning false at record 6 ends the scan, and the entries gathered up to then are dropped as
  // well.
  r = scan_contest_range(LogFile(ts.dir(), "PROVA"), home(), {1, 8, "144", "MISTO", true, false},
                         [](int n) { return n < 6; });
  EXPECT_EQ(r.end, ScanEnd::kInterrupted);
  EXPECT_EQ(r.count(), 0);
  EXPECT_EQ(score({1, 8, "144", "FM", true, false}).end, ScanEnd::kNothingFound);
}

// --- Screen ---------------------------------------------------------------------

TEST_F(ContestScoreTest, MenuRunsEitherContestAndComesBack) {
  // Queued three times, at the start and after each contest, so it also proves that the menu is
  // redrawn in full when a contest returns.
  auto menu_shown = [this] {
    EXPECT_EQ(ts.text(1, 36, 9), " CONTEST ");
    EXPECT_EQ(ts.text(5, 3, 3), " 1 ");
    EXPECT_EQ(ts.screen().attr(5, 3), st.palette.key_label());
    EXPECT_EQ(ts.text(5, 7, 72), "- Conteggio punti e stampa log per la MARATHONA ORSA (regolamento 1993).");
    EXPECT_EQ(ts.text(7, 7, 60), "- Conteggio punti e stampa log per contest generico V-U-SHF.");
    EXPECT_EQ(ts.screen().attr(7, 7), st.palette.attr(kLightCyan, kBlue));
    EXPECT_EQ(ts.text(25, 33, 16), " ESC per uscire ");
  };
  // Without a log each contest shows open_log's message and returns.
  keys.then(menu_shown).press('x').press('1').press(key::kEsc).then(menu_shown);
  keys.press('2').then([this] { EXPECT_NE(ts.row(13).find("non esiste"), std::string::npos); });
  keys.press(key::kEsc).then(menu_shown).press(key::kEsc);
  contests(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(ContestScoreTest, BandIsAskedUntilChosenThenTheScreenWaits) {
  ts.write_log(fixture_log());
  // Stands for a band not chosen yet, which makes the contest ask for the frequency before it
  // shows its screen.
  st.current_band = "\xC4\xC4\xC4";
  keys.then([this] {
    EXPECT_EQ(ts.text(10, 36, 9), " Contest ");
    EXPECT_EQ(ts.text(16, 33, 16), "════════════════");
    EXPECT_EQ(ts.text(12, 33, 11), "Frequenza ?");
  });
  // ESC and an empty answer both leave the question open, and neither makes a sound, as the zero
  // count at the end confirms. Only "144" lets the program go on.
  keys.press(key::kEsc).press(key::kEnter).type("144").press(key::kEnter);
  keys.then([this] {
    EXPECT_EQ(ts.row(25), " F1Help   Correggi   Contest   QRB/QSL   Frequenza   Etichette    Stampa   ESCi ");
    // C already starts a correction, so the scan is started with O and the highlighted letter is
    // the second one of the word, in column 23.
    EXPECT_EQ(ts.screen().attr(25, 23), st.palette.key_label());  // the "o" of Contest
    EXPECT_EQ(ts.screen().attr(25, 22), st.palette.menu_text());
    EXPECT_EQ(ts.text(21, 17, 49), "Effettua una scelta usando i tasti sottoelencati.");
    // Rows 4 to 18 are the 15 list rows; the scrolling test relies on the same page size.
    for (int r = 4; r <= 18; ++r) EXPECT_EQ(ts.row(r), kEmptyRow) << "row " << r;
    EXPECT_EQ(ts.text(1, 33, 16), " File PROVA.LOG ");
  });
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(st.current_band, "144");
  EXPECT_EQ(keys.sounds, 0);
}

TEST_F(ContestScoreTest, ListAndSummaryAfterAScan) {
  ts.write_log(fixture_log());
  // M stands for mixed mode, which is why the CW contact, QSO 2, appears among the SSB ones.
  scan_keys("1", "8", "M", 'S', 'N');
  keys.then([this] {
    EXPECT_EQ(ts.text(2, 76, 3), "QSL");
    const int rows[] = {1, 2, 5, 6, 8};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fixed::trim(ts.text(4 + i, 2, 5)), std::to_string(rows[i]));
    EXPECT_EQ(ts.row(9), kEmptyRow);
    // The duplicate stays in the list and its remark column is replaced by a notice. It counts in
    // the total of 5 but not among the 4 valid QSOs.
    EXPECT_EQ(ts.text(5, 62, 12), "-- DOPPIO --");
    EXPECT_EQ(ts.screen().attr(5, 62), blinking_white());
    EXPECT_EQ(ts.text(5, 75, 5), " - - ");
    EXPECT_EQ(ts.text(4, 62, 12), "------------");
    EXPECT_EQ(ts.text(20, 3, 23), "Totale QSO        :   5");
    EXPECT_EQ(ts.text(21, 3, 23), "Totale QSO doppi  :   1");
    EXPECT_EQ(ts.text(22, 3, 23), "Totale QSO validi :   4");
    // Without the QRB question answered yes no distance is worked out, so the total and the DX
    // line stay at zero and the last column shows the QSL fields instead.
    EXPECT_EQ(ts.text(20, 54, 25), "Totale QRB       :      0");
    EXPECT_EQ(ts.text(21, 54, 25), "Squares lavorati :      3");
    EXPECT_EQ(ts.text(22, 54, 25), "Paesi lavorati   :      3");
    EXPECT_EQ(ts.screen().attr(20, 3), st.palette.attr(kLightCyan, kBlue));
    EXPECT_EQ(ts.text(23, 3, 22), "DX Km. 0 del QSO n. 0 ");
    EXPECT_EQ(ts.screen().attr(23, 3), st.palette.attr(kLightGreen, kBlue));
  });
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(keys.sounds, 0);
}

TEST_F(ContestScoreTest, DistanceModeSummaryNamesTheRecordAndTruncatesTheAverage) {
  ts.write_log(fixture_log());
  // In SSB with full locators only QSOs 1 and 8 qualify, so they fill rows 4 and 5 of the list.
  scan_keys("1", "8", "SSB", 'N', 'S');
  keys.then([this] {
    EXPECT_EQ(ts.text(2, 76, 3), "QRB");
    EXPECT_EQ(ts.text(4, 75, 5), "    7");
    EXPECT_EQ(ts.text(5, 75, 5), "  692");
    EXPECT_EQ(ts.text(21, 22, 23), " Verifica non richiesta");
    EXPECT_EQ(ts.screen().attr(21, 22), blinking_white());
    EXPECT_EQ(ts.text(20, 54, 25), "Totale QRB       :    699");
    // 699 km over 2 QSOs.
    EXPECT_EQ(ts.text(23, 3, 24), "DX Km. 692 del QSO n. 8 ");
    // 699 / 2 is 349.5, and the fraction is dropped, not rounded up to 350.
    EXPECT_EQ(ts.text(23, 54, 22), "Media QRB/QSO Km. 349 ");
  });
  // Q shows the QSL fields; help and an abandoned correction keep the label.
  keys.press('q').then([this] { EXPECT_EQ(ts.text(4, 75, 5), " - - "); });
  // The help file is laid out in 80-character lines; 625 blank ones push the contest text to the
  // place where F1 looks for it from this screen.
  std::string hlp(625 * 80, ' ');
  ts.write_file("rivanto.hlp", hlp + fixed::pad("CONTEST GENERICO V-U-SHF", 80) + fixed::pad("\xFA", 80));
  // A second Q switches the last column back to distances, so the checks after help and after the
  // correction look for QRB again.
  keys.press('Q').press(key::kF1).then([this] {
    EXPECT_EQ(ts.text(1, 38, 6), " HELP ");
    EXPECT_EQ(ts.text(2, 3, 24), "CONTEST GENERICO V-U-SHF");
  });
  keys.press(key::kEsc).then([this] {
    EXPECT_EQ(ts.text(2, 76, 3), "QRB");
    EXPECT_EQ(ts.text(4, 75, 5), "    7");
  });
  keys.press('C').press(key::kEsc).then([this] { EXPECT_EQ(ts.text(5, 75, 5), "  692"); });
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(ContestScoreTest, RangeQuestionsRefuseOutOfRangeNumbers) {
  std::vector<QsoRecord> log;
  // The log needs more than 3000 records, so that the limit on the range width can be reached
  // without running past the end of the log.
  for (int n = 1; n <= 3001; ++n) log.push_back(contest_qso("1200", "144", "SSB", "IK" + std::to_string(n), "JN61GV", 1));
  ts.write_log(log);
  keys.press('O').then([this] {
    EXPECT_EQ(ts.text(10, 36, 9), " Contest ");
    EXPECT_EQ(ts.text(12, 25, 24), "Esamino dal QSO numero ?");
    EXPECT_EQ(ts.text(14, 34, 15), "al QSO numero ?");
  });
  // 0 and beyond the log; then 3001 is more than 2999 above 1.
  keys.type("0").press(key::kEnter).type("3002").press(key::kEnter).type("1").press(key::kEnter);
  keys.type("3001").press(key::kEnter).then([this] { EXPECT_EQ(keys.sounds, 3); });
  // 3000 - 1 is 2999, the widest distance allowed, so the questions move on to the mode. The three
  // sounds so far are for 0, 3002 and 3001.
  keys.type("3000").press(key::kEnter).then([this] { EXPECT_EQ(ts.text(12, 36, 6), "Modo ?"); });
  keys.press(key::kEsc);
  // A last number below the first.
  keys.press('O').type("5").press(key::kEnter).type("4").press(key::kEnter).then([this] {
    EXPECT_EQ(keys.sounds, 4);
  });
  // After 4 is refused only the last number is asked again. 5 equals the first number, so a range
  // of a single QSO is valid. The fifth sound comes from the empty mode.
  keys.type("5").press(key::kEnter).press(key::kEnter).press(key::kEsc);  // empty mode refused
  keys.then([this] { EXPECT_EQ(ts.text(21, 17, 49), "Effettua una scelta usando i tasti sottoelencati."); });
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(keys.sounds, 5);
}

TEST_F(ContestScoreTest, QuestionsAndMessagesOfTheScan) {
  ts.write_log(fixture_log());
  // The scan questions are typed key by key here, not through scan_keys, so that checks can be
  // placed between the answers.
  keys.press('O').type("1").press(key::kEnter).type("8").press(key::kEnter).type("M").press(key::kEnter);
  keys.then([this] {
    EXPECT_EQ(ts.text(13, 26, 29), "Controllo i QSO doppi (S/N) ?");
    EXPECT_EQ(ts.text(13, 56, 1), "■");
  });
  keys.press('S').then([this] {
    EXPECT_EQ(ts.text(12, 29, 22), "Calcolo il QRB (S/N) ?");
    EXPECT_EQ(ts.text(13, 26, 30), "(se SI non saranno conteggiati");
    EXPECT_EQ(ts.text(14, 26, 30), "i QSO con locatore incompleto)");
    EXPECT_EQ(ts.text(12, 52, 1), "■");
  });
  keys.press('N').then([this] { EXPECT_EQ(first_row(), 1); });
  // ESC in the questions keeps the selection.
  keys.press('O').type("2").press(key::kEnter).type("8").press(key::kEnter).press(key::kEsc).then([this] {
    EXPECT_EQ(first_row(), 1);
    EXPECT_EQ(ts.text(20, 3, 23), "Totale QSO        :   5");
  });
  // ESC during the scan.
  scan_keys("1", "8", "M", 'S', 'N');
  // This ESC is queued right behind the last answer, so it is the scan that reads it. Unlike an
  // ESC in the questions, it empties the list.
  keys.press(key::kEsc).then([this] {
    EXPECT_EQ(ts.text(21, 7, 69), "Ricerca interrotta. Effettua una scelta usando i tasti sottoelencati.");
    EXPECT_EQ(ts.row(4), kEmptyRow);
    EXPECT_EQ(keys.sounds, 1);
  });
  // With an empty list both printing and labels are refused with one sound apiece, which takes the
  // count from 1 to 3.
  keys.press('S').then([this] { EXPECT_EQ(ts.text(21, 28, 28), "Non ci sono QSO da stampare."); });
  keys.press('E').then([this] { EXPECT_EQ(keys.sounds, 3); });
  // Nothing of the band and mode in the range.
  scan_keys("2", "7", "FM", 'S', 'N');
  keys.then([this] {
    EXPECT_EQ(ts.text(21, 3, 66), "Non ci sono QSO in modo FM in banda 144 MHz tra il n. 2 e il n. 7 ");
    EXPECT_EQ(ts.text(22, 3, 59), "Controlla la frequenza, il modo e i locators (6 caratteri).");
  });
  // The message is shown once.
  keys.press(key::kDown).then([this] {
    // The next key brings back the normal prompt. The sound count has risen by one since the
    // refused labels, for the empty scan and this key together.
    EXPECT_EQ(ts.text(21, 17, 49), "Effettua una scelta usando i tasti sottoelencati.");
    EXPECT_EQ(keys.sounds, 4);
  });
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(ContestScoreTest, UnknownPrefixMessageEmptiesTheSelection) {
  auto log = fixture_log();
  log[5].country_no = -1;
  ts.write_log(log);
  // The scan stops at QSO 6, after 1, 2 and 5 had qualified; the empty list row and the refused
  // print show that they are not kept.
  scan_keys("1", "8", "M", 'S', 'N');
  keys.then([this] {
    EXPECT_EQ(ts.text(20, 8, 64), "Il QSO numero 6 contiene un nominativo con prefisso sconosciuto.");
    EXPECT_EQ(ts.text(21, 8, 62), "Premi C per correggere il nominativo o per assegnare il paese.");
    EXPECT_EQ(ts.row(4), kEmptyRow);
  });
  keys.press('S').then([this] { EXPECT_EQ(ts.text(21, 28, 28), "Non ci sono QSO da stampare."); });
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(keys.sounds, 2);
}

TEST_F(ContestScoreTest, ScrollingKeysAndBandChange) {
  std::vector<QsoRecord> log;
  for (int n = 1; n <= 20; ++n) log.push_back(contest_qso("1200", "144", "SSB", "IK" + std::to_string(n), "JN61GV", 1));
  ts.write_log(log);
  scan_keys("1", "20", "SSB", 'S', 'N');
  // Pairs of a key and the record expected in the top row afterwards. The list may scroll until
  // its last entry is at the top: End gives 20, and Page Down goes 1, 16 and then 20, not 31. Up
  // and Down at the ends change nothing.
  const std::pair<int, int> steps[] = {{key::kEnd, 20},  {key::kDown, 20}, {key::kUp, 19},  {key::kPgUp, 4},
                                       {key::kPgUp, 1},  {key::kPgDn, 16}, {key::kPgDn, 20}, {key::kHome, 1},
                                       {key::kUp, 1},    {key::kDown, 2}};
  // The callbacks run long after this loop has finished, so key and expected row are captured by
  // value; the init-captures are needed because structured bindings cannot be captured by plain
  // name before C++20.
  for (const auto& [k, first] : steps)
    keys.press(k).then([this, k = k, first = first] {
      EXPECT_EQ(first_row(), first) << "key " << k;
      // With record 19 on top, 20 - 19 + 1 = 2 rows are filled, so row 5 shows record 20 and row 6
      // must be blank. With 15 filled there is no list row left to check.
      const int shown = std::min(15, 20 - first + 1);
      EXPECT_EQ(fixed::trim(ts.text(3 + shown, 2, 5)), std::to_string(first + shown - 1));
      if (shown < 15) {
        EXPECT_EQ(ts.row(4 + shown), kEmptyRow);
      }
    });
  // The same band keeps the list; another one empties it.
  keys.press('F').type("144").press(key::kEnter).then([this] { EXPECT_EQ(first_row(), 2); });
  keys.press('f').then([this] { EXPECT_EQ(ts.text(10, 36, 9), " Contest "); });
  keys.type("432").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(21, 17, 49), "Effettua una scelta usando i tasti sottoelencati.");
  });
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(st.current_band, "432");
}

TEST_F(ContestScoreTest, FileOutputWithOrWithoutDuplicates) {
  ts.write_log(fixture_log());
  scan_keys("1", "8", "M", 'S', 'N');
  keys.press('S').then([this] {
    EXPECT_EQ(ts.text(10, 37, 8), " Stampa ");
    EXPECT_EQ(ts.text(14, 28, 23), "stampo su Carta (F/C) ?");
  });
  keys.press('F').then([this] {
    EXPECT_EQ(ts.text(10, 33, 16), " Scrittura file ");
    EXPECT_EQ(ts.text(13, 25, 31), "Scrivo anche i QSO doppi (S/N)?");
    EXPECT_EQ(ts.text(13, 57, 1), "■");
  });
  keys.press('N').then([this] { EXPECT_EQ(ts.text(14, 28, 24), "file per Rivanto (A/F) ?"); });
  // A writes a text file and F a log in the program's own format; the second round uses F and
  // keeps the duplicates.
  keys.press('A').type("NODUPE").press(key::kEnter);
  keys.press('S').press('F').press('S').press('F').type("ALL").press(key::kEnter);
  keys.then([this] { EXPECT_EQ(first_row(), 1); }).press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::string txt = ts.read_file("NODUPE.txt");
  // QSOs 1, 5, 6 and 8 remain, one line of 82 bytes for each. The second line therefore starts at
  // offset 82 and carries number 5, as the records keep their log numbers.
  ASSERT_EQ(txt.size(), 4u * 82);
  EXPECT_EQ(txt.substr(0, 6), "1     ");
  EXPECT_EQ(txt.substr(82, 6), "5     ");
  const auto all = ts.read_log("ALL");
  ASSERT_EQ(all.size(), 5u);
  // The duplicate is written unchanged: the notice shown in the list does not end up in the
  // exported record.
  EXPECT_EQ(all[1], fixture_log()[1]);
  EXPECT_TRUE(ts.printer.data.empty());
}

TEST_F(ContestScoreTest, LabelsForTheWholeListDuplicatesIncluded) {
  ts.write_log(fixture_log());
  scan_keys("1", "8", "M", 'S', 'N');
  keys.press('E').then([this] { EXPECT_EQ(ts.text(10, 32, 18), " Stampa etichette "); });
  keys.press('S').press('N').press('N').press(key::kEnter);
  keys.press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // Counts the labels by a phrase that occurs once on each; five of them means the duplicate QSO 2
  // gets a label too.
  size_t labels = 0;
  for (size_t p = ts.printer.data.find("CFM QSO with"); p != std::string::npos;
       p = ts.printer.data.find("CFM QSO with", p + 1))
    ++labels;
  EXPECT_EQ(labels, 5u);
}

// --- Print-out ------------------------------------------------------------------

class ContestScorePrintTest : public ContestScoreTest {
 protected:
  void SetUp() override {
    // The override hides the base version, so it must be called here or the band would stay unset.
    ContestScoreTest::SetUp();
    // A fixed date keeps the expected bytes independent of the day on which the test runs.
    st.today_text = "22.12.2026";
    fixed::set(st.config.address, "VIA ROMA 1");
    fixed::set(st.config.city, "00100 ROMA");
    fixed::set(st.config.nation, "ITALIA");
    sheet.contest_name = "TEST CONTEST";
    sheet.category = "SO";
    sheet.portable = true;
    sheet.multi_operator = true;
    sheet.equipment = "IC-275";
    sheet.power = "25";
    sheet.antenna = "9 EL YAGI";
    sheet.height = "350";
  }
  // Builds the heading shared by log pages and summary sheet. The contest name is padded to 20
  // characters between the two printer sequences, and the column stops 23 and 44 must match those
  // of the printing code.
  std::string header(int page, int pages) {
    return "\r\nContest " + kOn + "TEST CONTEST        " + kOff + std::string(18, ' ') + "Page " +
           std::to_string(page) + " of " + std::to_string(pages) + " \r\n\r\n" +
           pad_to(pad_to("Month MAY`26", 23) + "Category SO", 44) + "Frequency 144 MHz\r\n" +
           pad_to("Callsign I0ABC", 23) + "Locator JN61FV\r\n";
  }
  ContestSheet sheet;
};

TEST_F(ContestScorePrintTest, LogPageAndSummarySheetBytes) {
  ts.write_log(fixture_log());
  const ContestRun run = score({1, 8, "144", "MISTO", true, true});  // 1, 2 (duplicate), 8
  print_contest_log(st, run, sheet, true, true);
  // Lines are numbered by their place in the print-out, so log record 8 becomes 3. The duplicate
  // is listed with 0 km, which leaves the page total at 7 + 692 = 699.
  const std::string page1 =
      header(1, 2) + kRule + "\r\n" +
      "#QSO    DATE    UTC   MODE    CALLSIGN  RSTs   RSTr   LOCATOR    REMARK      QRB\r\n" + kRule + "\r\n" +
      "   1  13.05.26  1200  SSB    IK0AAA     59     59     JN61GV  ------------     7\r\n" +
      "   2  13.05.26  1201  CW     IK0AAA     59     59     JN61FV  >>> DUPE <<<     0\r\n" +
      "   3  13.05.26  1207  SSB    OE1ABC     59     59     JN78AA  ------------   692\r\n" + kRule + "\r\n" +
      "QRB of this page Km 699 \r\n\r\n" + pad_to("Date 22.12.2026", 50) + "Signature .....................\r\n\f";
  const std::string check = "Check ______";
  // The nested pad_to calls set the column stops of a line from left to right. Valid QSOs are 3 -
  // 1 = 2, the average is 699 / 2 cut to 349, and the DX line uses the print-out number 3, not log
  // number 8.
  const std::string page2 =
      header(2, 2) + "\r\nPORTABLE   MULTI OPERATOR\r\n\r\nFirst operator MARIO ROSSI\r\n" +
      std::string(15, ' ') + "VIA ROMA 1\r\n" + std::string(15, ' ') + "00100 ROMA\r\n" + std::string(15, ' ') +
      "ITALIA\r\n\r\n" + "Other operators " + std::string(64, '.') + "\r\n" + "Portable QTH " +
      std::string(67, '.') + "\r\n" + pad_to("Equipment IC-275", 40) + "Output power 25 Watt\r\n" +
      pad_to("Antenna 9 EL YAGI", 40) + "Height 350 metres ASL\r\n\r\n\r\n" +
      pad_to(pad_to(pad_to("TOTAL QSOs : 3 ", 22) + check, 46) + "COUNTRIES  : 2 ", 69) + check + "\r\n\r\n" +
      pad_to(pad_to(pad_to("DUPE QSOs  : 1 ", 22) + check, 46) + "MULTIPLIERS: ______", 69) + check +
      "\r\n\r\n" +
      pad_to(pad_to(pad_to("VALID QSOs : 2 ", 22) + check, 46) + "FINAL SCORE: ______", 69) + check +
      "\r\n\r\n" + pad_to(pad_to("TOTAL QRB  : 699 ", 22) + check, 46) + "DX OE1ABC  Km 692  QSO # 3 \r\n\r\n" +
      pad_to(pad_to("SQUARES    : 2 ", 22) + check, 46) + "QRB/QSO average Km 349 \r\n\r\nComments:\r\n\r\n";
  std::string dots;
  for (int i = 0; i < 6; ++i) dots += std::string(80, '.') + "\r\n";
  const std::string end =
      "I hereby declare that the station was operated within the rules and spirit of\r\n"
      "the contest and within the terms of my licence.\r\n\r\n\r\n" +
      std::string(49, ' ') + "Signature .....................\r\n\f";
  EXPECT_EQ(ts.printer.data, page1 + page2 + dots + end);
  // Log pages and summary sheet belong to one printer job, opened and closed once.
  EXPECT_EQ(ts.printer.jobs_begun, 1);
  EXPECT_EQ(ts.printer.jobs_ended, 1);
}

TEST_F(ContestScorePrintTest, PageCountsAndSummaryOnly) {
  struct Case {
    int qsos;
    bool summary_only, distance;
    std::vector<std::string> pages;
    int new_sheets;  // paper is not continuous
  };
  // 40 QSOs still fit on one log page and the 41st opens another; the summary sheet adds one more.
  // Without continuous paper a new sheet is requested before every page except the first, hence
  // pages minus one requests.
  const Case cases[] = {
      {40, false, true, {"Page 1 of 2 ", "Page 2 of 2 "}, 1},
      {41, false, true, {"Page 1 of 3 ", "Page 2 of 3 ", "Page 3 of 3 "}, 2},
      {41, true, true, {"Page 1 of 1 "}, 0},
      {41, true, false, {"Page 1 of 1 "}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.qsos) + (c.summary_only ? " summary only" : "") + (c.distance ? " QRB" : ""));
    // A fresh station for each case keeps queued keys and printed bytes of one case from leaking
    // into the next.
    TestStation t;
    t.st.current_band = "144";
    std::vector<QsoRecord> log;
    for (int n = 1; n <= c.qsos; ++n)
      log.push_back(contest_qso("1200", "144", "SSB", "IK" + std::to_string(n), n == 33 ? "JN78AA" : "JN61GV", 1));
    t.write_log(log);
    const ContestRun run = scan_contest_range(LogFile(t.dir(), "PROVA"), home_station(t.st),
                                              {1, c.qsos, "144", "SSB", true, c.distance});
    for (int i = 0; i < c.new_sheets; ++i)
      t.console.then([&t] { EXPECT_EQ(t.text(12, 28, 26), "Inserisci un nuovo foglio."); }).press(key::kEnter);
    ContestSheet s = sheet;
    s.summary_only = c.summary_only;
    // The printer routine shows its requests inside a window that the caller has opened; the
    // expected text at row 12, column 28 lies within these bounds.
    open_window(t.st, 10, 22, 16, 59);
    print_contest_log(t.st, run, s, c.distance, false);
    EXPECT_EQ(t.console.keys_left(), 0u);
    const std::string& out = t.printer.data;
    std::vector<std::string> pages;
    // The capital P matters: it finds the page numbers in the headings but not the "QRB of this
    // page" line at the foot of a log page.
    for (size_t p = out.find("Page "); p != std::string::npos; p = out.find("Page ", p + 1))
      pages.push_back(out.substr(p, 12));
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), static_cast<long>(c.pages.size()));
    EXPECT_EQ(out.find(">>> DUPE") == std::string::npos, true);
    const size_t qrb = out.find("TOTAL QRB  :");
    ASSERT_NE(qrb, std::string::npos);
    const std::string line = out.substr(qrb, out.find("\r\n", qrb) - qrb);
    // Record 33 is the single distant station, 692 km, and the others are 7 km away: for 40 QSOs 7
    // * 39 + 692 = 965. The total covers the whole run even when only the summary is printed.
    const long long total = 7LL * (c.qsos - 1) + 692;
    if (c.distance)
      EXPECT_EQ(line, pad_to(pad_to("TOTAL QRB  : " + std::to_string(total) + " ", 22) + "Check ______", 46) +
                          "DX IK33  Km 692  QSO # 33 ");
    else
      EXPECT_EQ(line, pad_to("TOTAL QRB  : 0 ", 22) + "Check ______");
  }
}

TEST_F(ContestScorePrintTest, PrinterGivenUpStopsAtThePageStart) {
  ts.write_log(fixture_log());
  const ContestRun run = score({1, 8, "144", "MISTO", true, true});
  // Makes the next printer operation fail once, which brings up the not-ready message; ESC then
  // gives up instead of trying again.
  ts.printer.fail_next = 1;
  open_window(st, 10, 22, 16, 59);
  keys.then([this] { EXPECT_EQ(ts.text(12, 28, 26), "La stampante non è pronta!"); }).press(key::kEsc);
  print_contest_log(st, run, sheet, true, true);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_TRUE(st.device_aborted);
  // Nothing at all was sent, not even the heading, and device_aborted is left set to tell that the
  // print was given up.
  EXPECT_TRUE(ts.printer.data.empty());
}

TEST_F(ContestScorePrintTest, PrintQuestionsFromTheScreen) {
  ts.write_log(fixture_log());
  scan_keys("1", "8", "M", 'S', 'S');
  keys.press('S').press('C').then([this] {
    EXPECT_EQ(ts.text(12, 26, 30), "Nome del contest (20 carat.) ?");
  });
  keys.type("Field day").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(12, 34, 11), "Categoria ?");
    EXPECT_EQ(ts.text(14, 32, 18), "(max. 4 caratteri)");
  });
  keys.type("SOAB").press(key::kEnter).then([this] { EXPECT_EQ(ts.text(13, 28, 25), "Fisso o portatile (F/P) ?"); });
  // The x is ignored and the question stays open until F or P is pressed.
  keys.press('x').press('F').then([this] { EXPECT_EQ(ts.text(13, 25, 32), "Singolo o Multioperatore (S/M) ?"); });
  keys.press('S').type("IC-275").press(key::kEnter);
  keys.then([this] { EXPECT_EQ(ts.text(13, 26, 24), "Potenza di uscita Watt ?"); });
  // The power field accepts digits only, so "2x5" ends up as 25. Text answers are turned into
  // capitals: "9 el" is printed as "9 EL".
  keys.type("2x5").press(key::kEnter).type("9 el").press(key::kEnter);
  keys.then([this] { EXPECT_EQ(ts.text(13, 29, 19), "Altezza SLM metri ?"); });
  keys.type("350").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(12, 28, 26), "Stampo solamente il foglio");
    EXPECT_EQ(ts.text(14, 28, 21), "riepilogativo (S/N) ?");
  });
  keys.press('S').press('S').press(key::kEnter);  // summary only, continuous paper, start
  keys.then([this] { EXPECT_EQ(first_row(), 1); }).press(key::kEsc);
  run_vushf_contest(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::string& out = ts.printer.data;
  // The 40 characters are 2 for the line end, 8 for "Contest ", 3 for each printer sequence, 20
  // for the padded name and 4 of the blanks that follow.
  EXPECT_EQ(out.substr(0, 40), "\r\nContest " + kOn + "FIELD DAY           " + kOff + "    ");
  EXPECT_NE(out.find(pad_to("Month MAY`26", 23) + "Category SOAB"), std::string::npos);
  EXPECT_NE(out.find("FIXED   SINGLE OPERATOR\r\n"), std::string::npos);
  EXPECT_NE(out.find(pad_to("Equipment IC-275", 40) + "Output power 25 Watt\r\n"), std::string::npos);
  EXPECT_NE(out.find(pad_to("Antenna 9 EL", 40) + "Height 350 metres ASL\r\n"), std::string::npos);
  // The DX contact keeps its print-out number 3, with the duplicate counted in, although no log
  // page is printed here.
  EXPECT_NE(out.find("DX OE1ABC  Km 692  QSO # 3 "), std::string::npos);
  // The line for other operators is left out for a single operator, and the missing column heading
  // proves that no log page was printed.
  EXPECT_EQ(out.find("Other operators"), std::string::npos);
  EXPECT_EQ(out.find("#QSO"), std::string::npos);
}

}  // namespace

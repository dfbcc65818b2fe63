/*
 * Drives the whole search screen from key to result. A test queues keys and checking steps on a
 * headless console; searches then works through them until the last Esc, and the checks read
 * screen rows, files and the memory printer. RicercheTest writes a log of eight QSOs, and
 * RicerchePrintTest adds the station's address for the print-outs. Cases that need an untouched
 * state build a TestStation of their own. Rows 4 to 18 hold the results and row 21 the message.
 * Printing and labels work on the results of the last search, so a search has to come first.
 */
#include "logbook/ricerche/searches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/locator.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/ui.h"
#include "logbook/ricerche/search_print.h"
#include "support/station.h"

namespace {

// One table row with its column borders but no data, then a line with just the outer borders; both
// are 80 columns wide.
const std::string kEmptyRow = "║     │        │    │   │   │          │      │      │      │            │     ║";
const std::string kPlainRow = "║" + std::string(78, ' ') + "║";
// Three line characters mean that no band is set. This is the UTF-8 form for screen texts; kBand
// further down holds the CP437 bytes that the printer gets.
const std::string kNoBand = "───";
// The lengths are given because the second code ends in a zero byte.
const std::string kOn("\x1bW\x01", 3), kOff("\x1bW\x00", 3);

// The log of most tests. Home is JN61FV; QSOs 1 and 7 are the farthest, at
// the same distance; QSO 8 has no locator.
std::vector<QsoRecord> fixture() {
  // QSOs are numbered from 1 in this order, and the expected lists below use those numbers. The
  // last argument is the country, 1 for QSOs 3, 4, 6 and 8. The impossible date 31.02.25, the
  // callsign ending in /B and the missing report of QSO 5 each serve a case, so a changed record
  // shifts several expectations.
  return {
      make_qso("01.02.25", "0815", "14", "SSB", "K0ABC", "59", "59", "EN34AB", "------------", '-', '-', 2),
      make_qso("31.02.25", "0900", "144", "CW", "WK0XY", "599", "599", "JN61AA", "CONTEST", '-', '-', 2),
      make_qso("15.06.24", "1000", "144", "SSB", "I2ABC", "59", "59", "JN45AA", "------------", 'I', '-', 1),
      make_qso("15.06.25", "1100", "144", "FM", "I2ABC/B", "59", "59", "JN62AA", "------------", '-', '-', 1),
      make_qso("01.07.25", "1200", "144", "SSB", "DL1K0", "59", "------", "JN63AA", "------------", '-', '-', 3),
      make_qso("02.07.25", "1300", "144", "SSB", "IK0AAA", "59", "59", "JN61XX", "TEST NOTE", '-', 'R', 1),
      make_qso("03.07.25", "1400", "432", "SSB", "K0ABC", "59", "59", "EN34AB", "------------", '-', '-', 2),
      make_qso("04.07.25", "1500", "14", "CW", "I2ABC", "599", "599", "------", "------------", '-', '-', 1),
  };
}

// Number of cells of a UTF-8 text on the screen.
int cells(const std::string& utf8) { return static_cast<int>(cp437::from_utf8(utf8).size()); }

class RicercheTest : public ::testing::Test {
 protected:
  void SetUp() override { ts.write_log(fixture()); }
  // The QSO numbers in the table rows 4-18, up to the first empty row.
  std::vector<int> shown() {
    std::vector<int> out;
    // A page has fifteen rows. The first one without a number ends the list, so a result after a
    // gap would not be returned.
    for (int r = 4; r <= 18; ++r) {
      const std::string t = fixed::trim(ts.text(r, 2, 5));
      if (t.empty()) break;
      out.push_back(std::stoi(t));
    }
    return out;
  }
  // Leaves the screen (a step first, so that no scan takes the ESC) and runs it.
  void run() {
    keys.then([] {}).press(key::kEsc);
    searches(st);
    // A key left over would mean that the screen closed before the script was through.
    EXPECT_EQ(keys.keys_left(), 0u);
  }
  void expect_at(int row, int col, const std::string& utf8) { EXPECT_EQ(ts.text(row, col, cells(utf8)), utf8); }

  TestStation ts;
  // These references point into ts, so ts has to be declared first.
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
};

// --- Screen ---------------------------------------------------------------------

TEST_F(RicercheTest, ScreenMenuBarAndFirstMessage) {
  keys.then([this] {
    EXPECT_EQ(ts.row(24),
              " F1Help    Correggi    Data      Modo    Nominativo   Locator     Note     QRB  ");
    EXPECT_EQ(ts.row(25),
              " Square  Field  Paese  QRB/QSL   Tutti   Frequenza    Etichette   Stampa   ESCi ");
    // These columns hold the letters and key names that select a function and have the key colour;
    // column 4 of row 24, checked below, is ordinary menu text.
    for (int col : {2, 3, 12, 24, 34, 42, 55, 68, 77}) EXPECT_EQ(ts.screen().attr(24, col), st.palette.key_label());
    for (int col : {4, 11, 17, 24, 34, 42, 55, 67, 76, 77, 78})
      EXPECT_EQ(ts.screen().attr(25, col), st.palette.key_label()) << col;
    EXPECT_EQ(ts.screen().attr(24, 4), st.palette.menu_text());
    EXPECT_EQ(ts.text(1, 33, 16), " File PROVA.LOG ");
    EXPECT_EQ(ts.row(18), kEmptyRow);
    // Three bytes are the one UTF-8 border character, not three columns.
    EXPECT_EQ(ts.row(19).substr(0, 3), "╠");
    EXPECT_EQ(ts.row(22), kPlainRow);
    EXPECT_EQ(ts.row(23).substr(0, 3), "╚");
    expect_at(21, 17, "Effettua una scelta usando i tasti sottoelencati.");
    EXPECT_EQ(ts.screen().attr(21, 17), st.palette.attr(kLightCyan, kBlue));
  });
  run();
}

TEST_F(RicercheTest, MissingLogLeavesAtOnce) {
  TestStation fresh;
  // The message uses up the single Esc, so searches has to return without opening the menu, which
  // would need an Esc of its own.
  fresh.console.press(key::kEsc);  // the "non esiste" message
  searches(fresh.st);
  EXPECT_EQ(fresh.console.keys_left(), 0u);
  EXPECT_NE(fresh.row(13).find("Il file PROVA.LOG non esiste!"), std::string::npos);
}

// --- Kinds of search ---------------------------------------------------------------

TEST_F(RicercheTest, EveryKindFindsItsQsosWithinTheBand) {
  // Worked out with the program's own distance function, so the best-DX cases check which QSO wins
  // and not the formula.
  const int best_km = compute_qrb(set_home_position("JN61FV"), "JN61FV", "EN34AB", 0, 0).qrb_km;
  struct Case {
    const char* what;
    std::string band;
    // The whole dialogue, with \r for Enter: "D15\r\r25\r" picks the date search, gives day 15,
    // leaves the month open and gives year 25, which finds QSO 4. A part left open shows as ** in
    // the message.
    std::string keys;
    std::vector<int> found;
    std::string message;  // row 21
    int col;
  };
  // K0 at the start matches K0ABC twice; anywhere in the callsign it also matches WK0XY, DL1K0 and
  // IK0AAA. The range from 1 to 2000 km leaves out QSOs 1 and 7, which are farther away, and QSO
  // 8, which has no locator.
  const Case cases[] = {
      {"year only", kNoBand, "D\r\r25\r", {1, 2, 4, 5, 6, 7, 8},
       "Trovato/i n. 7 QSO con data **.**.25 in banda ─── MHz.", 13},
      {"31 February, no calendar check", kNoBand, "D31\r02\r\r", {2},
       "Trovato/i n. 1 QSO con data 31.02.** in banda ─── MHz.", 13},
      {"day and year", kNoBand, "D15\r\r25\r", {4}, "Trovato/i n. 1 QSO con data 15.**.25 in banda ─── MHz.", 13},
      {"month", kNoBand, "D\r07\r\r", {5, 6, 7, 8}, "Trovato/i n. 4 QSO con data **.07.** in banda ─── MHz.", 13},
      {"whole date", kNoBand, "D15\r06\r24\r", {3}, "Trovato/i n. 1 QSO con data 15.06.24 in banda ─── MHz.", 13},
      {"mode", kNoBand, "Mcw\r", {2, 8}, "Trovato/i n. 2 QSO con modo CW in banda ─── MHz.", 16},
      {"callsign at the start", kNoBand, "Nk0\rS", {1, 7}, "Trovato/i n. 2 QSO con nominativo K0 in banda ─── MHz.",
       13},
      {"callsign anywhere", kNoBand, "Nk0\rN", {1, 2, 5, 6, 7},
       "Trovato/i n. 5 QSO con nominativo K0 in banda ─── MHz.", 13},
      {"locator at the start", kNoBand, "Ljn6\rs", {2, 4, 5, 6},
       "Trovato/i n. 4 QSO con WW locator JN6 in banda ─── MHz.", 13},
      {"locator anywhere", kNoBand, "L61\rn", {2, 6}, "Trovato/i n. 2 QSO con WW locator 61 in banda ─── MHz.", 13},
      {"notes at the start", kNoBand, "Otest\rS", {6}, "Trovato/i n. 1 QSO con nota TEST in banda ─── MHz.", 15},
      {"notes anywhere", kNoBand, "Otest\rN", {2, 6}, "Trovato/i n. 2 QSO con nota TEST in banda ─── MHz.", 15},
      {"all bands", kNoBand, "T", {1, 2, 3, 4, 5, 6, 7, 8}, "Trovato/i n. 8 QSO in banda ─── MHz.", 20},
      {"one band", "144", "T", {2, 3, 4, 5, 6}, "Trovato/i n. 5 QSO in banda 144 MHz.", 20},
      {"distance range", kNoBand, "R1\r2000\r", {2, 3, 4, 5, 6},
       "Trovato/i n. 5 QSO con QRB da 1 a 2000 Km in banda ─── MHz.", 11},
      {"best DX: the earlier of two", kNoBand, "R\r", {1},
       "Migliore DX in banda ─── MHz  Km " + std::to_string(best_km) + " ", 21},
      {"best DX on one band", "432", "R\r", {7}, "Migliore DX in banda 432 MHz  Km " + std::to_string(best_km) + " ",
       21},
      {"no QSO on the band", "1K3", "T", {}, "Non esistono QSO con frequenza 1K3 MHz nel file PROVA.LOG", 12},
      {"no such callsign", kNoBand, "Nzz\rS", {}, "Non esistono QSO con nominativo ZZ in banda ─── MHz.", 15},
      {"no locator on the band", "70", "U", {}, "W.W. locators assenti e/o frequenza di ricerca sbagliata.", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A station for each case, so that band, beeps and screen start afresh.
    TestStation fresh;
    fresh.write_log(fixture());
    // The state keeps the band in CP437, while the table above writes it in UTF-8.
    fresh.st.current_band = cp437::from_utf8(c.band);
    HeadlessConsole& k = fresh.console;
    k.type(c.keys).then([&] {
      std::vector<int> rows;
      for (int r = 4; r <= 18; ++r) {
        const std::string t = fixed::trim(fresh.text(r, 2, 5));
        if (t.empty()) break;
        rows.push_back(std::stoi(t));
      }
      EXPECT_EQ(rows, c.found);
      EXPECT_EQ(fresh.text(21, c.col, cells(c.message)), c.message) << fresh.row(21);
      // An empty result is announced with one beep.
      EXPECT_EQ(fresh.beeps(), c.found.empty() ? 1 : 0);
    });
    k.then([] {}).press(key::kEsc);
    searches(fresh.st);
    EXPECT_EQ(k.keys_left(), 0u);
  }
}

// Keeps a copy of the screen as last presented, to see the scan window
// that the result page covers.
class SnapshotConsole : public HeadlessConsole {
 public:
  using HeadlessConsole::HeadlessConsole;
  void present() override {
    HeadlessConsole::present();
    // The copy is taken at each presentation. A step that runs after the scan, but before the
    // result page is presented, still finds the scan window here.
    shot = screen();
  }
  TextScreen shot;
};

TEST_F(RicercheTest, ScanWindowShowsTitleAndProgress) {
  SnapshotConsole console(&ts.clock);
  // Takes the place of the fixture's console, so this script has to go to console; anything queued
  // on keys would not be read.
  st.io.console = &console;
  console.type("Nk0\r").then([&] {
    EXPECT_EQ(console.screen().text(12, 26, 30), "Controllo solamente all'inizio");
    EXPECT_EQ(console.screen().text(14, 26, 28), "del campo NOMINATIVO (S/N) ?");
    EXPECT_EQ(console.screen().text(14, 55, 1), "■");
  });
  int presents_before = 0;
  // The count is taken just before S starts the scan, which keeps the presentations of the
  // question out of the difference.
  console.then([&] { presents_before = console.presents; }).press('S').then([&] {
    const TextScreen& s = console.shot;
    // Between the corners lie 34 columns; the title with its blanks takes 12 and leaves 11 on
    // either side.
    EXPECT_EQ(s.text(10, 23, 36), "╔" + repeat("═", 11) + " Nominativo " + repeat("═", 11) + "╗");
    EXPECT_EQ(s.text(12, 29, 23), "Lettura del QSO n.    8");
    EXPECT_EQ(s.text(14, 29, 23), "Totale  dei QSO n.    8");
    EXPECT_EQ(s.text(16, 30, 22), " ESC per interrompere ");
    EXPECT_EQ(s.attr(16, 30), st.palette.key_label());
    EXPECT_EQ(s.text(1, 66, 10), "══════════");  // the clock is hidden during the scan
    EXPECT_EQ(s.text(2, 76, 3), "QSL");
    EXPECT_EQ(console.presents - presents_before, 8);  // one for each QSO read
  });
  // Titles of an odd length stand half a column to the right.
  console.type("Ljn\rS").then([&] {
    // The title takes 9 of the 34 columns; of the 25 left over, 13 go to the left and 12 to the
    // right.
    EXPECT_EQ(console.shot.text(10, 23, 36), "╔" + repeat("═", 13) + " Locator " + repeat("═", 12) + "╗");
  });
  console.then([] {}).press(key::kEsc);
  searches(st);
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(RicercheTest, SquaresAndFieldsKeepTheBestQsoOfEach) {
  // Squares: EN34 by QSO 1 (QSO 7 adds nothing), JN45 by QSO 3 (QSL sent),
  // JN61 by QSO 6 (confirmed, after the unconfirmed QSO 2); the beacon in
  // JN62 and the QSO without a report received in JN63 make no square.
  keys.press('U').then([this] {
    EXPECT_EQ(shown(), (std::vector<int>{1, 3, 6}));
    EXPECT_EQ(ts.text(4, 55, 6), "EN34  ");
    EXPECT_EQ(ts.text(6, 55, 6), "JN61  ");
    EXPECT_EQ(ts.text(6, 75, 5), " - R ");
    // The parts add up: 3 squares are 1 confirmed (QSO 6), 1 waiting for its QSL (QSO 3) and 1 not
    // requested (QSO 1).
    expect_at(20, 4, "Squares collegati  n. 3 ");
    expect_at(21, 4, "Squares confermati n. 1 ");
    expect_at(20, 51, "In attesa della QSL n. 1 ");
    expect_at(21, 51, "QSL non richieste   n. 1 ");
  });
  // Switches the last column from QSL marks to distances; the field search that follows starts
  // with QSL again.
  keys.press('q').then([this] { EXPECT_EQ(ts.text(2, 76, 3), "QRB"); });
  // Fields: JN passes from QSO 2 to QSO 3 (sent) to QSO 6 (confirmed).
  keys.press('I').then([this] {
    EXPECT_EQ(shown(), (std::vector<int>{1, 6}));
    EXPECT_EQ(ts.text(5, 55, 6), "JN    ");
    EXPECT_EQ(ts.text(2, 76, 3), "QSL");
    // JN is confirmed and EN not requested, so the 2 fields are 1 + 0 + 1.
    expect_at(20, 4, "Fields collegati  n. 2 ");
    expect_at(21, 4, "Fields confermati n. 1 ");
    expect_at(20, 51, "In attesa della QSL n. 0 ");
    expect_at(21, 51, "QSL non richieste   n. 1 ");
  });
  keys.press('Q').then([this] {  // ignored after a field search
    EXPECT_EQ(ts.text(2, 76, 3), "QSL");
    EXPECT_EQ(ts.text(5, 75, 5), " - R ");
  });
  run();
  EXPECT_EQ(ts.read_log(), fixture());  // the cut locators are only shown
}

TEST_F(RicercheTest, EscDuringTheScanLeavesNothingFound) {
  keys.press('T').then([this] { EXPECT_EQ(shown().size(), 8u); });
  // With no step in between, the scan itself takes this Esc; run puts a step before its own Esc to
  // prevent just that.
  keys.press('U').press(key::kEsc).then([this] {
    expect_at(21, 7, "Ricerca interrotta. Effettua una scelta usando i tasti sottoelencati.");
    // The eight results of the search before are gone as well, so printing and labels have nothing
    // to work on.
    EXPECT_EQ(ts.row(4), kEmptyRow);
    EXPECT_EQ(ts.beeps(), 1);
  });
  keys.press('S').then([this] { expect_at(21, 28, "Non ci sono QSO da stampare."); });
  keys.press('E').then([this] {
    expect_at(21, 28, "Non ci sono QSO da stampare.");
    // One beep for the interrupted scan and one for each of the two refusals.
    EXPECT_EQ(ts.beeps(), 3);
  });
  run();
  EXPECT_TRUE(ts.printer.data.empty());
}

TEST_F(RicercheTest, ScrollingFortyResults) {
  std::vector<QsoRecord> log;
  for (int n = 1; n <= 40; ++n) log.push_back(make_qso("22.12.26", "1030", "14", "SSB", "IK" + std::to_string(n)));
  ts.write_log(log);
  auto range = [](int first, int last) {
    std::vector<int> v;
    for (int n = first; n <= last; ++n) v.push_back(n);
    return v;
  };
  struct Step {
    int key;
    std::vector<int> rows;
  };
  // A page key moves the first row by 15 and stays within the log: from 32, PgDn would reach 47
  // and stops at 40, then PgUp goes back to 25 and to 10. End puts the last QSO alone in the top
  // row.
  const Step steps[] = {{key::kUp, range(1, 15)},    {key::kEnd, {40}},          {key::kHome, range(1, 15)},
                        {key::kPgDn, range(16, 30)}, {key::kDown, range(17, 31)}, {key::kPgDn, range(32, 40)},
                        {key::kPgDn, {40}},          {key::kPgUp, range(25, 39)}, {key::kPgUp, range(10, 24)}};
  keys.press('T');
  // The step takes its own copy of s because it runs later, inside searches.
  for (const Step& s : steps)
    keys.press(s.key).then([this, s] {
      EXPECT_EQ(shown(), s.rows) << "key " << s.key;
      if (s.rows.size() < 15) {
        // A short page has to blank the rows left from a fuller one; the row after the last result
        // shows it.
        EXPECT_EQ(ts.row(4 + static_cast<int>(s.rows.size())), kEmptyRow);
      }
    });
  run();
}

TEST_F(RicercheTest, DialogsRefuseBadAnswersAndEscKeepsTheResults) {
  // Gives the results that the refused and abandoned dialogs below have to leave in place.
  keys.press('T');
  // Date: day 00, 32 and a one-digit day, month 13; then nothing given.
  keys.press('D').then([this] {
    EXPECT_EQ(ts.text(10, 36, 10), " Ricerche ");
    EXPECT_EQ(ts.text(12, 33, 8), "giorno ?");
    EXPECT_EQ(ts.text(13, 35, 6), "mese ?");
    EXPECT_EQ(ts.text(14, 35, 6), "anno ?");
  });
  keys.type("00\r32\r3\r").then([this] {
    EXPECT_EQ(ts.beeps(), 3);
    EXPECT_EQ(ts.text(12, 42, 3), "■  ");
  });
  // An empty day counts as open and shows as **; month 13 brings the fourth beep.
  keys.type("\r13\r").then([this] {
    EXPECT_EQ(ts.text(12, 42, 2), "**");
    EXPECT_EQ(ts.beeps(), 4);
  });
  // Month and year stay empty too, so nothing has been given and a message comes up instead of a
  // search.
  keys.type("\r\r").then([this] {
    EXPECT_EQ(ts.beeps(), 5);
    EXPECT_EQ(ts.text(12, 28, 27), "Devi specificare almeno uno");
    EXPECT_EQ(ts.text(14, 28, 23), "dei tre dati richiesti.");
  });
  keys.press(key::kEsc).then([this] {
    EXPECT_EQ(ts.text(12, 33, 8), "giorno ?");
    EXPECT_EQ(ts.text(12, 42, 1), "■");
  });
  keys.press(key::kEsc);
  // Mode, distance and callsign refusals, each dialog then left with ESC.
  keys.type("Mxx\r").press(key::kEsc);
  // 0 and 20011 are refused, 100 is taken as the lower limit, and 50 is refused because it lies
  // below it: three beeps.
  keys.type("R0\r20011\r100\r50\r").press(key::kEsc);
  keys.type("N\r").press(key::kEsc);
  keys.type("L\r").press(key::kEsc);  // empty locator or notes: no beep, editing goes on
  keys.type("O\r").press(key::kEsc);
  keys.type("Nk0\r").press(key::kEsc);   // ESC at the start-of-field question
  keys.then([this] {
    // Five beeps from the date dialog, one for mode XX, three for the distances and one for the
    // empty callsign.
    EXPECT_EQ(ts.beeps(), 10);
    EXPECT_EQ(shown().size(), 8u);
    expect_at(21, 20, "Trovato/i n. 8 QSO in banda ─── MHz.");
  });
  run();
}

TEST_F(RicercheTest, CountryPicker) {
  // The country numbers match those in the fixture, so ITALY, number 1, finds QSOs. The D of the
  // last entry shows as Deleted and in red.
  st.countries.assign(
      {country_entry("DL", 3, "GERMANY"), country_entry("I", 1, "ITALY"), country_entry("K", 2, "USA", "EU", 'D')});
  keys.press('P').then([this] {
    EXPECT_EQ(ts.text(5, 11, 59), "Posiziona, tramite i tasti-direzione, il paese di cui  vuoi");
    EXPECT_EQ(ts.text(6, 11, 59), "cercare i QSO tra le due frecce lampeggianti e premi INVIO.");
    EXPECT_EQ(ts.text(7, 11, 59), "I paesi sono  elencati  in  ordine  di  prefisso  primario.");
    // The choice is the entry on row 12: the arrows stay there and the list moves past them.
    EXPECT_EQ(ts.text(12, 16, 49), "►║ DL   │ " + fixed::pad("GERMANY", 20) + "  │ EU  │ Valido ║◄");
    EXPECT_EQ(ts.text(14, 19, 44), "K    │ " + fixed::pad("USA", 20) + "  │ EU  │ Deleted");
    EXPECT_EQ(ts.screen().attr(14, 19), st.palette.attr(kLightRed, kBlue));
  });
  keys.press(key::kEnd).then([this] {
    EXPECT_EQ(ts.text(12, 19, 4), "K   ");
    EXPECT_EQ(ts.text(13, 17, 47), "║      │                       │     │        ║");
  });
  // Home goes back to DL and Down to ITALY, so Enter takes the second entry.
  keys.press(key::kHome).press(key::kDown).press(key::kEnter).then([this] {
    EXPECT_EQ(shown(), (std::vector<int>{3, 4, 6, 8}));
    expect_at(21, 13, "Trovato/i n. 4 QSO con il paese ITALY in banda ─── MHz.");
  });
  // Unlike Esc in the search dialogs, leaving the picker drops the results of the search before
  // it.
  keys.press('P').press(key::kEsc).then([this] {
    expect_at(21, 17, "Effettua una scelta usando i tasti sottoelencati.");
    EXPECT_EQ(ts.row(4), kEmptyRow);
  });
  run();
}

TEST_F(RicercheTest, HelpBandCorrectionAndQrbColumn) {
  std::string hlp(287 * 80, ' ');
  hlp += fixed::pad("RICERCHE", 80);
  hlp += fixed::pad("\xFA", 80);
  ts.write_file("rivanto.hlp", hlp);
  keys.press('T').press('Q').then([this] {
    EXPECT_EQ(ts.text(2, 76, 3), "QRB");
    EXPECT_EQ(ts.text(4, 75, 5), right_aligned(compute_qrb(st.home, "JN61FV", "EN34AB", 0, 0).qrb_km, 5));
    EXPECT_EQ(ts.text(11, 75, 5), "    0");  // QSO 8 has no locator
  });
  keys.press(key::kF1).then([this] {
    EXPECT_EQ(ts.text(1, 38, 6), " HELP ");
    EXPECT_EQ(ts.text(2, 3, 8), "RICERCHE");
  });
  keys.press(key::kEsc).then([this] {
    // Coming back from the help shows the QSL column again although QRB was on before; the results
    // themselves are kept.
    EXPECT_EQ(ts.text(2, 76, 3), "QSL");
    EXPECT_EQ(ts.text(4, 75, 5), " - - ");
    EXPECT_EQ(ts.text(24, 2, 2), "F1");
    EXPECT_EQ(shown().size(), 8u);
  });
  // Correction left at its first question, and the band kept: results stay.
  keys.press('C').press(key::kEsc).then([this] { EXPECT_EQ(shown().size(), 8u); });
  keys.press('F').then([this] {
    EXPECT_EQ(ts.text(10, 36, 10), " Ricerche ");
    EXPECT_EQ(ts.text(14, 28, 27), "(frequenza attuale ─── MHz)");
  });
  // Enter on the empty field means no band. That is already the setting, so nothing changes and
  // the results stay.
  keys.press(key::kEnter).then([this] { EXPECT_EQ(shown().size(), 8u); });
  // A new band forgets them.
  keys.type("F144\r").then([this] {
    EXPECT_EQ(shown().size(), 0u);
    expect_at(21, 17, "Effettua una scelta usando i tasti sottoelencati.");
  });
  run();
  // The band is kept in the state and outlasts the search screen.
  EXPECT_EQ(st.current_band, "144");
}

// --- Print-out -------------------------------------------------------------------

const std::string kRule(80, '=');
const std::string kHeader = " QSOn   DATA   UTC  MHz   MODO   NOMINATIVO RSTi   RSTr   LOCATOR    NOTE    QSL";
const std::string kBand = "\xC4\xC4\xC4";

class RicerchePrintTest : public RicercheTest {
 protected:
  void SetUp() override {
    RicercheTest::SetUp();
    // These three texts are the address lines of the footer.
    fixed::set(st.config.address, "VIA ROMA 1");
    fixed::set(st.config.city, "00100 ROMA");
    fixed::set(st.config.nation, "ITALIA");
  }
  std::string heading(int page, int pages, const std::string& band = kBand) {
    // The title is padded to 64 columns, so the page number starts in the same place for any band
    // of three characters. The band has to come in CP437, since the heading is compared with
    // printer bytes.
    return fixed::pad("Ricerche nel file PROVA.LOG   Frequenza " + band + " MHz", 64) + "Pag. " +
           std::to_string(page) + " di " + std::to_string(pages) + " \r\n";
  }
  std::string footer() {
    return fixed::pad("I0ABC MARIO ROSSI", 65) + "Data 22.12.2026\r\nVIA ROMA 1\r\n00100 ROMA\r\nITALIA\r\n\f";
  }
  // "Stampa", paper, continuous forms, ENTER.
  void print_on_paper() { keys.press('S').press('C').press('S').press(key::kEnter); }
};

TEST_F(RicerchePrintTest, SmallSelectionPrintsItsBytes) {
  keys.type("Nk0\rS");
  print_on_paper();
  // Printing leaves the results on the screen.
  keys.then([this] { EXPECT_EQ(shown(), (std::vector<int>{1, 7})); });
  run();
  // Written out in full, line ends and form feed included, so that a shift by one column fails.
  const std::string expected =
      "\r\n" + heading(1, 1) + "\r\n" + kRule + "\r\n" + kHeader + "\r\n" + kRule + "\r\n" +
      "1     01.02.25 0815 14    SSB    K0ABC      59     59     EN34AB ------------ --\r\n"
      "7     03.07.25 1400 432   SSB    K0ABC      59     59     EN34AB ------------ --\r\n" +
      kRule + "\r\n\r\n" + std::string(24, ' ') + "QSO con nominativo K0 n. 2 \r\n\r\n" + kRule + "\r\n" + footer();
  EXPECT_EQ(ts.printer.data, expected);
  EXPECT_EQ(ts.printer.jobs_begun, 1);
  EXPECT_EQ(ts.printer.jobs_ended, 1);
}

TEST_F(RicerchePrintTest, FortyToAPage) {
  struct Case {
    int count;
    int pages;
  };
  // A page takes 40 QSOs; the 41st opens a second page and changes the total in the first heading
  // to 2.
  for (const Case c : {Case{40, 1}, Case{41, 2}}) {
    SCOPED_TRACE(c.count);
    TestStation fresh;
    std::vector<QsoRecord> log;
    for (int n = 1; n <= c.count; ++n) log.push_back(make_qso("22.12.26", "1030", "144", "SSB", "IK0AB"));
    fresh.write_log(log);
    fresh.st.current_band = "144";
    HeadlessConsole& k = fresh.console;
    k.press('T').press('S').press('C').press('N').press(key::kEnter);  // sheets, not continuous
    // The question comes between pages: one page asks nothing, two pages ask once.
    for (int p = 1; p < c.pages; ++p)
      k.then([&] { EXPECT_EQ(fresh.text(12, 28, 26), "Inserisci un nuovo foglio."); }).press(key::kEnter);
    k.then([] {}).press(key::kEsc);
    searches(fresh.st);
    EXPECT_EQ(k.keys_left(), 0u);
    const std::string& out = fresh.printer.data;
    const std::string summary = std::string(25, ' ') + "QSO in banda 144 MHz n. " + std::to_string(c.count) + " ";
    size_t lines = 0;
    // All records have the same callsign, so its occurrences count the QSO lines over all pages.
    for (size_t p = out.find("IK0AB"); p != std::string::npos; p = out.find("IK0AB", p + 1)) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(c.count));
    // The same position from the front and from the back means that the summary is not repeated.
    EXPECT_EQ(out.find(summary), out.rfind(summary));
    if (c.pages == 1) {
      EXPECT_NE(out.find(heading(1, 1, "144")), std::string::npos);
      // The first form feed is also the last byte, so no blank sheet follows the page.
      EXPECT_EQ(out.find('\f'), out.size() - 1);
    } else {
      const size_t second = out.find(heading(2, 2, "144"));
      ASSERT_NE(second, std::string::npos);
      // Offset 2 lies behind the opening empty line, a CR and an LF.
      EXPECT_EQ(out.find(heading(1, 2, "144")), 2u);
      EXPECT_EQ(out[second - 3], '\f');  // a form feed, then the empty line of page 2
      const std::string tail = out.substr(second);
      // QSO 41 comes right under the heading of page 2, and the summary follows it there.
      EXPECT_NE(tail.find(kRule + "\r\n41    22.12.26 1030 144   SSB    IK0AB ") , std::string::npos);
      EXPECT_NE(tail.find(" --\r\n" + kRule + "\r\n\r\n" + summary), std::string::npos);
    }
  }
}

TEST_F(RicerchePrintTest, FieldPrintOutCutsTheLocator) {
  keys.press('I');
  print_on_paper();
  run();
  const std::string& out = ts.printer.data;
  // JN61XX is cut to JN and padded to six characters, so the columns behind it stay in place.
  EXPECT_NE(out.find("6     02.07.25 1300 144   SSB    IK0AAA     59     59     JN     TEST NOTE    -R\r\n"),
            std::string::npos);
  // After a field search four counters take the place of the single summary line.
  const std::string summary = std::string(26, ' ') + "Fields collegati    n. 2 \r\n" + std::string(26, ' ') +
                              "Fields confermati   n. 1 \r\n" + std::string(26, ' ') + "In attesa della QSL n. 0 \r\n" +
                              std::string(26, ' ') + "QSL non richieste   n. 1 \r\n" + kRule + "\r\n";
  EXPECT_NE(out.find("-R\r\n" + kRule + "\r\n" + summary + footer()), std::string::npos);
}

TEST_F(RicerchePrintTest, ReducedSquareListTenToALine) {
  std::vector<QsoRecord> log;
  // Written from JN22 down to JN00, so the ascending order expected below has to come from the
  // program. n / 10 and n % 10 give the two digits.
  for (int n = 22; n >= 0; --n) {
    const std::string sq = "JN" + std::string(1, static_cast<char>('0' + n / 10)) + std::string(1, static_cast<char>('0' + n % 10));
    log.push_back(make_qso("22.12.26", "1030", "144", "SSB", "IK0AB", "59", "59", sq + "AA"));
  }
  ts.write_log(log);
  // After a square search, choosing paper brings up one more question, reduced or complete, ahead
  // of the usual ones.
  keys.press('U').press('S').press('C').then([this] {
    EXPECT_EQ(ts.text(10, 37, 8), " Square ");
    EXPECT_EQ(ts.text(13, 25, 32), "Stampa Ridotta o Completa (R/C)?");
    EXPECT_EQ(ts.text(13, 57, 1), "■");
  });
  // x is passed over and R picks the reduced list; S and Enter answer the printer questions.
  keys.press('x').press('R').press('S').press(key::kEnter);
  run();
  std::string squares;
  // A square and four blanks take 8 columns, so ten fill a line of 80; 23 squares give lines of
  // 10, 10 and 3.
  for (int n = 0; n <= 22; ++n) {
    squares += "JN" + std::string(1, static_cast<char>('0' + n / 10)) + std::string(1, static_cast<char>('0' + n % 10)) +
               "    ";
    if (n % 10 == 9 || n == 22) squares += "\r\n";
  }
  EXPECT_EQ(ts.printer.data, "\r\nSquares collegati n. 23 " + std::string("       Frequenza ") + kBand +
                                 " MHz        Data 22.12.2026\r\n\r\n\r\n" + squares + "\f");
}

TEST_F(RicerchePrintTest, EscapesFileAndPrinterGivenUp) {
  keys.type("Nk0\rS");
  // The first three scripts go one question further each time; after Esc the screen takes the next
  // command again.
  keys.press('S').press(key::kEsc);                              // paper or file
  keys.press('S').press('C').press(key::kEsc);                   // continuous forms
  keys.press('S').press('C').press('S').press(key::kEsc);        // ready the printer
  keys.press('U').press('S').press('C').press(key::kEsc);        // reduced or complete
  keys.type("Nk0\rS").press('S').type("FAOUT\r").then([this] {  // to a file
    EXPECT_EQ(shown(), (std::vector<int>{1, 7}));
  });
  run();
  EXPECT_TRUE(ts.printer.data.empty());
  const std::string txt = ts.read_file("OUT.txt");
  // Two lines of 80 columns plus CR and LF; offset 82 is the start of the second.
  ASSERT_EQ(txt.size(), 2u * 82);
  EXPECT_EQ(txt.substr(82, 6), "7     ");

  // The printer given up at the first line: nothing of the print-out follows.
  TestStation fresh;
  fresh.write_log(fixture());
  fresh.printer.fail_next = 1;
  HeadlessConsole& k = fresh.console;
  k.press('T').press('S').press('C').press('S').press(key::kEnter);
  k.then([&] { EXPECT_EQ(fresh.text(12, 28, 26), "La stampante non è pronta!"); }).press(key::kEsc);
  k.then([] {}).press(key::kEsc);
  searches(fresh.st);
  EXPECT_EQ(k.keys_left(), 0u);
  EXPECT_TRUE(fresh.printer.data.empty());
  // After Esc the remaining lines are not even tried.
  EXPECT_EQ(fresh.printer.attempts, 1);
}

// --- Labels -----------------------------------------------------------------------

TEST_F(RicerchePrintTest, OneLabelForQsosOfOneStation) {
  // Both QSOs found are with K0ABC, which is what brings up the question about a single label.
  keys.type("Nk0abc\rS").press('E').then([this] {
    EXPECT_EQ(ts.text(10, 32, 18), " Stampa etichette ");
    EXPECT_EQ(ts.text(12, 26, 31), "Su una sola etichetta (S/N) ? ■");
    EXPECT_EQ(ts.text(14, 32, 15), "(massimo 5 QSO)");
  });
  keys.press('S').then([this] {
    EXPECT_EQ(ts.text(12, 26, 19), "Numero del 1° QSO ?");
    EXPECT_EQ(ts.text(14, 25, 31), "(INVIO per finire la selezione)");
  });
  // 0 and 9 lie outside the log's eight QSOs and are refused with a beep each.
  keys.type("0\r9\r").then([this] { EXPECT_EQ(ts.beeps(), 2); });
  // 8 is accepted although the search found 1 and 7: the number is checked against the log and not
  // against the results. A 500 Hz tone confirms it.
  keys.type("8\r").then([this] {
    EXPECT_EQ(ts.text(12, 26, 19), "Numero del 2° QSO ?");
    EXPECT_EQ(keys.tones.back().hz, 500);
  });
  // QSO 1 becomes the second choice, and Enter on the empty field ends the selection.
  keys.type("1\r\r").then([this] {
    EXPECT_EQ(ts.text(12, 26, 31), "Registro la I nel campo QSL dei");
    EXPECT_EQ(ts.text(14, 50, 1), "■");
  });
  keys.press('S').press(key::kEnter);
  run();
  // The QSO lines follow the order of typing, 8 before 1. Blank lines bring the label to nine
  // lines, the same height as an ordinary one.
  EXPECT_EQ(ts.printer.data, "\r\nCFM QSO with " + kOn + "K0ABC" + kOff +
                                 "\r\n"
                                 "DD-MM-YY  UTC   MHz   RST    2WAY\r\n"
                                 "04.07.25  1500  14    599    CW    \r\n"
                                 "01.02.25  0815  14    59     SSB   \r\n"
                                 "PSE QSL  73 de I0ABC MARIO\r\n"
                                 "\r\n\r\n\r\n");
  const auto log = ts.read_log();
  EXPECT_EQ(log[0].qsl_sent, 'I');
  EXPECT_EQ(log[7].qsl_sent, 'I');
  // QSO 7 was found but not chosen, so it stays unmarked.
  EXPECT_EQ(log[6].qsl_sent, '-');
  EXPECT_EQ(ts.dx_cell(2, 13), "I");  // QSO 1: 14 SSB
  EXPECT_EQ(ts.dx_cell(1, 14), "I");  // QSO 8: 14 CW
}

TEST_F(RicerchePrintTest, FiveQsoLabelAndTheLastQsoDecidesTnx) {
  // The fifth number completes the label, so no Enter on an empty field is needed before the
  // marking question, here answered N.
  keys.type("Nk0abc\rS").press('E').press('S').type("1\r2\r3\r4\r6\r").press('N').press(key::kEnter);
  run();
  const std::string& out = ts.printer.data;
  EXPECT_EQ(out.substr(0, 13), "CFM QSO with ");  // no empty line first with five QSOs
  // QSO 6, typed last, has its QSL received and the four before it do not, so TNX comes from the
  // last one.
  EXPECT_NE(out.find("02.07.25  1300  144   59     SSB   \r\nTNX QSL  73 de I0ABC MARIO\r\n\r\n"), std::string::npos);
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  // Nine lines again: callsign, heading, five QSOs, thanks and one blank line.
  EXPECT_EQ(lines, 9u);
  EXPECT_EQ(ts.read_log(), fixture());  // not marked
}

TEST_F(RicerchePrintTest, OrdinaryLabelsWhenCallsignsDiffer) {
  // K0 anywhere finds several callsigns, so the single-label question is skipped and the first
  // question of the ordinary labels comes up.
  keys.type("Nk0\rN").press('E').then([this] {
    EXPECT_EQ(ts.text(12, 27, 28), "Anche per i QSO ai quali hai");
  });
  keys.press(key::kEsc);
  run();
  EXPECT_TRUE(ts.printer.data.empty());
}

TEST_F(RicerchePrintTest, LabelsAfterSquaresMoveTheQslCounters) {
  // Four QSOs in four squares: three without any QSL mark, the fourth received but not sent.
  ts.write_log({make_qso("22.12.26", "1030", "144", "SSB", "I1AA", "59", "59", "JN61AA"),
                make_qso("22.12.26", "1031", "144", "SSB", "I1BB", "59", "59", "JN62AA"),
                make_qso("22.12.26", "1032", "144", "SSB", "I1CC", "59", "59", "JN63AA"),
                make_qso("22.12.26", "1033", "144", "SSB", "I1DD", "59", "59", "JN64AA", "------------", '-', 'R')});
  keys.press('U').then([this] {
    expect_at(20, 51, "In attesa della QSL n. 0 ");
    expect_at(21, 51, "QSL non richieste   n. 3 ");
  });
  // All four QSOs are marked, but the fourth square was confirmed already. The counters move by
  // the three QSOs that had both fields empty, from 0 and 3 to 3 and 0.
  keys.press('E').press('N').press('S').press('N').press(key::kEnter).then([this] {
    expect_at(21, 4, "Squares confermati n. 1 ");
    expect_at(20, 51, "In attesa della QSL n. 3 ");
    expect_at(21, 51, "QSL non richieste   n. 0 ");
  });
  run();
  for (const QsoRecord& q : ts.read_log()) EXPECT_EQ(q.qsl_sent, 'I');
}

// Fails one write, the n-th, with a printer time-out.
class FailingPrinter : public MemoryPrinter {
 public:
  explicit FailingPrinter(int n) : fail_at(n) {}
  PrinterError write(std::string_view bytes) override {
    // writes counts failed calls too, so the failure strikes once and later lines go through.
    if (++writes == fail_at) return PrinterError::kTimeout;
    return MemoryPrinter::write(bytes);
  }
  int fail_at, writes = 0;
};

TEST_F(RicerchePrintTest, LabelLineGivenUpIsNotMarked) {
  // The three writes before it are the blank line, the callsign and the heading.
  FailingPrinter printer(4);  // the line of the first QSO
  st.io.printer = &printer;
  keys.type("Nk0abc\rS").press('E').press('S').type("7\r1\r\r").press('S').press(key::kEnter);
  // Esc gives up this one line. Unlike the ordinary labels, which stop there, the label goes on
  // with QSO 1, which is printed and marked.
  keys.press(key::kEsc);  // the printer-not-ready dialog
  run();
  const auto log = ts.read_log();
  EXPECT_EQ(log[6].qsl_sent, '-');
  EXPECT_EQ(log[0].qsl_sent, 'I');
  EXPECT_NE(printer.data.find("01.02.25  0815"), std::string::npos);
  EXPECT_EQ(printer.data.find("03.07.25"), std::string::npos);
}

}  // namespace

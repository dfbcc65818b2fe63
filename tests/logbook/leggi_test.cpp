/*
 * Runs the log reader, its QSL search and the station logbook printout as scripted sessions on a
 * headless console. A test writes a log, queues keys and callbacks, and then calls log_reader or
 * print_logbook, which consumes the queue; a callback checks the screen at its place in the key
 * sequence, while that function is still running. The whole script therefore has to be queued
 * before the call, and keys_left() == 0 afterwards shows that the session used up its keys. What
 * the session leaves behind, such as the log, the .dx file and the bytes held by the in-memory
 * printer, is compared after the return.
 */
#include "logbook/leggi/log_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "logbook/core/ui.h"
#include "logbook/leggi/logbook_print.h"
#include "support/station.h"

namespace {

// A table row without a QSO still has its column bars, so an empty row is compared with this and
// not with 80 blanks.
const std::string kEmptyRow = "║     │        │    │   │   │          │      │      │      │            │     ║";

// The callsign of QSO n of the numbered logs.
std::string call_of(int n) { return "IK" + std::to_string(n) + "AB"; }

// Only the callsign depends on n, so a row or printed line can be traced to its QSO by the call
// alone: QSO 45 is IK45AB.
QsoRecord numbered_qso(int n) {
  return make_qso("22.12.26", "1030", "14", "SSB", call_of(n), "59", "57", "JN45AA", "NOTA", '-', '-', 1);
}

class LeggiTest : public ::testing::Test {
 protected:
  // Numbering starts at 1 to match the QSO numbers on the screen; QSO n is therefore element n - 1
  // of the vector that read_log() returns.
  void write_numbered_log(int count) {
    std::vector<QsoRecord> log;
    for (int n = 1; n <= count; ++n) log.push_back(numbered_qso(n));
    ts.write_log(log);
  }
  // The QSO number in the first table row, 0 when the row is empty.
  int first_row() {
    // Columns 2 to 6 of row 4 hold the number. std::stoi throws on text that is not a number, so
    // this is for moments when the table, and not the help, covers row 4.
    std::string t = fixed::trim(ts.text(4, 2, 5));
    return t.empty() ? 0 : std::stoi(t);
  }

  // ts has to be declared before st and keys: members are initialised in declaration order, and
  // both references bind to parts of it.
  TestStation ts;
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
};

// --- Reader -------------------------------------------------------------------

TEST_F(LeggiTest, OneQsoLogShowsEmptyRowsAndClampsEveryKey) {
  write_numbered_log(1);
  // Builds a callback that runs later, inside log_reader, when check() has already returned; this
  // is why the label is captured by value. The trace names the key in a failure message.
  auto check = [&](const char* after) {
    return [this, after] {
      SCOPED_TRACE(after);
      EXPECT_EQ(first_row(), 1);
      EXPECT_EQ(ts.text(4, 30, 10), "IK1AB     ");
      // The table occupies rows 4 to 23, twenty QSOs; with one QSO, the nineteen rows below it
      // have to be empty.
      for (int r = 5; r <= 23; ++r) EXPECT_EQ(ts.row(r), kEmptyRow) << "row " << r;
    };
  };
  keys.then(check("entry"));
  // With a single QSO each of these moves has to end on QSO 1 again, including PgDn and End, which
  // could otherwise run past the log.
  for (int k : {key::kDown, key::kUp, key::kPgDn, key::kPgUp, key::kEnd, key::kHome})
    keys.press(k).then(check("a navigation key"));
  keys.press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // The MenuBar of the reader, 80 columns.
  EXPECT_EQ(ts.row(25),
            " F1Help   Correggi   AggiornaQSL    QRB/QSL   Salto   Etichette   Stampa   ESCi ");
  EXPECT_EQ(ts.screen().attr(25, 2), st.palette.key_label());
  EXPECT_EQ(ts.screen().attr(25, 4), st.palette.menu_text());
  EXPECT_EQ(ts.screen().attr(25, 49), st.palette.key_label());  // the "l" of "Salto"
}

// The steps form one continuous walk: each expected first row follows from the row reached by the
// step before, so inserting or reordering a step changes the numbers after it.
TEST_F(LeggiTest, NavigationKeysMoveAndClampThePage) {
  write_numbered_log(50);
  struct Step {
    int key;
    int first;
  };
  // A page is 20 QSOs and the first row is held between 1 and 50. PgUp from 10 would give -10 and
  // stops at 1; PgDn from 42 would give 62 and stops at 50. End puts the last QSO in the first
  // row, and 'x' is ignored.
  const Step steps[] = {{key::kEnd, 50},  {key::kPgUp, 30}, {key::kPgUp, 10}, {key::kPgUp, 1},
                        {key::kDown, 2},  {key::kPgDn, 22}, {key::kPgDn, 42}, {key::kPgDn, 50},
                        {key::kUp, 49},   {key::kHome, 1},  {key::kUp, 1},    {'x', 1}};
  for (const Step& s : steps)
    keys.press(s.key).then([this, s] {
      EXPECT_EQ(first_row(), s.first) << "key " << s.key;
      // With QSO 42 first, 50 - 42 + 1 = 9 rows are filled: QSO 50 stands in row 4 + 9 - 1 = 12
      // and row 13 is the first empty one.
      const int shown = std::min(20, 50 - s.first + 1);
      EXPECT_EQ(ts.text(4 + shown - 1, 30, 10), fixed::pad(call_of(s.first + shown - 1), 10));
      // On a full page 4 + 20 is row 24, below the table, so there is no empty row to look at.
      if (shown < 20) {
        EXPECT_EQ(ts.row(4 + shown), kEmptyRow);
      }
    });
  keys.press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(LeggiTest, JumpRefusesZeroEmptyAndBeyondTheCount) {
  write_numbered_log(50);
  keys.press('l').then([this] {
    EXPECT_EQ(ts.text(12, 27, 22), "Leggo dal QSO numero ?");
    EXPECT_EQ(ts.text(14, 27, 25), "(il file contiene 50 QSO)");
  });
  // An empty field, 0 and 51 are each refused with a beep, which makes the three sounds. The field
  // is cleared after a refusal, so the next digits do not join the refused ones.
  keys.press(key::kEnter).type("0").press(key::kEnter).type("51").press(key::kEnter).then([this] {
    EXPECT_EQ(keys.sounds, 3);
    EXPECT_EQ(ts.text(12, 50, 6), "■     ");  // emptied for a new try
  });
  // Left neither erases the 4 nor puts the 5 in front of it: the number entered is 45, whereas 54
  // would be beyond the 50 QSOs.
  keys.type("4").press(key::kLeft).type("5").press(key::kEnter).then([this] { EXPECT_EQ(first_row(), 45); });
  // ESC leaves the page as it was.
  keys.press('L').type("7").press(key::kEsc).then([this] { EXPECT_EQ(first_row(), 45); });
  keys.press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(LeggiTest, QTogglesTheLastColumnAndHelpResetsIt) {
  write_numbered_log(3);
  // Help topic 265: one line, then the closing line.
  std::string hlp(265 * 80, ' ');
  // Help text is stored in lines of 80 bytes without line ends, so topic 265 starts at byte 265 *
  // 80 = 21200, right after the blanks. Both lines are padded to 80 to keep that layout.
  hlp += fixed::pad("LETTURA DEL LOG", 80);
  hlp += fixed::pad("\xFA", 80);
  ts.write_file("rivanto.hlp", hlp);

  keys.press('q').then([this] {
    EXPECT_EQ(ts.text(2, 76, 3), "QRB");
    EXPECT_EQ(ts.screen().attr(2, 76), st.palette.attr(kLightGreen, kBlue));
    // The distance itself is not fixed here; the test only asks for a number made of digits where
    // the two QSL marks stood.
    const std::string qrb = fixed::trim(ts.text(4, 75, 5));
    EXPECT_FALSE(qrb.empty());
    EXPECT_EQ(qrb.find_first_not_of("0123456789"), std::string::npos) << qrb;
  });
  keys.press('Q').then([this] {
    EXPECT_EQ(ts.text(2, 76, 3), "QSL");
    EXPECT_EQ(ts.text(4, 75, 5), " - - ");
  });
  // This third Q selects QRB again just before the help opens, so the QSL heading seen after ESC
  // can only come from the reset.
  keys.press('Q').press(key::kF1).then([this] { EXPECT_EQ(ts.text(2, 3, 15), "LETTURA DEL LOG"); });
  keys.press(key::kEsc).then([this] {
    EXPECT_EQ(ts.text(2, 3, 4), "QSOn");
    EXPECT_EQ(ts.text(2, 76, 3), "QSL");
    EXPECT_EQ(ts.text(4, 75, 5), " - - ");
    EXPECT_EQ(ts.text(25, 2, 2), "F1");
  });
  keys.press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// The fixture writes no log by itself, so the current file PROVA is absent and the reader has to
// return after its message.
TEST_F(LeggiTest, MissingLogReturnsAtOnce) {
  keys.press(key::kEsc);  // the "non esiste" message
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_NE(ts.row(13).find("Il file PROVA.LOG non esiste!"), std::string::npos);
}

// --- QslUpdateSearch ----------------------------------------------------------

class LeggiQslTest : public LeggiTest {
 protected:
  // "K0" occurs in QSOs 2, 4 and 5, in the middle, at the start and at the end of the call, while
  // IK1AB and IK3AB do not contain it. QSO 4 already has a QSL sent and QSO 5 one received, which
  // the label tests rely on.
  void SetUp() override {
    ts.write_log({numbered_qso(1), make_qso("01.02.25", "0815", "14", "SSB", "WK0AB"), numbered_qso(3),
                  make_qso("02.02.25", "0900", "14", "SSB", "K0XYZ", "59", "59", "------", "------------", 'I'),
                  make_qso("03.02.25", "1000", "1K3", "RTY", "DL1K0", "599", "579", "------", "------------", '-',
                           'R')});
  }
  // Only queues the keys. The search stops at the first match with the cursor in the QSL sent
  // field, so the keys queued next are typed there.
  void search_for(const std::string& text) { keys.press('A').type(text).press(key::kEnter); }
};

TEST_F(LeggiQslTest, QslSearchMatchesTheTextAnywhereInTheCallsign) {
  const auto before = ts.read_log();
  keys.press('A').press(key::kEnter).then([this] {  // ENTER on an empty field is ignored
    EXPECT_EQ(ts.text(13, 25, 21), "Cerco il nominativo ?");
  });
  // Typed in small letters, yet it finds the calls in capitals; the closing box shows the text as
  // K0.
  keys.type("k0").press(key::kEnter);
  // One stop for each match. F2 leaves the QSO without saving and goes on, and after QSO 5 it
  // leads to the closing box.
  for (int expected : {2, 4, 5})
    keys.then([this, expected] {
      EXPECT_EQ(ts.text(1, 31, 19), " Aggiornamento QSL ");
      EXPECT_EQ(ts.text(2, 3, 4), "QSOn");
      EXPECT_EQ(ts.text(4, 2, 5), "    " + std::to_string(expected));
      EXPECT_EQ(ts.text(6, 24, 36), " Per continuare la ricerca premi F2 ");
      EXPECT_EQ(ts.screen().attr(6, 24), st.palette.attr(kBlack, kWhite));
      // The screen text is UTF-8 and the box corner takes three bytes, so substr(0, 3) is one
      // screen cell.
      EXPECT_EQ(ts.row(7).substr(0, 3), "╚");
    }).press(key::kF2);
  keys.then([this] {
    EXPECT_EQ(ts.text(12, 32, 18), "Ricerca terminata.");
    EXPECT_EQ(ts.text(14, 31, 20), "Non ci sono altri K0");
    EXPECT_EQ(ts.text(6, 24, 35), std::string(35, ' '));
  });
  keys.press(key::kEnter).press(key::kEsc);  // only ESC leaves the box
  // After the search the reader's page starts at the last QSO found, not at the one shown before
  // the search.
  keys.then([this] { EXPECT_EQ(first_row(), 5); }).press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.read_log(), before);
  // Three matches, three tones of 800 Hz, and the beep of the end.
  EXPECT_EQ(keys.sounds, 4);
}

TEST_F(LeggiQslTest, QslSearchReportsAnUnknownCallsign) {
  search_for("ZZ9");
  keys.then([this] { EXPECT_EQ(ts.text(14, 27, 29), "Il nominativo ZZ9 non esiste."); });
  // Nothing was found, so the page stays where it was before the search.
  keys.press(key::kEsc).then([this] { EXPECT_EQ(first_row(), 1); }).press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// ESC drops the S just typed, but it does not end the handling of this QSO: the label question and
// the question about going on still follow, and the answer N to the second returns to the page at
// QSO 2.
TEST_F(LeggiQslTest, EscInTheQslSentFieldSavesNothingButOffersTheLabel) {
  const auto before = ts.read_log();
  search_for("K0");
  keys.type("S").press(key::kEsc).then([this] {
    EXPECT_EQ(ts.text(13, 27, 26), "Stampo l'etichetta (S/N) ?");
    EXPECT_EQ(ts.text(10, 31, 19), " Aggiornamento QSL ");
    EXPECT_EQ(ts.text(4, 76, 1), "-");  // the row shows the QSO as stored
  });
  keys.press('N').then([this] { EXPECT_EQ(ts.text(13, 27, 27), "Proseguo la ricerca (S/N) ?"); });
  keys.press('N').then([this] { EXPECT_EQ(first_row(), 2); }).press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.read_log(), before);
  EXPECT_TRUE(ts.printer.data.empty());
}

TEST_F(LeggiTest, QslChangesRaiseOrRebuildTheDxCell) {
  // The .dx cell starts above what the log justifies, so a merge (which never
  // lowers a cell) leaves it as it is and only a rebuild shows in the file.
  struct Case {
    // what names the case in failures, sent and rcvd are the marks stored before the session, and
    // typing queues the keys for the two QSL fields.
    const char* what;
    char sent, rcvd;
    std::function<void(HeadlessConsole&)> typing;
    // cell is the mark expected in the .dx file afterwards, starting from the R that the loop puts
    // there.
    char new_sent, new_rcvd, cell;
  };
  const Case cases[] = {
      {"I to empty rebuilds", 'I', '-',
       [](auto& k) { k.press(key::kBackspace).press(key::kEnter).press(key::kEnter); }, '-', '-', '-'},
      {"- to I only raises", '-', '-', [](auto& k) { k.type("i").press(key::kEnter).press(key::kEnter); }, 'I', '-',
       'R'},
      {"R to empty rebuilds", 'I', 'R',
       [](auto& k) { k.press(key::kEnter).press(key::kBackspace).press(key::kEnter); }, 'I', '-', 'I'},
      {"S to empty with R kept only raises", 'S', 'R',
       [](auto& k) { k.press(key::kBackspace).press(key::kEnter).press(key::kEnter); }, '-', 'R', 'R'},
      {"J is refused, Left goes back", '-', '-',
       [](auto& k) {
         // J is not a valid mark, so ENTER keeps the cursor in the field and Backspace has to
         // remove the J before S is accepted.
         k.type("J").press(key::kEnter).press(key::kBackspace).type("S").press(key::kEnter);
         // Left in the received field returns to the sent field, where the S is deleted again; the
         // QSO ends with nothing sent and R received.
         k.press(key::kLeft).press(key::kBackspace).press(key::kEnter).type("R").press(key::kEnter);
       },
       '-', 'R', 'R'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own station: log, .dx file and key queue would otherwise carry over from
    // the case before.
    TestStation fresh;
    fresh.write_log({make_qso("22.12.26", "1030", "14", "SSB", "I2XYZ", "59", "59", "------", "------------",
                              c.sent, c.rcvd, 1)});
    // A .dx file of full size with a single cell set, so the outcome can be read from that one
    // byte.
    std::string dx(kDxFileSize, '\0');
    dx[dx_cell_offset(1, 13)] = 'R';
    fresh.write_file("PROVA.dx", dx);
    HeadlessConsole& k = fresh.console;
    k.press('A').type("I2XYZ").press(key::kEnter);
    c.typing(k);
    // The first N declines the label, the second ends the search, and ESC leaves the reader.
    k.press('N').press('N').press(key::kEsc);
    log_reader(fresh.st);
    EXPECT_EQ(k.keys_left(), 0u);
    const auto log = fresh.read_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].qsl_sent, c.new_sent);
    EXPECT_EQ(log[0].qsl_rcvd, c.new_rcvd);
    EXPECT_EQ(fresh.read_file("PROVA.dx")[dx_cell_offset(1, 13)], c.cell);
  }
}

TEST_F(LeggiQslTest, SecondLabelOffersTheFirstComment) {
  search_for("K0");
  // QSO 2: QSL sent, a label with a comment.
  keys.type("I").press(key::kEnter).press(key::kEnter);
  // The first S accepts the label and the second asks for a comment; the first ENTER closes the
  // comment and the last one starts printing.
  keys.press('S').press('S').type("Tnx fer QSO").press(key::kEnter).press(key::kEnter);
  keys.then([this] { EXPECT_EQ(ts.text(13, 27, 27), "Proseguo la ricerca (S/N) ?"); }).press('S');
  // QSO 4: F2 goes on to QSO 5.
  keys.press(key::kF2);
  // QSO 5: fields kept, a label that offers the comment of the first one.
  keys.press(key::kEnter).press(key::kEnter).press('Y').press('S').then([this] {
    // The comment of the first label is offered in capitals with the cursor behind it, so ENTER
    // alone takes it over.
    EXPECT_EQ(ts.text(12, 26, 31), "Digita il commento (32 carat.).");
    EXPECT_EQ(ts.text(14, 25, 12), "TNX FER QSO■");
  });
  keys.press(key::kEnter).press(key::kEnter).press('N');
  keys.then([this] { EXPECT_EQ(first_row(), 5); }).press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);

  // ESC W switches double-width printing on with 1 and off with 0. The length 3 is given because
  // the off sequence ends in a zero byte, where a plain C string would stop.
  const std::string on("\x1bW\x01", 3), off("\x1bW\x00", 3);
  // QSO 4 was passed over with F2 and has no label. QSO 2 has no QSL received and asks with PSE
  // QSL, QSO 5 has R and thanks with TNX QSL; its band 1K3 and mode RTY are printed as 1296 and
  // RTTY.
  const std::string expected =
      "\r\nCFM QSO with " + on + "WK0AB" + off + "\r\n\r\n" +
      "DD-MM-YY  UTC   MHz   RST    2WAY\r\n"
      "01.02.25  0815  14    59     SSB   \r\n\r\n"
      "PSE QSL  73 de I0ABC MARIO\r\n"
      "W.W. LOCATOR JN61FV\r\n"
      "TNX FER QSO\r\n"
      "\r\nCFM QSO with " + on + "DL1K0" + off + "\r\n\r\n" +
      "DD-MM-YY  UTC   MHz   RST    2WAY\r\n"
      "03.02.25  1000  1296  599    RTTY  \r\n\r\n"
      "TNX QSL  73 de I0ABC MARIO\r\n"
      "W.W. LOCATOR JN61FV\r\n"
      "TNX FER QSO\r\n";
  EXPECT_EQ(ts.printer.data, expected);
  const auto log = ts.read_log();
  EXPECT_EQ(log[1].qsl_sent, 'I');
  EXPECT_EQ(log[4].qsl_rcvd, 'R');
}

// Giving up on the first line of a label ends the whole search: no question about going on
// appears, and the page returns at QSO 2.
TEST_F(LeggiQslTest, PrinterGivenUpAfterTheFirstLabelLineEndsTheSearch) {
  ts.printer.fail_next = 1;
  search_for("K0");
  keys.press(key::kEnter).press(key::kEnter).press('S').press('N').press(key::kEnter);
  keys.then([this] { EXPECT_EQ(ts.text(12, 28, 26), "La stampante non è pronta!"); }).press(key::kEsc);
  keys.then([this] { EXPECT_EQ(first_row(), 2); }).press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_TRUE(ts.printer.data.empty());
}

// --- Station logbook ------------------------------------------------------------

const std::string kRule(80, '=');
const std::string kHeader = " QSOn   DATA   UTC  MHz   MODO   NOMINATIVO RSTi   RSTr   LOCATOR    NOTE    QSL";

// The printed line of numbered_qso(n), column by column.
std::string numbered_line(int n) {
  // The number is padded to 5 columns and the call to 10, so n may have at most five digits;
  // beyond that the unsigned subtraction would wrap. For 12345 the call IK12345AB has nine
  // characters and gets one blank.
  std::string num = std::to_string(n);
  std::string call = call_of(n);
  return num + std::string(5 - num.size(), ' ') + " 22.12.26 1030 14    SSB    " + call +
         std::string(10 - call.size(), ' ') + " 59     57     JN45AA NOTA         --";
}

// Builds the exact bytes of one printed page, from the empty line at the top to the form feed.
// skip leaves out the line of one QSO, for a write that failed; 0 leaves out none, since numbers
// start at 1.
std::string page(int number, int first, int last, int skip = 0) {
  std::string s = "\r\nQuaderno di stazione di " + std::string("\x1bW\x01", 3) + "I0ABC     " +
                  std::string("\x1bW\x00", 3) + std::string(26, ' ') + "Pag. " + std::to_string(number) +
                  "\r\n\r\n" + kRule + "\r\n" + kHeader + "\r\n" + kRule + "\r\n";
  for (int n = first; n <= last; ++n)
    if (n != skip) s += numbered_line(n) + "\r\n";
  return s + kRule + "\r\n\r\n\r\n" + std::string(52, ' ') + "Firma ......................\r\n\f\r\n";
}

class LeggiPrintTest : public LeggiTest {
 protected:
  // Calls print_logbook directly, without the reader and its range dialog. The window is opened
  // first because the questions of the printout appear inside its area. Checking the queue here
  // makes sure that one call leaves no keys for the next.
  void print(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    open_window(st, 10, 22, 16, 59);
    print_logbook(st, first, last, Selection(numbers));
    EXPECT_EQ(keys.keys_left(), 0u);
  }
};

TEST_F(LeggiPrintTest, PagesOfFortyWithHeadingAndSignature) {
  struct Case {
    int count;
    const char* first_page;
    char continuous;
    int new_sheets;
    std::vector<std::vector<int>> pages;  // number, first, last
  };
  // A page holds 40 QSOs, so 41 need a second page for one line. Numbering starts at the page
  // typed in: 85 QSOs from page 7 give pages 7, 8 and 9. With single sheets (N) the two pages
  // after the first ask for paper; with continuous paper (S) none does.
  const Case cases[] = {
      {40, "1", 'N', 0, {{1, 1, 40}}},
      {41, "1", 'N', 1, {{1, 1, 40}, {2, 41, 41}}},
      {85, "7", 'S', 0, {{7, 1, 40}, {8, 41, 80}, {9, 81, 85}}},
      {85, "7", 'N', 2, {{7, 1, 40}, {8, 41, 80}, {9, 81, 85}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " QSOs, continuous " + c.continuous);
    TestStation fresh;
    std::vector<QsoRecord> log;
    for (int n = 1; n <= c.count; ++n) log.push_back(numbered_qso(n));
    fresh.write_log(log);
    HeadlessConsole& k = fresh.console;
    k.press('c').type(c.first_page).press(key::kEnter).press(c.continuous).press(key::kEnter);
    // The first page goes on the sheet already in the printer, so the request comes once for each
    // further page.
    for (int i = 0; i < c.new_sheets; ++i)
      k.then([&fresh] { EXPECT_EQ(fresh.text(12, 28, 26), "Inserisci un nuovo foglio."); }).press(key::kEnter);
    std::vector<int> numbers;
    for (int n = 1; n <= c.count; ++n) numbers.push_back(n);
    open_window(fresh.st, 10, 22, 16, 59);
    print_logbook(fresh.st, 1, c.count, Selection(numbers));
    EXPECT_EQ(k.keys_left(), 0u);
    EXPECT_EQ(k.sounds, c.new_sheets);  // new_sheet beeps
    std::string expected;
    for (const auto& p : c.pages) expected += page(p[0], p[1], p[2]);
    EXPECT_EQ(fresh.printer.data, expected);
    // All pages belong to one print job, also when the paper is changed between them.
    EXPECT_EQ(fresh.printer.jobs_begun, 1);
  }
}

TEST_F(LeggiPrintTest, QsoLineColumns) {
  std::vector<QsoRecord> log;
  // The log is this long so that the last QSO has a five-digit number, which fills its column
  // completely.
  for (int n = 1; n <= 12345; ++n) log.push_back(numbered_qso(n));
  log[6] = make_qso("07.07.97", "2359", "1K3", "RTY", "9A/I2XYZ/P", "599", "------", "JN45", "\xB7 bient\x93t",
                    'S', 'R');
  ts.write_log(log);
  keys.press('C').type("1").press(key::kEnter).press('S').press(key::kEnter);
  // Both printouts are collected in the same printer data, and the keys of the second are queued
  // only after the first has used up its own.
  print(7, 7);
  keys.press('C').type("1").press(key::kEnter).press('S').press(key::kEnter);
  print(12345, 12345);

  const std::string& out = ts.printer.data;
  // Skips the column header and the rule below it, each with its two bytes of CR LF, to reach the
  // first QSO line. A line is 80 columns plus CR LF, hence 82.
  const size_t a = out.find(kHeader + "\r\n" + kRule + "\r\n") + kHeader.size() + 2 + kRule.size() + 2;
  const std::string line7 = out.substr(a, 82);
  // The call fills its ten columns, and the two bytes above 0x7F in the note reach the printer
  // exactly as stored.
  EXPECT_EQ(line7, "7     07.07.97 2359 1296  RTTY   9A/I2XYZ/P 599    ------ JN45   \xB7 bient\x93t    SR\r\n");
  EXPECT_EQ(line7.substr(0, 5), "7    ");
  EXPECT_EQ(line7.substr(20, 5), "1296 ");
  EXPECT_EQ(line7.substr(26, 6), "RTTY  ");
  // rfind takes the header of the second printout, find above took that of the first.
  const size_t b = out.rfind(kHeader + "\r\n" + kRule + "\r\n") + kHeader.size() + 2 + kRule.size() + 2;
  EXPECT_EQ(out.substr(b, 82), numbered_line(12345) + "\r\n");
}

TEST_F(LeggiPrintTest, FirstPageQuestionAndEscapes) {
  write_numbered_log(3);
  // ESC at the first-page question, after refused values.
  keys.press('C').then([this] { EXPECT_EQ(ts.text(13, 25, 27), "Numero della prima pagina ?"); });
  // The empty field and 0 are refused with a beep each; the ESC after them abandons the printout.
  keys.press(key::kEnter).type("0").press(key::kEnter).press(key::kEsc);
  print(1, 3);
  EXPECT_EQ(keys.sounds, 2);
  // ESC in the printer preparation.
  keys.press('C').type("1").press(key::kEnter).press('S').press(key::kEsc);
  print(1, 3);
  // ESC at paper or file.
  keys.press(key::kEsc);
  print(1, 3);
  EXPECT_TRUE(ts.printer.data.empty());
}

// Fails one write, the n-th, with a printer time-out.
class FailingPrinter : public MemoryPrinter {
 public:
  explicit FailingPrinter(int n) : fail_at(n) {}
  PrinterError write(std::string_view bytes) override {
    // The failed write is counted too and stores nothing, so a repeat of the same line is write n
    // + 1 and succeeds.
    if (++writes == fail_at) return PrinterError::kTimeout;
    return MemoryPrinter::write(bytes);
  }
  int fail_at, writes = 0;
};

TEST_F(LeggiPrintTest, PrinterGivenUpFinishesThePageAndStopsAtTheNext) {
  write_numbered_log(85);
  // Six lines come before the QSOs (empty, heading, empty, rule, column header, rule), so writes
  // 7, 8 and 9 are QSOs 1 to 3.
  FailingPrinter printer(10);  // the line of QSO 4
  st.io.printer = &printer;
  keys.press('C').type("1").press(key::kEnter).press('S').press(key::kEnter);
  keys.then([this] { EXPECT_EQ(ts.text(14, 29, 24), "Preparala e premi INVIO."); }).press(key::kEsc);
  print(1, 85);
  EXPECT_TRUE(st.device_aborted);
  // Only the line of QSO 4 is missing from page 1, which is completed down to its form feed. The
  // extra CR LF is the empty line that opens a page; nothing of page 2 follows it.
  EXPECT_EQ(printer.data, page(1, 1, 40, 4) + "\r\n");
}

// Unlike a failure on the first line, giving up later in a label lets the search go on, and the
// abort must not carry over to the label of QSO 4.
TEST_F(LeggiQslTest, PrinterGivenUpInsideALabelDoesNotEndTheNextOne) {
  FailingPrinter printer(3);  // the third line of the first label
  st.io.printer = &printer;
  search_for("K0");
  keys.press(key::kEnter).press(key::kEnter).press('S').press('N').press(key::kEnter);
  keys.press(key::kEsc);  // gives up on that line; the rest of the label follows
  keys.then([this] { EXPECT_EQ(ts.text(13, 27, 27), "Proseguo la ricerca (S/N) ?"); }).press('S');
  // QSO 4: the printer works again and its label is printed whole.
  keys.press(key::kEnter).press(key::kEnter).press('S').press('N').press(key::kEnter);
  keys.then([this] { EXPECT_EQ(ts.text(13, 27, 27), "Proseguo la ricerca (S/N) ?"); }).press('N');
  keys.then([this] { EXPECT_EQ(first_row(), 4); }).press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  const size_t second = printer.data.rfind("\r\nCFM QSO with ");
  ASSERT_NE(second, std::string::npos);
  // Two different positions prove that the first label was begun as well and that the text
  // examined next belongs to the second.
  EXPECT_NE(second, printer.data.find("\r\nCFM QSO with "));
  // The + 2 skips the CR LF; the length adds up the 13 characters of the text, 3 for double width
  // on, 5 for the call and 3 for off.
  EXPECT_EQ(printer.data.substr(second + 2, 13 + 3 + 5 + 3), "CFM QSO with \x1bW\x01K0XYZ" + std::string("\x1bW\x00", 3));
  // 23 is the 19 characters of the locator line plus two CR LF: without a comment the label still
  // ends with an empty line.
  EXPECT_EQ(printer.data.substr(printer.data.size() - 23), "W.W. LOCATOR JN61FV\r\n\r\n");
}

TEST_F(LeggiTest, RangeDialogThenFileInsteadOfPaper) {
  write_numbered_log(5);
  keys.press('S').then([this] {
    EXPECT_EQ(ts.text(10, 37, 8), " Stampa ");
    EXPECT_EQ(ts.text(12, 27, 23), "Stampo dal QSO numero ?");
    EXPECT_EQ(ts.text(14, 35, 15), "al QSO numero ?");
  });
  // The first number has to lie within the log, so 0 and 6 are refused and 2 is taken. The second
  // may not be below the first: 1 is refused, 4 is taken. That makes three beeps.
  keys.type("0").press(key::kEnter).type("6").press(key::kEnter).type("2").press(key::kEnter);
  keys.type("1").press(key::kEnter).type("4").press(key::kEnter);
  keys.press('F').press('A').type("OUT").press(key::kEnter);
  keys.then([this] {
    EXPECT_EQ(keys.sounds, 3);
    EXPECT_EQ(first_row(), 1);  // back on the page, no first-page question
  });
  keys.press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_TRUE(ts.printer.data.empty());
  const std::string out = ts.read_file("OUT.txt");
  // The file has just the lines of QSOs 2, 3 and 4, without page heading, rules or signature.
  ASSERT_EQ(out.size(), 3u * 82);
  EXPECT_EQ(out.substr(0, 82), numbered_line(2) + "\r\n");
}

TEST_F(LeggiTest, LabelsForARangeMarkTheLog) {
  write_numbered_log(5);
  keys.press('E').then([this] { EXPECT_EQ(ts.text(10, 32, 18), " Stampa etichette "); });
  keys.type("2").press(key::kEnter).type("3").press(key::kEnter);
  keys.press('N').press('S').press('N').press(key::kEnter);  // include, mark, comment; start
  keys.then([this] { EXPECT_EQ(ts.text(4, 75, 5), " - - "); EXPECT_EQ(ts.text(5, 75, 5), " I - "); });
  keys.press(key::kEsc);
  log_reader(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  size_t labels = 0;
  for (size_t p = ts.printer.data.find("CFM QSO with"); p != std::string::npos;
       p = ts.printer.data.find("CFM QSO with", p + 1))
    ++labels;
  EXPECT_EQ(labels, 2u);
  // Index 2 is QSO 3, the upper end of the range, which is included.
  EXPECT_EQ(ts.read_log()[2].qsl_sent, 'I');
}

TEST_F(LeggiTest, CorrectionLeftAtItsFirstQuestionShowsThePage) {
  write_numbered_log(2);
  keys.press('c').then([this] { EXPECT_EQ(ts.text(13, 25, 26), "Correggere il QSO numero ?"); });
  keys.press(key::kEsc).then([this] {
    EXPECT_EQ(first_row(), 1);
    // Two QSOs fill rows 4 and 5; the rows from 6 on have to be plain table rows again, with
    // nothing left of the correction's question.
    for (int r = 6; r <= 17; ++r) EXPECT_EQ(ts.row(r), kEmptyRow) << "row " << r;
  });
  keys.press(key::kEsc);
  log_reader(st);
}

}  // namespace

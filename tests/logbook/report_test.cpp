/*
 * Runs the report questions, the output choice, the printer helpers and the QSL labels against a
 * headless station, and compares screen text, beeps, printed bytes and files. Keys are queued
 * before the call under test, which uses them up; a check queued between them looks at the screen
 * while a dialog is still open. The base fixture opens the window that the questions draw in, and
 * the two derived ones add a small log with a matching QSO count. Functions that can be left with
 * ESC report it in their result or through a flag, and the label printing also marks the log and
 * its status file.
 */
#include "logbook/core/report.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/cp437.h"
#include "common/log_file.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

const std::string kNoBand = "\xC4\xC4\xC4";  // "───" in CP437

// The record as it stands in a log file, so an expected file can be built by joining records. The
// size is passed along because the bytes may contain zeros.
std::string bytes_of(const QsoRecord& q) {
  auto b = q.to_bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

class ReportTest : public ::testing::Test {
 protected:
  // The window covers rows 10 to 16 and columns 22 to 59; nearly all screen positions checked
  // below lie on its frame or inside it.
  void SetUp() override { open_window(st, 10, 22, 16, 59); }

  HeadlessConsole& keys() { return ts.console; }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(ts.dir())) out.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted to be comparable with a
    // literal list.
    std::sort(out.begin(), out.end());
    return out;
  }

  TestStation ts;
  AppState& st = ts.st;
};

// --- Band and mode questions ------------------------------------------------

TEST_F(ReportTest, AskBandAcceptsTheBandsOfTheSearchesOnly) {
  struct Case {
    const char* what;
    std::string before;
    std::function<void(HeadlessConsole&)> script;
    std::string after;
    bool changed, escaped;
    int beeps;
  };
  // After the script, each row gives the band left behind, the expected return value, the escape
  // flag and the beeps. In the fourth row "99" is refused with one beep, then "10k" is accepted as
  // "10K". Retyping the same band counts as no change, and so does ESC, which drops the text typed
  // so far.
  const Case cases[] = {
      {"78K, refused by QSO entry", kNoBand, [](auto& k) { k.type("78K").press(key::kEnter); }, "78K", true, false, 0},
      {"empty means no band", "144", [](auto& k) { k.press(key::kEnter); }, kNoBand, true, false, 0},
      {"same band", "144", [](auto& k) { k.type("144").press(key::kEnter); }, "144", false, false, 0},
      {"unknown band, then lower case", "7",
       [](auto& k) { k.type("99").press(key::kEnter).type("10k").press(key::kEnter); }, "10K", true, false, 1},
      {"78K is not 78", "7", [](auto& k) { k.type("78").press(key::kEnter).type("1.6").press(key::kEnter); }, "1.6",
       true, false, 1},
      {"Left keeps the text", "7", [](auto& k) { k.type("1K").press(key::kLeft).type("3").press(key::kEnter); },
       "1K3", true, false, 0},
      {"keys outside . to K are ignored", "7", [](auto& k) { k.type("Z14").press(key::kEnter); }, "14", true, false,
       0},
      {"ESC", "144", [](auto& k) { k.type("21").press(key::kEsc); }, "144", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a station of its own, so beeps and leftover keys do not carry over from one
    // row to the next.
    TestStation t;
    t.st.current_band = c.before;
    open_window(t.st, 10, 22, 16, 59);
    c.script(t.console);
    // Starts as the opposite of what is expected, so the check below also proves that ask_band()
    // sets the flag.
    bool escaped = !c.escaped;
    EXPECT_EQ(ask_band(t.st, &escaped), c.changed);
    EXPECT_EQ(escaped, c.escaped);
    EXPECT_EQ(t.st.current_band, c.after);
    EXPECT_EQ(t.console.sounds, c.beeps);
    EXPECT_EQ(t.text(12, 33, 11), "Frequenza ?");
    // The fixed text takes 24 columns, 19 before the band and 5 after it; with "144" that makes
    // 27. The band is CP437 with one byte per column, so its size is its width. The line still
    // shows the old band after a new one was chosen.
    EXPECT_EQ(t.text(14, 28, 24 + static_cast<int>(c.before.size())),
              "(frequenza attuale " + cp437::to_utf8(c.before) + " MHz)");
  }
}

TEST_F(ReportTest, AskModeGivesMistoForM) {
  bool escaped = true;
  keys().type("m").press(key::kEnter);
  EXPECT_EQ(ask_mode(st, &escaped), "MISTO");
  EXPECT_FALSE(escaped);
  EXPECT_EQ(ts.text(12, 36, 6), "Modo ?");
  EXPECT_EQ(ts.text(14, 31, 20), "(digita M per MISTO)");

  // Digits are typed (FT8, JT6 ...); a text that is no mode code is refused.
  keys().type("XX").press(key::kEnter).type("1CW").press(key::kEnter).type("CW").press(key::kEnter);
  EXPECT_EQ(ask_mode(st, &escaped), "CW");
  EXPECT_EQ(ts.console.sounds, 2);
  keys().type("FT8").press(key::kEnter);
  EXPECT_EQ(ask_mode(st, &escaped), "FT8");

  keys().press(key::kEsc);
  // The empty mode alone marks nothing as chosen; the flag tells the caller that the operator
  // left.
  EXPECT_EQ(ask_mode(st, &escaped), "");
  EXPECT_TRUE(escaped);
}

// --- Output choice -------------------------------------------------------

class ReportOutputTest : public ReportTest {
 protected:
  void SetUp() override {
    // The base class opens the window first; gtest calls only the most derived SetUp().
    ReportTest::SetUp();
    qsos = {
        make_qso("01.02.24", "1200", "14", "SSB", "IK1AAA"),
        make_qso("02.02.24", "0930", "7", "CW", "DL1BBB", "599", "579", "JO40AB", "IOTA EU-001", 'S', '-'),
        make_qso("05.03.24", "2359", "1K3", "RTY", "IK2XYZ/P", "599001", "------", "JN45  ", "------------", '-',
                 'R'),
    };
    ts.write_log(qsos);
    // The count is set by hand and must agree with the three records just written.
    st.qso_count = 3;
  }
  std::vector<QsoRecord> qsos;
  // Entries 1..4 of the list: QSOs 3 and 1; 0 and -1 are skipped, and so are
  // the entries outside the range.
  Selection sel{{2, 3, 0, 1, -1, 2}, 1, 4};
};

TEST_F(ReportOutputTest, PaperAndEscape) {
  keys().type("X").press(key::kF1).type("c");
  // False means that paper was chosen and the caller has to print. True means there is nothing
  // left for it to do, either because the operator left or because a file was written. Here "X"
  // and F1 are passed over before "c" is taken.
  EXPECT_FALSE(choose_output(st, sel));
  EXPECT_EQ(ts.text(12, 28, 25), std::string(25, ' '));  // cleared for the caller

  keys().press(key::kEsc);
  EXPECT_TRUE(choose_output(st, sel));
  keys().type("F").press(key::kEsc);
  EXPECT_TRUE(choose_output(st, sel));
  keys().type("FA").press(key::kEsc);
  EXPECT_TRUE(choose_output(st, sel));
  EXPECT_EQ(ts.printer.attempts, 0);
  EXPECT_EQ(files(), std::vector<std::string>{"PROVA.log"});
}

TEST_F(ReportOutputTest, AsciiFileRefusesAnExistingNameAndWritesTheSelection) {
  // The typed "vecchio" is compared in upper case and so meets this file. The message shows .TXT
  // although the name on disk ends in .txt.
  ts.write_file("VECCHIO.txt", "DATI");
  keys().type("FA");
  keys().then([&] {
    EXPECT_EQ(ts.text(10, 33, 16), " Scrittura file ");
    EXPECT_EQ(ts.text(14, 29, 25), "(senza l'estensione .TXT)");
  });
  keys().type("vecchio").press(key::kEnter);
  keys().then([&] {
    EXPECT_EQ(ts.text(12, 26, 31), "Il file VECCHIO.TXT già esiste!");
    EXPECT_EQ(ts.text(14, 26, 21), "Scegli un altro nome.");
  });
  keys().type("N").press(key::kEsc);  // only ESC dismisses the message
  keys().type("LPT1").press(key::kEnter).press(key::kEnter);  // reserved name, then empty
  keys().type("NUOVO").press(key::kEnter);
  EXPECT_TRUE(choose_output(st, sel));
  EXPECT_EQ(ts.console.sounds, 3);
  EXPECT_EQ(ts.text(13, 33, 16), "Attendere prego.");
  // The refused file must keep its content.
  EXPECT_EQ(ts.read_file("VECCHIO.txt"), "DATI");

  // Codes are spelled out for the reader: 1K3 is printed as 1296 and RTY as RTTY. The pieces add
  // up to 80 columns, and the line end makes 82 bytes.
  const std::string line3 = std::string("3    ") + " 05.03.24" + " 2359" + " 1296 " + " RTTY  " + " IK2XYZ/P  " +
                            " 599001" + " ------" + " JN45  " + " ------------" + " -R" + "\r\n";
  const std::string line1 = std::string("1    ") + " 01.02.24" + " 1200" + " 14   " + " SSB   " + " IK1AAA    " +
                            " 59    " + " 59    " + " ------" + " ------------" + " --" + "\r\n";
  ASSERT_EQ(line3.size(), 82u);
  // The lines follow the order of the selection, QSO 3 before QSO 1, and not that of the log.
  EXPECT_EQ(ts.read_file("NUOVO.txt"), line3 + line1);
  EXPECT_EQ(files(), (std::vector<std::string>{"NUOVO.txt", "PROVA.log", "VECCHIO.txt"}));  // no temp file left
}

TEST_F(ReportOutputTest, AnEmptyNameBeepsAndOffersAnEmptyField) {
  // The text kept by Left and then erased does not come back after the beep.
  keys().type("FA").type("AB").press(key::kLeft).press(key::kBackspace).press(key::kBackspace);
  keys().press(key::kEnter).then([&] {
    // This check runs after Enter, with the name question open again: the beep has sounded and
    // only the cursor is left in the field.
    EXPECT_EQ(ts.console.sounds, 1);
    EXPECT_EQ(ts.text(12, 46, 3), "■  ");
  });
  keys().press(key::kEsc);
  EXPECT_TRUE(choose_output(st, sel));
  EXPECT_EQ(files(), std::vector<std::string>{"PROVA.log"});
}

TEST_F(ReportOutputTest, LogFormatCopyReplacesOnlyAnEmptyFile) {
  ts.write_file("COPIA.log", "");         // empty: not refused
  ts.write_file("COPIA.dx", "superato");  // stale status of an older log of that name
  keys().type("FF").type("COPIA").press(key::kEnter);
  EXPECT_TRUE(choose_output(st, sel));
  EXPECT_EQ(ts.console.sounds, 0);
  // The copy holds whole records, byte for byte, in the order of the selection: QSO 3, then QSO 1.
  EXPECT_EQ(ts.read_file("COPIA.log"), bytes_of(qsos[2]) + bytes_of(qsos[0]));
  // The old status file described other QSOs, so it must go when a new log takes its name.
  EXPECT_FALSE(ts.exists("COPIA.dx"));

  // The current log itself is never overwritten.
  const std::string log = ts.read_file("PROVA.log");
  // PROVA.log has content, so the name is refused. The first ESC closes the message, the second
  // leaves the name question.
  keys().type("FF").type("PROVA").press(key::kEnter).press(key::kEsc).press(key::kEsc);
  EXPECT_TRUE(choose_output(st, sel));
  EXPECT_EQ(ts.read_file("PROVA.log"), log);
}

TEST_F(ReportOutputTest, AFailedWriteIsReported) {
  // The name question lets this name through, so the failure comes only when the file is to be put
  // in place. The directory must survive, and no half-written file may stay behind.
  fs::create_directory(ts.dir() / "CARTELLA.txt");  // cannot be replaced by a file
  keys().type("FA").type("CARTELLA").press(key::kEnter);
  keys().then([&] {
    EXPECT_EQ(ts.text(12, 26, 31), "Errore nella scrittura del file");
    EXPECT_EQ(ts.text(14, 26, 13), "CARTELLA.TXT.");
    EXPECT_EQ(ts.text(15, 26, 22), "Nome di un direttorio.");
  });
  keys().press(key::kEsc);
  // A failed write also counts as dealt with, so the caller does not go on to print.
  EXPECT_TRUE(choose_output(st, sel));
  EXPECT_TRUE(fs::is_directory(ts.dir() / "CARTELLA.txt"));
  EXPECT_EQ(files(), (std::vector<std::string>{"CARTELLA.txt", "PROVA.log"}));
}

// --- Printer preparation and lines -------------------------------------------

TEST_F(ReportTest, PreparePrinterAndNewSheet) {
  bool continuous = false;
  keys().type("S");
  keys().then([&] { EXPECT_EQ(ts.text(12, 31, 21), "Prepara la stampante."); });
  keys().press(key::kEnter);
  // False means go on. The answer "S" is handed back through the flag as continuous paper.
  EXPECT_FALSE(prepare_printer(st, &continuous));
  EXPECT_TRUE(continuous);
  EXPECT_EQ(ts.text(13, 33, 16), "Attendere prego.");
  EXPECT_EQ(ts.text(16, 33, 16), "════════════════");
  EXPECT_EQ(ts.text(1, 66, 10), "══════════");
  // The request has been wiped, so only the waiting text is left in the window for the caller.
  EXPECT_EQ(ts.text(12, 31, 21), std::string(21, ' '));

  // "N" is stored at once, so the flag is already false when ESC leaves at the second step.
  keys().type("N").press(key::kEsc);
  EXPECT_TRUE(prepare_printer(st, &continuous));
  EXPECT_FALSE(continuous);
  keys().press(key::kEsc);
  EXPECT_TRUE(prepare_printer(st, &continuous));

  new_sheet(st, true);  // continuous paper: no question, no key
  EXPECT_EQ(ts.console.sounds, 0);
  keys().then([&] { EXPECT_EQ(ts.text(12, 28, 26), "Inserisci un nuovo foglio."); });
  // ESC is refused with the one beep counted below; a print in progress cannot be left from this
  // question.
  keys().press(key::kEsc).press(key::kEnter);  // Enter only
  new_sheet(st, false);
  EXPECT_EQ(ts.console.sounds, 1);
  EXPECT_EQ(ts.text(13, 33, 16), "Attendere prego.");
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

TEST_F(ReportTest, PrintLinesAreCp437WithCrLf) {
  {
    // The block makes run go out of scope before the counts are checked: the explicit end() and
    // the destructor together must end the job once, not twice.
    PrintRun run(st);
    EXPECT_TRUE(print_line(st, "Città è ─"));
    EXPECT_TRUE(print_line_cp437(st, std::string(kDoubleWidthOn) + "X" + std::string(kDoubleWidthOff)));
    EXPECT_TRUE(form_feed(st));
    EXPECT_EQ(ts.printer.jobs_ended, 0);
    run.end();
  }
  // The length is given because the sequence that turns double width off ends in a zero byte,
  // which would cut a plain literal short. Three lines of text and control codes come to 21 bytes
  // with the form feed.
  EXPECT_EQ(ts.printer.data, std::string("Citt\x85 \x8a \xC4\r\n\x1bW\x01X\x1bW\x00\r\n\f", 21));
  EXPECT_EQ(ts.printer.jobs_begun, 1);
  EXPECT_EQ(ts.printer.jobs_ended, 1);
}

// --- QSL labels --------------------------------------------------------------

class ReportLabelTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The last argument is the country number under which cell() finds the QSO in the status file.
    // The four QSOs differ in their sent and received marks, which decide who gets a label.
    qsos = {
        make_qso("01.02.24", "1200", "14", "SSB", "IK1AAA", "59", "59", "------", "------------", '-', '-', 10),
        make_qso("02.02.24", "0930", "14", "CW", "DL1BBB", "599", "579", "------", "------------", 'S', '-', 11),
        make_qso("03.02.24", "1815", "7", "SSB", "F5CCC", "57", "55", "------", "------------", '-', 'R', 12),
        make_qso("04.02.24", "0005", "21", "CW", "G4DDD", "599", "599", "------", "------------", 'I', 'R', 13),
    };
    ts.write_log(qsos);
    st.qso_count = 4;
    // The status file is made after the log has been written, because marking a QSL changes both
    // and the tests read its cells.
    ASSERT_TRUE(create_dx_file(ts.dir(), "PROVA").ok);
  }
  // Answers to the three questions and Enter at "Prepara la stampante.".
  void answer(char include, char mark, const char* comment = nullptr) {
    keys().type(std::string(1, include)).type(std::string(1, mark));
    if (comment)
      keys().type("S").type(comment).press(key::kEnter);
    else
      keys().type("N");
    keys().press(key::kEnter);
  }
  static std::string label(const std::string& call, const std::string& qso_line, const char* thanks,
                           const std::string& comment = "") {
    // Nine lines in all, the last one empty when there is no comment. The code that ends double
    // width is built with an explicit length of 3, since its last byte is zero.
    return std::string("\r\n") + "CFM QSO with \x1bW\x01" + call + std::string("\x1bW\x00", 3) + "\r\n" + "\r\n" +
           "DD-MM-YY  UTC   MHz   RST    2WAY\r\n" + qso_line + "\r\n" + "\r\n" + thanks +
           " QSL  73 de I0ABC MARIO\r\n" + "W.W. LOCATOR JN61FV\r\n" + comment + "\r\n";
  }
  std::string label1() { return label("IK1AAA", "01.02.24  1200  14    59     SSB   ", "PSE"); }
  std::string label2() { return label("DL1BBB", "02.02.24  0930  14    599    CW    ", "PSE"); }
  std::string label3() { return label("F5CCC", "03.02.24  1815  7     57     SSB   ", "TNX"); }
  char cell(int country, int slot) { return ts.read_file("PROVA.dx").at(dx_cell_offset(country, slot)); }

  std::vector<QsoRecord> qsos;
  // QSO 4 is already sent and received, so it is read but gets no label under either answer.
  Selection all{{1, 2, 3, 4}};
};

TEST_F(ReportLabelTest, IncludeChoosesTheQsosAndTheLabelIsNineLines) {
  answer('N', 'N', "grazie del qso");
  // The result counts marked QSOs, not labels, so it is 0 here although two are printed. The typed
  // comment comes out in upper case.
  EXPECT_EQ(print_qsl_labels(st, all), 0);
  // Not yet sent: QSOs 1 and 3, the latter already confirmed ("TNX").
  EXPECT_EQ(ts.printer.data, label("IK1AAA", "01.02.24  1200  14    59     SSB   ", "PSE", "GRAZIE DEL QSO") +
                                 label("F5CCC", "03.02.24  1815  7     57     SSB   ", "TNX", "GRAZIE DEL QSO"));
  EXPECT_EQ(ts.printer.jobs_begun, 1);
  EXPECT_EQ(ts.printer.jobs_ended, 1);

  // Include: every QSO whose QSL has not been received, 1 and 2.
  ts.printer.data.clear();
  answer('S', 'N');
  EXPECT_EQ(print_qsl_labels(st, all), 0);
  EXPECT_EQ(ts.printer.data, label1() + label2());
  EXPECT_EQ(ts.read_log(), qsos);  // nothing marked
}

TEST_F(ReportLabelTest, MarkingCountsOnlyQsosWithBothFieldsEmpty) {
  const char cell1 = cell(10, qsos[0].slot_no);
  ASSERT_EQ(cell1, '-');
  answer('S', 'S');
  // Both QSOs get a label and a mark, but QSO 2 had been sent before and is left out of the count.
  EXPECT_EQ(print_qsl_labels(st, all), 1);  // QSO 1 counted; QSO 2 was "S"
  std::vector<QsoRecord> want = qsos;
  want[0].qsl_sent = 'I';
  want[1].qsl_sent = 'I';
  // The whole file is compared, so a change to any other byte of the log would show up as well.
  EXPECT_EQ(ts.read_file("PROVA.log"), bytes_of(want[0]) + bytes_of(want[1]) + bytes_of(want[2]) + bytes_of(want[3]));
  EXPECT_EQ(cell(10, qsos[0].slot_no), 'I');
  EXPECT_EQ(cell(11, qsos[1].slot_no), 'I');
  EXPECT_EQ(cell(12, qsos[2].slot_no), 'R');
  EXPECT_EQ(st.current_qso, want[3]);  // the last QSO read

  // Without include, QSO 3 ("-" sent, "R" received) is marked but not counted.
  ts.printer.data.clear();
  // QSO 1 now counts as sent, so of those without a sent mark only QSO 3 is left.
  answer('N', 'S');
  EXPECT_EQ(print_qsl_labels(st, all), 0);
  EXPECT_EQ(ts.printer.data, label3());
  EXPECT_EQ(ts.read_log()[2].qsl_sent, 'I');
}

TEST_F(ReportLabelTest, APrinterThatFailsTwiceThenWorksPrintsEveryLineOnce) {
  // The first line fails twice, and each failure asks for Enter before the same line is tried
  // again. That gives nine lines and two repeats, eleven attempts, with no line printed double.
  ts.printer.fail_next = 2;
  answer('N', 'S');
  keys().press(key::kEnter).press(key::kEnter);  // "Preparala e premi INVIO."
  EXPECT_EQ(print_qsl_labels(st, Selection{{1}}), 1);
  EXPECT_EQ(ts.printer.data, label1());
  EXPECT_EQ(ts.printer.attempts, 9 + 2);
  EXPECT_FALSE(st.device_aborted);
  EXPECT_EQ(ts.console.keys_left(), 0u);
  EXPECT_EQ(ts.read_log()[0].qsl_sent, 'I');
}

// Fails every write from the n-th on.
class BreaksAt : public MemoryPrinter {
 public:
  explicit BreaksAt(int n) : n_(n) {}
  PrinterError write(std::string_view bytes) override {
    // attempts holds the tries already made, so the current one is attempts + 1. The failing
    // branch has to count itself, because it does not reach the base class.
    if (attempts + 1 >= n_) {
      ++attempts;
      return PrinterError::kTimeout;
    }
    return MemoryPrinter::write(bytes);
  }

 private:
  int n_;
};

TEST_F(ReportLabelTest, EscInTheDialogStopsTheLabels) {
  // The third line of the second label fails: that label is abandoned and
  // not marked, the first one is.
  BreaksAt printer(9 + 3);
  st.io.printer = &printer;
  answer('N', 'S');
  keys().press(key::kEsc);
  EXPECT_EQ(print_qsl_labels(st, all), 1);
  EXPECT_TRUE(st.device_aborted);
  // The cut falls two bytes before the heading, which also drops the line end of the blank third
  // line, the one that failed.
  EXPECT_EQ(printer.data, label1() + label3().substr(0, label3().find("DD-MM-YY") - 2));
  EXPECT_EQ(printer.attempts, 12);
  EXPECT_EQ(ts.read_log()[0].qsl_sent, 'I');
  EXPECT_EQ(ts.read_log()[2].qsl_sent, '-');
  // The print job is closed even when the operator gives up halfway.
  EXPECT_EQ(printer.jobs_ended, 1);

  // A printer that is off from the start: nothing printed, nothing marked.
  BreaksAt off(1);
  st.io.printer = &off;
  answer('S', 'S');
  keys().press(key::kEsc);
  EXPECT_EQ(print_qsl_labels(st, all), 0);
  // device_aborted is still true from the run above, and this one attempt shows that a new run
  // tries the printer regardless.
  EXPECT_EQ(off.attempts, 1);
  EXPECT_EQ(ts.read_log()[1].qsl_sent, 'S');
}

TEST_F(ReportLabelTest, EscAtAQuestionPrintsNothing) {
  // ESC is pressed one step later in each script: at include, at mark, at the comment question,
  // inside the comment and at the printer request.
  const std::function<void(HeadlessConsole&)> scripts[] = {
      [](auto& k) { k.press(key::kEsc); },
      [](auto& k) { k.type("S").press(key::kEsc); },
      [](auto& k) { k.type("SS").press(key::kEsc); },
      [](auto& k) { k.type("SSS").type("ABC").press(key::kEsc); },
      [](auto& k) { k.type("SSN").press(key::kEsc); },
  };
  for (const auto& script : scripts) {
    script(keys());
    EXPECT_EQ(print_qsl_labels(st, all), 0);
  }
  EXPECT_EQ(ts.printer.attempts, 0);
  // The job is opened only after the last answer, so leaving at any of the questions sends nothing
  // to the printer.
  EXPECT_EQ(ts.printer.jobs_begun, 0);
  EXPECT_EQ(ts.read_log(), qsos);
}

}  // namespace

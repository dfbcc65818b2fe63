/*
 * Tests deleting, copying and sorting QSOs in log files, both through the screens and directly on
 * a directory. The screen tests first queue keys and checks on the console, then call delete_qsos,
 * copy_qsos or sort_log, which works through that queue; a check queued with then sees the screen
 * as it stands at that point. No keys left at the end shows that the dialogue asked for neither
 * less nor something else. The disk tests run one table of three rewrites under replaced file
 * systems that fail or kill the process, and then compare the files with the contents before and
 * after the change.
 */
#include "logbook/utility/maintenance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/rivanto.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

// The number stays readable in the call, so call_of(6) is "IK6AB" and a QSO can still be
// recognised after a deletion has moved it to position 5.
std::string call_of(int n) { return "IK" + std::to_string(n) + "AB"; }

// With the default date and time the records differ only by their call, so a sort has no reason to
// move them; tests that need an order pass their own dates.
QsoRecord numbered(int n, const std::string& date = "22.12.26", const std::string& time = "1030") {
  return make_qso(date, time, "14", "SSB", call_of(n), "59", "57", "JN45AA", "NOTA", '-', '-', 1);
}

std::vector<QsoRecord> numbered_log(int count) {
  std::vector<QsoRecord> log;
  for (int n = 1; n <= count; ++n) log.push_back(numbered(n));
  return log;
}

// Gives the exact contents expected in a log file. Comparing bytes instead of parsed records also
// catches a half-written record at the end.
std::string bytes_of(const std::vector<QsoRecord>& qsos) {
  std::string s;
  for (const auto& q : qsos) {
    auto b = q.to_bytes();
    s.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return s;
}

// The calls of a log, in order.
std::vector<std::string> calls(const std::vector<QsoRecord>& log) {
  std::vector<std::string> out;
  for (const auto& q : log) out.push_back(fixed::text(q.callsign));
  return out;
}

std::vector<std::string> calls_of(std::initializer_list<int> numbers) {
  std::vector<std::string> out;
  for (int n : numbers) out.push_back(call_of(n));
  return out;
}

std::vector<std::string> dir_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The directory iterator gives names in no fixed order, so they are sorted before a test
  // compares them with a list.
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets its own station with its own files, screen and key queue.
class MaintenanceTest : public ::testing::Test {
 protected:
  // The window's ESC label: covered while a key question waits, shown for ESC.
  void expect_label_covered() { EXPECT_EQ(ts.text(23, 33, 16), "════════════════"); }
  void expect_label_shown() {
    // The label begins with a blank at column 33, so the colour is checked one column further, on
    // the E of ESC.
    EXPECT_EQ(ts.text(23, 33, 16), " ESC per uscire ");
    EXPECT_EQ(ts.screen().attr(23, 34), st.palette.key_label());
  }
  // The blinking block marks where an answer is awaited; both the character and its colour must be
  // right.
  void expect_mark(int row, int col) {
    EXPECT_EQ(ts.text(row, col, 1), "■");
    EXPECT_EQ(ts.screen().attr(row, col), st.palette.attr(kBlinkBlack, kWhite));
  }

  TestStation ts;
  // These two are references into ts, so ts must stay declared before them: members are
  // initialised in the order of declaration.
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
};

// --- Delete ---------------------------------------------------------------------

TEST_F(MaintenanceTest, DeletingOneQsoRenumbersTheRestAndDropsTheDx) {
  ts.write_log(numbered_log(10));
  // Nothing is checked here yet. The block runs from inside delete_qsos below, when the first
  // question waits for input.
  keys.then([&] {
    EXPECT_EQ(ts.text(1, 33, 16), " File PROVA.LOG ");
    EXPECT_EQ(ts.text(25, 33, 16), "════════════════");
    EXPECT_EQ(ts.text(3, 3, 76), "Questa funzione permette di cancellare uno o piú QSO dal file .LOG in esame.");
    EXPECT_EQ(ts.text(9, 36, 10), "ATTENZIONE");
    EXPECT_EQ(ts.screen().attr(9, 36), st.palette.alert_on(kBlue));
    EXPECT_EQ(ts.text(11, 5, 62), "Tienilo presente nel caso di successive cancellazioni o copie.");
    EXPECT_EQ(ts.text(15, 33, 15), " Cancellazione ");
    EXPECT_EQ(ts.text(17, 25, 25), "Cancello dal QSO numero ?");
    EXPECT_EQ(ts.text(21, 22, 35), "(il file PROVA.LOG contiene 10 QSO)");
    EXPECT_EQ(ts.screen().attr(17, 25), st.palette.attr(kBlack, kWhite));
    EXPECT_TRUE(ts.exists("PROVA.dx"));  // open_log built it
  });
  // First and last number are both included, so 5 and 5 delete the single QSO 5.
  ts.fields({"5", "5"});
  keys.then([&] {
    // The whole width of the line is compared, so remains of the earlier question would show. The
    // text starts at column 12, and 21 blanks plus the 15 characters before the block put the mark
    // at column 48.
    EXPECT_EQ(ts.text(19, 12, 57), std::string(21, ' ') + "Sicuro (S/N) ? ■" + std::string(20, ' '));
    expect_mark(19, 48);
    expect_label_covered();
  });
  // A small letter is accepted as an answer like the capital.
  keys.type("s").then([&] {
    EXPECT_EQ(ts.text(18, 26, 27), "Altre cancellazioni (S/N) ?");
    EXPECT_EQ(ts.text(20, 18, 46), "(la numerazione dei QSO non è ancora cambiata)");
    expect_mark(18, 54);
    EXPECT_EQ(ts.read_log().size(), 10u);  // nothing changes before the compaction
  });
  keys.type("N").then([&] {
    EXPECT_EQ(ts.text(18, 28, 25), "Cancellazione effettuata.");
    EXPECT_EQ(ts.text(20, 20, 42), "(adesso la numerazione dei QSO è cambiata)");
    expect_label_shown();
  });
  keys.press(key::kEsc);
  delete_qsos(st);
  // A question that was skipped would leave its keys here, and the checks queued behind them would
  // not have run.
  EXPECT_EQ(keys.keys_left(), 0u);

  // QSO 6 now stands at position 5: the numbers of the QSOs are just their places in the file.
  EXPECT_EQ(calls(ts.read_log()), calls_of({1, 2, 3, 4, 6, 7, 8, 9, 10}));
  EXPECT_EQ(st.qso_count, 9);
  // The .dx seen at the first question must be gone, since it was built from a log that still held
  // QSO 5.
  EXPECT_EQ(dir_names(ts.dir()), std::vector<std::string>{"PROVA.log"});
  EXPECT_EQ(ts.beeps(), 1);
  ASSERT_TRUE(open_log(st));  // the .dx comes back
  EXPECT_EQ(ts.dx_cell(1, 13), "-");
}

TEST_F(MaintenanceTest, WholeLogIsDeletedOnlyAfterProcedo) {
  ts.write_log(numbered_log(10));
  // The range covers the whole log, which leads to a separate warning and the question "Procedo"
  // instead of the usual path.
  ts.fields({"1", "10"});
  keys.then([&] {
    EXPECT_EQ(ts.text(18, 16, 49), "Il file PROVA.LOG verrà completamente cancellato!");
    EXPECT_EQ(ts.text(20, 33, 15), "Procedo (S/N) ?");
    expect_mark(20, 49);
    expect_label_covered();
  });
  keys.type("N").then([&] {  // back to the first question
    EXPECT_EQ(ts.text(17, 25, 25), "Cancello dal QSO numero ?");
    expect_label_shown();
    EXPECT_EQ(ts.read_log().size(), 10u);
  });
  // The refusal dropped the range, so it is typed again. The log is still complete at this point.
  ts.fields({"1", "10"});
  keys.type("S").then([&] {
    EXPECT_EQ(ts.text(18, 16, 51), "Il file PROVA.LOG è stato completamente cancellato.");
    EXPECT_EQ(ts.text(20, 21, 42), "Imposta un nuovo file dal menú principale.");
    expect_label_shown();
  });
  keys.press(key::kEsc);
  delete_qsos(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // Both the log and its .dx are removed; an emptied log file left behind would fail here.
  EXPECT_TRUE(dir_names(ts.dir()).empty());
  EXPECT_EQ(st.qso_count, 0);
}

TEST_F(MaintenanceTest, RangesMarkedInTurnAreRemovedInOneCompaction) {
  // Record 10 carries the deletion mark of an interrupted deletion.
  std::vector<QsoRecord> log = numbered_log(10);
  // Index 9 is QSO 10. The asterisk in the date is the mark that compaction takes as deleted, so
  // this record goes although neither range names it.
  fixed::set(log[9].qso_date, "*");
  ts.write_log(log);
  ts.fields({"3", "4"});
  keys.type("S").type("S");  // Sicuro, Altre cancellazioni
  ts.fields({"7", "8"});     // numbers of the log as it was
  // The file is still byte for byte the one written above: the ranges are only collected until the
  // answer N. If 3 and 4 had already been removed, the numbers 7 and 8 would hit the former QSOs 9
  // and 10.
  keys.type("S").then([&] { EXPECT_EQ(ts.read_log(), log); });
  keys.type("N").press(key::kEsc);
  delete_qsos(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // Ten QSOs less 3 and 4, 7 and 8, and the marked 10 leave five, in their old order.
  EXPECT_EQ(calls(ts.read_log()), calls_of({1, 2, 5, 6, 9}));
  EXPECT_EQ(st.qso_count, 5);
}

TEST_F(MaintenanceTest, BadNumbersAreAskedAgainAndNoChangesLeaveTheFilesAlone) {
  ts.write_log(numbered_log(10));
  ASSERT_TRUE(open_log(st));
  // Opening the log has built the .dx, and its bytes are kept to show later that it was neither
  // removed nor rebuilt differently.
  const std::string dx = ts.read_file("PROVA.dx");
  // First number: 0, 11 and empty refused; second: below the first refused.
  ts.fields({"0", "11", "", "5", "4"});
  keys.then([&] {
    EXPECT_EQ(ts.beeps(), 4);
    // The refused 4 is wiped from the field, so the next digit starts a new number. The accepted
    // first number 5 is not asked again.
    EXPECT_EQ(ts.text(19, 51, 6), "■     ");
  });
  keys.type("6").press(key::kEnter).type("N");  // not sure: back to the first question
  keys.press(key::kEsc);                       // nothing marked: straight back to the menu
  delete_qsos(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.read_log(), numbered_log(10));
  EXPECT_EQ(ts.read_file("PROVA.dx"), dx);
  // Still four: the valid 6, the answer N and the final ESC add no beep.
  EXPECT_EQ(ts.beeps(), 4);
}

TEST_F(MaintenanceTest, MissingLogReturnsAfterItsMessage) {
  // One ESC closes the message and must be enough to return; no number is asked for a log that
  // does not exist.
  keys.press(key::kEsc);
  delete_qsos(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_NE(ts.row(13).find("Il file PROVA.LOG non esiste!"), std::string::npos);
}

// --- Copy -----------------------------------------------------------------------

TEST_F(MaintenanceTest, CopyStopsAtThirtyThousandQsosInTheDestination) {
  struct Case {
    int dest_count;
    bool done;
  };
  // The limit is on the sum: 29950 + 100 = 30050 is refused, while 29900 + 100 = 30000 is exactly
  // the limit and still allowed.
  for (const Case c : {Case{29950, false}, Case{29900, true}}) {
    SCOPED_TRACE(c.dest_count);
    TestStation t;
    t.write_log(numbered_log(100));
    // Call and date differ from those of the source, so the comparison below can tell the old
    // records from the copied ones on either side of position 29900.
    std::vector<QsoRecord> dest(static_cast<size_t>(c.dest_count), numbered(0, "01.01.20"));
    t.write_log(dest, "DEST");
    // A .dx of the right size for the destination. It must go when QSOs are added, because it no
    // longer matches the log, and stay when the copy is refused.
    t.write_file("DEST.dx", std::string(kDxFileSize, 'R'));
    t.fields({"1", "100", "DEST"});
    if (c.done) {
      t.console.then([&] {
        EXPECT_EQ(t.text(19, 33, 15), "Procedo (S/N) ?");
        EXPECT_EQ(t.text(23, 33, 16), "════════════════");
      });
      t.console.type("S").then([&] { EXPECT_EQ(t.text(19, 33, 18), "Copia effettuata. "); });
    } else {
      t.console.then([&] {
        EXPECT_EQ(t.text(18, 15, 51), "La somma dei QSO da copiare con quelli presenti nel");
        EXPECT_EQ(t.text(19, 15, 51), "file di destinazione supera il limite di 30000 QSO.");
        EXPECT_EQ(t.text(20, 15, 45), "La copia richiesta non può essere effettuata.");
      });
    }
    t.console.press(key::kEsc);
    copy_qsos(t.st);
    EXPECT_EQ(t.console.keys_left(), 0u);
    const std::vector<QsoRecord> after = t.read_log("DEST");
    if (c.done) {
      ASSERT_EQ(after.size(), 30000u);
      EXPECT_EQ(std::vector<QsoRecord>(after.begin(), after.begin() + 29900), dest);
      EXPECT_EQ(std::vector<QsoRecord>(after.begin() + 29900, after.end()), numbered_log(100));
      EXPECT_FALSE(t.exists("DEST.dx"));
    } else {
      EXPECT_EQ(after, dest);
      EXPECT_TRUE(t.exists("DEST.dx"));
    }
    // The source is only read, whether the copy is done or refused.
    EXPECT_EQ(t.read_log(), numbered_log(100));
  }
}

TEST_F(MaintenanceTest, CopyAsksForAnotherNameUntilOneCanTakeTheQsos) {
  ts.write_log(numbered_log(5));
  ts.write_file("OLD.log", std::string(60, 'x'));  // one QSO of the 2.9 format
  // A log of zero bytes is treated as if it did not exist, which leads to the question whether to
  // create it.
  ts.write_file("EMPTY.log", "");
  ts.fields({"2", "3"});
  keys.then([&] {
    EXPECT_EQ(ts.text(18, 18, 37), "Nome del file in cui scrivere i QSO ?");
    EXPECT_EQ(ts.text(20, 29, 25), "(senza l'estensione .LOG)");
  });
  // Empty and reserved names beep; the log itself is refused.
  ts.fields({"", "LPT1", "PROVA"});
  keys.then([&] {
    // One beep for each of the three names. The first two are simply asked again; only the third
    // gets a message that ESC must close.
    EXPECT_EQ(ts.beeps(), 3);
    EXPECT_EQ(ts.text(18, 18, 45), "Non è possibile copiare un file su se stesso!");
    EXPECT_EQ(ts.text(20, 16, 49), "Scegli un altro nome per il file di destinazione.");
  });
  // Back to the name only. The range 2 to 3 typed at the start is kept through all the refusals,
  // as the copied QSOs show at the end.
  keys.press(key::kEsc);
  // An old-format log would be spoilt by 64-byte records.
  ts.fields({"OLD"});
  keys.then([&] { EXPECT_EQ(ts.text(18, 18, 42), "Il file OLD.LOG è di una vecchia versione:"); }).press(key::kEsc);
  // A name with no log: "no" leaves no file behind, even an empty one.
  ts.fields({"EMPTY"});
  keys.then([&] {
    EXPECT_EQ(ts.text(18, 27, 29), "Il file EMPTY.LOG non esiste.");
    EXPECT_EQ(ts.text(20, 27, 22), "Lo vuoi creare (S/N) ?");
    expect_mark(20, 50);
    // The empty file is already gone while the question waits, so the answer N has nothing left to
    // clean up.
    EXPECT_FALSE(ts.exists("EMPTY.log"));
  });
  keys.type("N");
  ts.fields({"NUOVO"});
  // The first S creates the file, the second answers "Procedo", and ESC closes the final message.
  keys.type("S").type("S").press(key::kEsc);
  copy_qsos(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(calls(ts.read_log("NUOVO")), calls_of({2, 3}));
  EXPECT_EQ(ts.read_file("OLD.log"), std::string(60, 'x'));
  // EMPTY.log is absent, and the new log has no .dx of its own yet.
  EXPECT_EQ(dir_names(ts.dir()), (std::vector<std::string>{"NUOVO.log", "OLD.log", "PROVA.dx", "PROVA.log"}));
}

TEST_F(MaintenanceTest, CopyRefusesANameThatReachesTheLogItself) {
  // The log name of an old configuration in small letters: the file found
  // for it is the one the typed capitals name.
  ts.write_log(numbered_log(3));
  // The name in the state and the typed name now differ as text, though both lead to PROVA.log. A
  // plain comparison of the two names would let the copy append the log to itself.
  st.log_name = "prova";
  ASSERT_TRUE(open_log(st));
  const std::string dx = ts.read_file("PROVA.dx");
  ts.fields({"1", "3", "PROVA"});
  keys.then([&] { EXPECT_EQ(ts.text(18, 18, 45), "Non è possibile copiare un file su se stesso!"); });
  // The first ESC closes the message, the second leaves the question for the name.
  keys.press(key::kEsc).press(key::kEsc);
  copy_qsos(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.read_log(), numbered_log(3));
  EXPECT_EQ(ts.read_file("PROVA.dx"), dx);
}

TEST_F(MaintenanceTest, CopyOfferingNoChangesNothing) {
  ts.write_log(numbered_log(5));
  ts.write_log(numbered_log(2), "DEST");
  ts.fields({"1", "5", "DEST"});
  // Answers "Procedo" for an existing destination. The copy then returns without a message, so no
  // ESC is queued.
  keys.type("N");
  copy_qsos(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.read_log("DEST"), numbered_log(2));
}

// --- Sort -----------------------------------------------------------------------

TEST(MaintenanceSortKey, DigitsOfDateAndTime) {
  struct Case {
    const char* date;
    const char* time;
    int32_t key;
  };
  // The key is year * 16293600 + month * 44640 + day * 1440 + minutes of the day. As 44640 is 31 *
  // 1440, a later month is never overtaken by a day of the one before. The largest case, 31.12.99
  // at 2400, gives 1613648160 and still fits in 32 bits. Blanks beside a digit are skipped, so "6
  // " is month 6 and "9   " is nine o'clock.
  const Case cases[] = {
      {"01.01.00", "0001", 1440 + 44640 + 1},
      {"31.12.99", "2400", 99 * 16293600 + 12 * 44640 + 31 * 1440 + 24 * 60},
      {"05.06.26", "1030", 26 * 16293600 + 6 * 44640 + 5 * 1440 + 10 * 60 + 30},
      {"*       ", "1030", 630},  // a deletion mark counts as day, month and year 0
      {" 5.6 .26", "9   ", 26 * 16293600 + 6 * 44640 + 5 * 1440 + 9 * 60},
  };
  for (const Case& c : cases) EXPECT_EQ(qso_sort_key(c.date, c.time), c.key) << c.date << " " << c.time;
}

TEST_F(MaintenanceTest, SortOrdersByKeyAndReloadsTheTables) {
  ts.write_log({numbered(1, "31.12.99", "2359"), numbered(2, "01.01.00", "0001"), numbered(3, "15.06.26", "1200")});
  // One entry in each table is enough to see below that the tables in the state are filled after
  // the sort.
  write_prefix_file(ts.dir() / "prefissi.dat", {prefix_entry("I", 1)});
  write_country_file(ts.dir() / "paesi.dat", {country_entry("I", 1, "ITALIA")});
  ts.write_file("province.dat", fixed::pad("RMRoma", 32));
  ASSERT_TRUE(open_log(st));
  const std::string dx = ts.read_file("PROVA.dx");

  keys.then([&] {
    EXPECT_EQ(ts.text(15, 36, 10), " Riordino ");
    EXPECT_EQ(ts.text(3, 3, 75), "Questa funzione permette di ordinare per data e ora il file .LOG  in esame.");
    EXPECT_EQ(ts.text(7, 36, 10), "ATTENZIONE");
    EXPECT_EQ(ts.text(18, 33, 15), "Procedo (S/N) ?");
    EXPECT_EQ(ts.text(21, 22, 34), "(il file PROVA.LOG contiene 3 QSO)");
    expect_mark(18, 49);
    expect_label_covered();
  });
  keys.type("S").then([&] {
    EXPECT_EQ(ts.text(19, 31, 20), "Riordino effettuato.");
    expect_label_shown();
  });
  keys.press(key::kEsc);
  sort_log(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // Year 00 comes before 99: the key knows no century.
  EXPECT_EQ(calls(ts.read_log()), calls_of({2, 3, 1}));
  // Sorting changes the order of the QSOs but not which ones there are, so the .dx stays valid and
  // is kept unchanged.
  EXPECT_EQ(ts.read_file("PROVA.dx"), dx);
  EXPECT_EQ(find_country(st.prefixes, "I1ABC", "01.01.26", -2), 1);
  EXPECT_EQ(st.countries.name(1), "ITALIA");
  EXPECT_EQ(st.provinces.size(), 1);
  EXPECT_EQ(dir_names(ts.dir()),
            (std::vector<std::string>{"PROVA.dx", "PROVA.log", "paesi.dat", "prefissi.dat", "province.dat"}));

  // "No" leaves the log as it is.
  ts.write_log({numbered(1, "31.12.99", "2359"), numbered(2, "01.01.00", "0001")});
  // No ESC follows: a refused sort has no closing message.
  keys.type("N");
  sort_log(st);
  EXPECT_EQ(calls(ts.read_log()), calls_of({1, 2}));
}

TEST_F(MaintenanceTest, EqualKeysComeOutAsTheShellSortLeavesThem) {
  // Gap 2 moves QSO 1 past QSO 2 although both have the same minute.
  ts.write_log({numbered(1, "05.06.26", "1000"), numbered(2, "05.06.26", "1000"), numbered(3, "05.06.26", "0900"),
                numbered(4, "05.06.26", "1000")});
  // The minutes are 600, 600, 540, 600. With gap 2, QSO 3 changes places with QSO 1, giving 3, 2,
  // 1, 4; 2 and 4 are equal and stay, and gap 1 finds nothing to do. A stable sort would give 3,
  // 1, 2, 4. The returned error is empty on success.
  ASSERT_FALSE(sort_log_file(ts.dir(), "PROVA"));
  EXPECT_EQ(calls(ts.read_log()), calls_of({3, 2, 1, 4}));
}

TEST_F(MaintenanceTest, LogFoundInCapitalsKeepsItsName) {
  ts.write_file("PROVA.LOG", bytes_of({numbered(1, "02.01.26"), numbered(2, "01.01.26")}));
  ASSERT_FALSE(sort_log_file(ts.dir(), "PROVA"));
  // The rewritten file must take the name that was found. A new PROVA.log beside PROVA.LOG would
  // leave two logs for one name.
  EXPECT_EQ(dir_names(ts.dir()), std::vector<std::string>{"PROVA.LOG"});
  EXPECT_EQ(ts.read_file("PROVA.LOG"), bytes_of({numbered(2, "01.01.26"), numbered(1, "02.01.26")}));
}

// --- Disk errors and crashes ------------------------------------------------------

// The three rewrites, run on a station holding PROVA (10 QSOs, newest
// first, with its .dx) and DEST (2 QSOs).
struct Rewrite {
  const char* name;
  // Takes the station's directory and returns the error, empty if the rewrite succeeded.
  std::function<IoError(const fs::path&)> run;
  std::vector<int> expected;  // PROVA after it, by QSO number
  bool copies;                // the change is in DEST
};

std::vector<QsoRecord> newest_first() {
  std::vector<QsoRecord> log;
  // QSO 1 is dated 29.06.26 and QSO 10 is dated 20.06.26, so the sort reverses the log and moves
  // each record. With equal dates a sort that did nothing would pass.
  for (int n = 1; n <= 10; ++n) log.push_back(numbered(n, std::to_string(30 - n) + ".06.26"));
  return log;
}

// QSO numbers count from 1. This works only on a log in which QSO n still stands at place n.
std::vector<QsoRecord> pick(const std::vector<QsoRecord>& log, const std::vector<int>& numbers) {
  std::vector<QsoRecord> out;
  for (int n : numbers) out.push_back(log[static_cast<size_t>(n - 1)]);
  return out;
}

const std::vector<Rewrite>& rewrites() {
  // Both ends of a range are included: {2, 3} and {9, 9} take out three QSOs. The copy leaves
  // PROVA as it was and appends QSOs 4 to 6 to DEST.
  static const std::vector<Rewrite> all = {
      {"compact", [](const fs::path& d) { return compact_log(d, "PROVA", {{2, 3}, {9, 9}}).error; },
       {1, 4, 5, 6, 7, 8, 10}, false},
      {"sort", [](const fs::path& d) { return sort_log_file(d, "PROVA"); }, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, false},
      {"copy", [](const fs::path& d) { return copy_qso_range(d, "PROVA", 4, 6, "DEST"); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
  };
  return all;
}

// Both logs get a .dx, so the tests can see whether a rewrite removed the one it should and left
// the other.
void set_up(TestStation& t) {
  t.write_log(newest_first());
  t.write_file("PROVA.dx", std::string(kDxFileSize, '-'));
  t.write_log(numbered_log(2), "DEST");
  t.write_file("DEST.dx", std::string(kDxFileSize, '-'));
}

class FullDisk : public FileSystem {
 public:
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    // The first write succeeds but reports only half the bytes, as a disk does when it fills up.
    // The caller must notice the short count and go on, and then meets the error.
    if (calls_++ == 0) return FileSystem::pwrite(fd, buf, n / 2, offset);
    errno = ENOSPC;
    return -1;
  }
  // Counts over the life of the object, so a new FullDisk is needed for each rewrite.
  int calls_ = 0;
};

TEST(MaintenanceDiskFull, RewritesReportTheErrorAndKeepTheLogs) {
  for (const Rewrite& r : rewrites()) {
    SCOPED_TRACE(r.name);
    TestStation t;
    set_up(t);
    IoError e;
    {
      FullDisk disk;
      // The guard ends with this block, before the files are compared. The disk is declared first
      // so that it outlives the guard that points to it.
      ScopedFileSystem guard(&disk);
      e = r.run(t.dir());
    }
    // Must stop the test here, because the error is dereferenced in the next lines.
    ASSERT_TRUE(e);
    EXPECT_NE(e->find("disco pieno"), std::string::npos) << *e;
    // The message names the station's file, never the working copy.
    EXPECT_EQ(e->file, r.name == std::string("copy") ? "DEST.log" : "PROVA.log");
    EXPECT_EQ(e->find(".tmp"), std::string::npos) << *e;
    EXPECT_EQ(t.read_log(), newest_first());
    EXPECT_EQ(t.read_log("DEST"), numbered_log(2));
    // The .dx files stay too, and no temporary file is left.
    EXPECT_EQ(t.read_file("PROVA.dx"), std::string(kDxFileSize, '-'));
    EXPECT_EQ(t.read_file("DEST.dx"), std::string(kDxFileSize, '-'));
    for (const std::string& name : dir_names(t.dir())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

TEST(MaintenanceDiskFull, ReadOnlyOrFailingDiskKeepsTheLogsAndTheRetryWritesOnce) {
  for (int err : {EROFS, EIO}) {
    for (const Rewrite& r : rewrites()) {
      SCOPED_TRACE(std::string(r.name) + " " + std::to_string(err));
      TestStation t;
      set_up(t);
      DiskFault disk(err);
      // This guard stays for the whole pass, so the second attempt goes through the same object
      // once it is disarmed.
      ScopedFileSystem guard(&disk);
      const IoError e = r.run(t.dir());
      ASSERT_TRUE(e);
      EXPECT_TRUE(e->storage_fault()) << *e;
      EXPECT_EQ(t.read_log(), newest_first());
      EXPECT_EQ(t.read_log("DEST"), numbered_log(2));
      EXPECT_EQ(t.read_file("PROVA.dx"), std::string(kDxFileSize, '-'));
      for (const std::string& name : dir_names(t.dir())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
      // The fault gone, the same rewrite is done once.
      disk.armed = false;
      EXPECT_FALSE(r.run(t.dir()));
      if (r.copies) {
        // DEST must hold its two QSOs and then 4, 5 and 6 a single time. Anything the failed
        // attempt had left behind would show up as extra records.
        std::vector<QsoRecord> dest = numbered_log(2);
        for (const QsoRecord& q : pick(newest_first(), {4, 5, 6})) dest.push_back(q);
        EXPECT_EQ(t.read_log("DEST"), dest);
      } else {
        EXPECT_EQ(t.read_log(), pick(newest_first(), r.expected));
      }
    }
  }
}

TEST_F(MaintenanceTest, DiskFullDuringTheSortSaysWhyAndKeepsTheLog) {
  ts.write_log(newest_first());
  // Without a .dx, opening the log would write one and use up the failing disk's calls before the
  // sort begins.
  ts.write_file("PROVA.dx", std::string(kDxFileSize, '-'));  // nothing to build on opening
  ts.console.type("S")
      .then([&] {
        EXPECT_EQ(ts.text(15, 12, 40), "Non riesco a scrivere il file PROVA.LOG:");
        EXPECT_EQ(ts.text(16, 12, 19), "Causa: disco pieno.");
        EXPECT_EQ(ts.text(18, 12, 31), "Il file non è stato modificato.");
      })
      .press(key::kEsc);
  FullDisk disk;
  // Put in place only after the station's files are written, since those writes have to succeed.
  ScopedFileSystem guard(&disk);
  sort_log(st);
  EXPECT_EQ(ts.console.keys_left(), 0u);
  EXPECT_EQ(ts.read_log(), newest_first());
}

// Kills the process at the k-th call that changes a file: a write is cut
// in half first, other calls are not made.
class KillAtCall : public FileSystem {
 public:
  // The count starts at 0 and runs over the five kinds of call together, so k = 0 dies at the
  // first of them.
  explicit KillAtCall(int k) : k_(k) {}
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    if (hit()) {
      FileSystem::pwrite(fd, buf, n / 2, offset);
      // SIGKILL cannot be caught, so no destructor or error path gets to tidy up. The half record
      // already handed to the kernel stays in the file.
      raise(SIGKILL);
    }
    return FileSystem::pwrite(fd, buf, n, offset);
  }
  // The raise does not come back; its value only gives both branches the same type.
  int fsync(int fd) override { return hit() ? raise(SIGKILL) : FileSystem::fsync(fd); }
  int ftruncate(int fd, off_t n) override { return hit() ? raise(SIGKILL) : FileSystem::ftruncate(fd, n); }
  int rename(const char* a, const char* b) override { return hit() ? raise(SIGKILL) : FileSystem::rename(a, b); }
  int unlink(const char* p) override { return hit() ? raise(SIGKILL) : FileSystem::unlink(p); }

 private:
  // Counts each call it is asked about, so it must be called exactly once in each override.
  bool hit() { return calls_++ == k_; }
  int k_;
  int calls_ = 0;
};

TEST(MaintenanceCrash, KilledAtAnyPointLeavesTheOldOrTheNewLog) {
  for (const Rewrite& r : rewrites()) {
    SCOPED_TRACE(r.name);
    const std::vector<QsoRecord> old_log = newest_first();
    const std::vector<QsoRecord> new_log = r.copies ? old_log : pick(old_log, r.expected);
    std::vector<QsoRecord> new_dest = numbered_log(2);
    if (r.copies)
      for (int n : {4, 5, 6}) new_dest.push_back(old_log[static_cast<size_t>(n - 1)]);
    bool finished = false;
    int killed = 0;
    // Each pass starts from fresh files and kills one call later than the last. The first k beyond
    // the number of calls lets the rewrite finish, which ends the loop; 50 only keeps it from
    // running on forever.
    for (int k = 0; !finished && k < 50; ++k) {
      SCOPED_TRACE(k);
      TestStation t;
      set_up(t);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Installed in the child only, so the parent reads the files with the real calls.
        KillAtCall killer(k);
        ScopedFileSystem guard(&killer);
        // Leaves at once, without destructors or exit handlers: the child's copies of the station
        // and the test framework must not clean up what the parent still uses.
        _exit(r.run(t.dir()) ? 1 : 0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      finished = WIFEXITED(status);
      if (finished) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
      } else {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ++killed;
      }
      const std::string log = t.read_file("PROVA.log"), dest = t.read_file("DEST.log");
      if (finished) {
        EXPECT_EQ(log, bytes_of(new_log));
        EXPECT_EQ(dest, bytes_of(new_dest));
      } else {
        // Only two contents are allowed, the complete old log or the complete new one. A cut or
        // mixed file fails here.
        EXPECT_TRUE(log == bytes_of(old_log) || log == bytes_of(new_log)) << log.size() << " bytes";
        EXPECT_TRUE(dest == bytes_of(numbered_log(2)) || dest == bytes_of(new_dest)) << dest.size() << " bytes";
      }
      // A .dx never outlives a change of its log's QSOs; the sort keeps it.
      const std::string name = r.name;
      // This fixes the order of steps: the .dx must be gone before the new log takes the place of
      // the old. Otherwise a kill between the two would leave a .dx that still counts deleted
      // QSOs.
      if (name == "compact" && log != bytes_of(old_log)) {
        EXPECT_FALSE(t.exists("PROVA.dx"));
      }
      if (name == "sort") {
        EXPECT_TRUE(t.exists("PROVA.dx"));
      }
      if (r.copies && dest != bytes_of(numbered_log(2))) {
        EXPECT_FALSE(t.exists("DEST.dx"));
      }
    }
    // Fails if 50 passes were not enough to get past the last call, as the completed rewrite would
    // then never have been checked.
    EXPECT_TRUE(finished);
    EXPECT_GE(killed, 4);  // the points of the write, the flush and the renames
  }
}

}  // namespace

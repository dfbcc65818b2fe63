/*
 * Drives the main menu, the exit dialogs, the backup and the smaller windows of the logbook on a
 * simulated station. A test first queues its keys on the headless console, mixed with checks that
 * run when the queue reaches them, and then calls the code that reads the queue. Plain statements
 * between the queueing lines run at once, before the first key is read. After the call the test
 * looks at the program state, the files in the station's directory and the farewell lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "common/config_record.h"
#include "common/cp437.h"
#include "common/fixed_text.h"
#include "logbook/core/config.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

// Text mode attribute bytes: the high digit is the background, the low digit the foreground. 0x70
// is black (0) on light grey (7), 0x7F bright white (15) on the same background.
constexpr uint8_t kBlackOnWhite = 0x70;
constexpr uint8_t kColourKeyLabel = 0x7F;

// Gives each test a fresh station. The helpers fill the key queue or look at the result; run_menu
// is the one that consumes the queue.
class ShellTest : public ::testing::Test {
 protected:
  HeadlessConsole& keys() { return ts.console; }
  // The keys that end the program from the main menu: ESC, sure, no backup.
  void leave() { keys().press(key::kEsc).type("SN"); }
  // Returns the check instead of making it, so it can be queued between keys. The text is captured
  // by value because the closure runs after the caller's string is gone. The width is counted in
  // CP437 bytes, one per screen cell: "■" is three bytes in UTF-8 but one cell here.
  std::function<void()> expect_text(int r, int col, const std::string& text) {
    return [this, r, col, text] {
      EXPECT_EQ(ts.text(r, col, static_cast<int>(cp437::from_utf8(text).size())), text) << "row " << r;
    };
  }
  // Returns when the menu ends, so the queue must hold the keys that leave it. A key left over
  // means a dialog closed earlier or asked less than the test expected, and fails the test.
  void run_menu() {
    draw_main_screen(st);
    main_menu(st);
    EXPECT_EQ(keys().keys_left(), 0u);
  }
  // The farewell is the last line but one, since an empty line follows it. A list that is not
  // empty must therefore hold at least two lines.
  std::string farewell() const { return st.final_lines.empty() ? "" : st.final_lines[st.final_lines.size() - 2]; }

  TestStation ts;
  // Refers into ts and so must stay declared after it: members are initialised in the order of
  // their declaration.
  AppState& st = ts.st;
};

// --- Main screen and menu ---------------------------------------------------------

TEST_F(ShellTest, MainScreenAndMenuBar) {
  draw_main_screen(st);
  draw_main_menu_bar(st);
  // Built by appending because "═" takes several bytes in UTF-8 and cannot be the fill character
  // of a std::string. The top row adds up to 5 + 12 + 48 + 10 + 5 = 80 cells.
  std::string eq48, eq78;
  for (int k = 0; k < 48; ++k) eq48 += "═";
  for (int k = 0; k < 78; ++k) eq78 += "═";
  EXPECT_EQ(ts.row(1), "╔════" + std::string(12, ' ') + eq48 + std::string(10, ' ') + "════╗");
  EXPECT_EQ(ts.row(2), "║" + std::string(78, ' ') + "║");
  EXPECT_EQ(ts.row(11).substr(0, 3), "╠");
  EXPECT_EQ(ts.text(11, 60, 7), " V 3.11");
  // The version text starts with a blank at column 60, so column 61 is the V: bright green (A) on
  // blue (1).
  EXPECT_EQ(ts.screen().attr(11, 61), 0x1A);
  EXPECT_EQ(ts.row(23), "╚" + eq78 + "╝");
  // The big name: rows 4 to 8 from column 5, white blocks shaded in black.
  EXPECT_EQ(ts.screen().ch(4, 5), 219);
  EXPECT_EQ(ts.screen().attr(4, 5), 0x17);
  // The next loops check the empty margin around the name: columns 2 to 4 on its left, rows 3 and
  // 9 above and below it, inside the frame.
  for (int col = 2; col <= 4; ++col)
    for (int r = 4; r <= 8; ++r) EXPECT_EQ(ts.screen().ch(r, col), ' ');
  for (int col = 2; col <= 79; ++col) {
    EXPECT_EQ(ts.screen().ch(3, col), ' ');
    EXPECT_EQ(ts.screen().ch(9, col), ' ');
  }
  EXPECT_EQ(ts.row(24), " F1Help     Leggi    Scrivi        Ricerche     Diplomi     Contest     Utility ");
  EXPECT_EQ(ts.row(25), " Mondo      File     ElencoFiles   Configura    DOS         TABPacket   ESCi    ");
  // Hot keys bright white on the key background, the rest black on white.
  for (int col : {2, 3, 13, 22, 36, 49, 61, 73}) EXPECT_EQ(ts.screen().attr(24, col), kColourKeyLabel) << col;
  for (int col : {1, 4, 14, 23, 80}) EXPECT_EQ(ts.screen().attr(24, col), kBlackOnWhite) << col;
  // The hot key is not always the first letter. Configura starts at column 36 but is chosen with
  // the n at 38, and DOS starts at 49 but is chosen with the O at 50, as C and D belong to Contest
  // and Diplomi. TAB and ESC light up three cells each.
  for (int col : {2, 13, 22, 38, 50, 61, 62, 63, 73, 74, 75}) EXPECT_EQ(ts.screen().attr(25, col), kColourKeyLabel) << col;
  for (int col : {1, 3, 12, 14, 37, 39, 49, 51, 60, 64, 76, 80}) EXPECT_EQ(ts.screen().attr(25, col), kBlackOnWhite) << col;
}

TEST_F(ShellTest, UnknownKeysAreIgnoredAndLowerCaseLettersAct) {
  std::string ran;
  // Each stub keeps its own letter by value and appends it to the shared string, so the string
  // records which modules ran and in what order.
  auto module = [&](char k) { return [&ran, k](AppState&) { ran += k; }; };
  st.modules.log_reader = module('L');
  st.modules.qso_entry = module('S');
  st.modules.searches = module('R');
  st.modules.awards = module('D');
  st.modules.contests = module('C');
  st.modules.utilities = module('U');
  keys().type("xz1?").press(key::kF5).press(key::kDown).press(key::kEnter);
  // Runs after the unknown keys and before the letters: no module has started, nothing has beeped
  // and the main window still stands.
  keys().then([&] {
    EXPECT_EQ(ran, "");
    EXPECT_EQ(ts.console.sounds, 0);
    EXPECT_EQ(ts.text(13, 22, 26), "Nominativo        :  I0ABC");
  });
  keys().type("lsrdcu");
  leave();
  run_menu();
  EXPECT_EQ(ran, "LSRDCU");
}

// Runs the whole program twice on one station. The first run has no configuration file and must
// ask for the callsign; the second finds the file written by the first.
TEST_F(ShellTest, StartupWithoutConfigurationIsMonochromeAndOffersItFirst) {
  keys()
      .then([&] {
        EXPECT_EQ(ts.text(25, 26, 30), "Premi un tasto per proseguire.");
        EXPECT_EQ(ts.screen().attr(25, 26), kBlackOnWhite);
        EXPECT_EQ(ts.text(24, 1, 80), std::string(80, ' '));
      })
      .type("x")
      .then([&] {
        EXPECT_FALSE(st.palette.colour);
        EXPECT_EQ(ts.screen().attr(1, 1), 0x07);  // yellow on blue in monochrome
        // A new station starts in the configuration dialog, over the main screen.
        EXPECT_EQ(ts.text(13, 33, 16), " Configurazione ");
        EXPECT_EQ(ts.text(17, 30, 12), "Nominativo ?");
      })
      .type("I0NEW")
      .press(key::kEnter)
      .press(key::kEsc)
      .then([&] {
        EXPECT_EQ(ts.text(13, 22, 26), "Nominativo        :  I0NEW");
        EXPECT_EQ(ts.text(19, 22, 25), "File da esaminare :  .LOG");
      });
  leave();
  EXPECT_EQ(run_logbook(st), 0);
  // Three CP437 horizontal line characters (C4), the value of the band when none has been set.
  EXPECT_EQ(st.current_band, "\xC4\xC4\xC4");
  EXPECT_EQ(fixed::text(read_config_file(ts.dir()).own_call), "I0NEW");

  // From then on the station has its configuration: straight to the menu.
  keys().type("x").then(expect_text(13, 22, "Nominativo        :  I0NEW"));
  // The x only dismisses the opening screen. If the configuration dialog opened again, it would
  // take the leaving keys and the run would not end as expected.
  leave();
  EXPECT_EQ(run_logbook(st), 0);
  EXPECT_EQ(keys().keys_left(), 0u);
}

// --- F: the log in use ---------------------------------------------------------------

TEST_F(ShellTest, ChooseLogRefusesDeviceNamesAndStoresTheName) {
  keys().type("f");
  keys().then(expect_text(13, 38, " File ")).then(expect_text(15, 23, "Nome del file da esaminare ?"));
  keys().then(expect_text(17, 29, "(senza l'estensione .LOG)")).then(expect_text(15, 52, "■"));
  keys().press(key::kEnter);  // empty: beep
  // Two DOS device names, a name with a dot and a wildcard. Each must be refused and the field
  // opened again empty, otherwise the next name would be added to the old text.
  for (const char* bad : {"CON", "LPT1", "A.B", "*"}) {
    keys().type(bad).press(key::kEnter).then(expect_text(15, 52, "■        "));  // re-opened empty
  }
  // F1 in the middle of the name must not disturb the field: "nuo" and "vo_1" still join into one
  // name, turned into capitals.
  keys().type("nuo").press(key::kF1).type("vo_1").press(key::kEnter);
  // Five beeps: one for the empty answer and one for each of the four refused names. F1 adds none.
  keys().then([&] { EXPECT_EQ(ts.console.sounds, 5); }).then(expect_text(19, 22, "File da esaminare :  NUOVO_1.LOG"));
  leave();
  run_menu();
  EXPECT_EQ(st.log_name, "NUOVO_1");
  // The raw field is eight characters wide, so the seven of NUOVO_1 are followed by one blank.
  EXPECT_EQ(fixed::raw(read_config_file(ts.dir()).current_file), "NUOVO_1 ");
  // Choosing a log stores its name only; neither the log nor its index file is created.
  EXPECT_FALSE(ts.exists("NUOVO_1.log"));
  EXPECT_FALSE(ts.exists("NUOVO_1.dx"));
}

TEST_F(ShellTest, ChooseLogEscLeavesEverythingAlone) {
  keys().type("F").type("ALTRO").press(key::kEsc);
  leave();
  run_menu();
  EXPECT_EQ(st.log_name, "PROVA");
  // No configuration file exists, so ESC did not save anything, not even the old name.
  EXPECT_FALSE(ts.exists("rivanto.ini"));
}

// --- E: list of logs ---------------------------------------------------------------------

TEST_F(ShellTest, ListWithoutLogsNamesTheDirectory) {
  // A .dx file alone must not count as a log.
  ts.write_file("PROVA.dx", "x");
  const std::string path = fs::absolute(ts.dir()).lexically_normal().string();
  keys().type("e");
  keys().then(expect_text(1, 34, " ELENCO FILES "));
  // The message fills columns 3 to 40, which leaves 40 cells, up to column 80, for the path. A
  // longer path is cut there.
  keys().then(expect_text(3, 3, "Non ci sono files .LOG nel direttorio " + path.substr(0, 40)));
  keys().then([&] { EXPECT_EQ(ts.console.sounds, 1); });
  // The x must leave the window open. If it closed the window, the ESC would reach the menu and
  // shift the leaving keys by one question.
  keys().type("x").press(key::kEsc);
  leave();
  run_menu();
}

TEST_F(ShellTest, ListPlacesFiveNamesARowAndTheTotalTwoRowsBelow) {
  // File n stands at row 5 + (n - 1) / 5 and column 3 + 15 * ((n - 1) % 5): the fifth at row 5,
  // column 63, the sixth at row 6, column 3. The total stands two rows below the place of the next
  // name, so five files, which fill their row, give 6 + 2 = 8, the same as six files.
  struct Case {
    int files;
    int last_row, last_col, total_row;
  } cases[] = {{1, 5, 3, 7}, {5, 5, 63, 8}, {6, 6, 3, 8}, {11, 7, 3, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files);
    // A new station for each case, so the files of the case before are not counted again.
    TestStation t;
    // The extensions alternate between .log and .LOG: both must be found, and both are listed in
    // capitals.
    for (int k = 0; k < c.files; ++k) t.write_file(std::string(1, static_cast<char>('A' + k)) + (k % 2 ? ".LOG" : ".log"), "");
    t.write_file("Z.dx", "");
    t.console
        .then([&] {
          const std::string last(1, static_cast<char>('A' + c.files - 1));
          EXPECT_EQ(t.text(c.last_row, c.last_col, 5), last + ".LOG");
          EXPECT_EQ(t.text(5, 18, 5), c.files > 1 ? "B.LOG" : "     ");
          const std::string total = "Totale " + std::to_string(c.files) + " files.";
          EXPECT_EQ(t.text(c.total_row, 3, 20), total + std::string(20 - total.size(), ' '));
          EXPECT_EQ(t.text(c.total_row - 1, 3, 10), std::string(10, ' '));
          EXPECT_EQ(t.text(3, 3, 37), "Elenco dei files .LOG nel direttorio ");
        })
        .press(key::kEsc);
    list_log_files(t.st);
    EXPECT_EQ(t.console.sounds, 0);
  }
}

// --- ESC: leaving the program ----------------------------------------------------------

TEST_F(ShellTest, ExitAsksSicuroAndNReturnsToTheMenu) {
  keys().press(key::kEsc);
  keys().then(expect_text(13, 31, " Abbandono RIVANTO ")).then(expect_text(16, 33, "Sicuro (S/N) ?"));
  // 0xF0 is black on white with the top bit, the blink bit of a text attribute, set: the cursor of
  // the question.
  keys().then([&] { EXPECT_EQ(ts.screen().attr(16, 48), 0xF0); }).then(expect_text(16, 48, "■"));
  keys().type("n").then(expect_text(13, 22, "Nominativo        :  I0ABC"));  // back in the menu
  keys().press(key::kEsc).type("s");
  keys().then(expect_text(15, 26, "Eseguo una copia di riserva dei")).then(expect_text(17, 26, "files .LOG (S/N) ?"));
  keys().then(expect_text(17, 45, "■")).press(key::kEsc);  // ESC at the backup question: menu again
  leave();
  // Written at once, before the queued keys are read, as a leftover work file that leaving the
  // program must delete.
  ts.write_file("$buffer$.tmp", "resto");
  run_menu();
  EXPECT_EQ(farewell(), "Ciao Mario, a presto e buoni DX.");
  EXPECT_EQ(st.final_lines.back(), "");
  EXPECT_FALSE(ts.exists("$buffer$.tmp"));
  // The backup was refused, so not even the directory that stands for drive A has been created.
  EXPECT_FALSE(fs::exists(st.io.settings.drive_a));
  EXPECT_EQ(ts.text(2, 1, 32), "Ciao Mario, a presto e buoni DX.");
  EXPECT_EQ(ts.screen().attr(2, 1), 0x0F);
}

TEST_F(ShellTest, BackupCopiesEveryLogToTheDrive) {
  ts.write_log({make_qso("01.01.26", "1000", "144", "SSB", "IK0AAA")});
  ts.write_file("ALTRO.LOG", std::string(64, 'x'));
  ts.write_file("PROVA.dx", "dx");
  ts.save_config();
  fs::create_directories(st.io.settings.drive_a);
  // An older copy of a different length is already on the drive and must be replaced as a whole.
  std::ofstream(st.io.settings.drive_a / "ALTRO.LOG") << "vecchia copia";
  keys().press(key::kEsc).type("S").type("s");
  keys().then(expect_text(15, 26, "Su quale disco devo scrivere")).then(expect_text(17, 26, "i files di riserva (A/B) ?"));
  // The x is no drive letter and is passed over; the small a is taken as A.
  keys().then(expect_text(17, 53, "■")).type("xa");
  keys().then(expect_text(15, 26, "Inserisci un disco formattato")).then(expect_text(17, 26, "nel drive A e premi INVIO."));
  // At the disk prompt the x does nothing and ENTER starts the copy. No leaving keys follow,
  // because the program ends by itself after the backup.
  keys().type("x").press(key::kEnter);
  run_menu();
  EXPECT_EQ(ts.read_file("PROVA.log"), [&] {
    std::ifstream in(st.io.settings.drive_a / "PROVA.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }());
  std::ifstream altro(st.io.settings.drive_a / "ALTRO.LOG", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(altro), std::istreambuf_iterator<char>()), std::string(64, 'x'));
  EXPECT_FALSE(fs::exists(st.io.settings.drive_a / "PROVA.dx"));
  EXPECT_FALSE(fs::exists(st.io.settings.drive_a / "rivanto.ini"));
  EXPECT_FALSE(fs::exists(st.io.settings.drive_b));
  int in_drive = 0;
  for (const auto& e : fs::directory_iterator(st.io.settings.drive_a)) {
    (void)e;
    ++in_drive;
  }
  EXPECT_EQ(in_drive, 2);  // no temporary file left behind
  EXPECT_EQ(farewell(), "Ciao Mario, a presto e buoni DX.");
}

TEST_F(ShellTest, BackupEscAtTheDriveOrTheDiskReturnsToTheMenu) {
  ts.write_log({make_qso("01.01.26", "1000", "144", "SSB", "IK0AAA")});
  // First ESC at the drive question, then, in the next line, at the disk prompt after choosing B.
  // Both times the menu must be back, or the ESC that starts the next round would go to the wrong
  // window.
  keys().press(key::kEsc).type("SS").press(key::kEsc);
  keys().press(key::kEsc).type("SS").type("B").press(key::kEsc);
  leave();
  run_menu();
  EXPECT_FALSE(fs::exists(st.io.settings.drive_a));
  EXPECT_FALSE(fs::exists(st.io.settings.drive_b));
}

TEST_F(ShellTest, BackupThatCannotBeWrittenSaysSoAndLosesNothing) {
  ts.write_log({make_qso("01.01.26", "1000", "144", "SSB", "IK0AAA")});
  const std::string log = ts.read_file("PROVA.log");
  ts.write_file("disco", "not a directory");
  // The parent of the drive directory is a plain file, so the directory cannot be made and the
  // copy is bound to fail on every system.
  st.io.settings.drive_a = ts.dir() / "disco" / "A";
  keys().press(key::kEsc).type("SSA").press(key::kEnter);
  keys().then([&] {
    EXPECT_EQ(ts.text(25, 1, 52), "Copia non riuscita per alcuni files: premi un tasto.");
    EXPECT_EQ(ts.text(1, 1, 27), "Errore nella copia di PROVA");
  });
  keys().type("x");
  run_menu();
  EXPECT_EQ(ts.read_file("PROVA.log"), log);
  ASSERT_GE(st.final_lines.size(), 2u);
  // Compares only the beginning, as the reason after the colon comes from the system and its
  // wording differs.
  EXPECT_EQ(st.final_lines[0].rfind("Errore nella copia di PROVA.log: ", 0), 0u);
  EXPECT_EQ(farewell(), "Ciao Mario, a presto e buoni DX.");
}

TEST_F(ShellTest, ExitWhileConnectedKeepsTheLinkAndReminds) {
  st.packet.connected = true;
  st.packet.linked_call = "IK0XYZ";
  int disconnects = 0;
  st.packet.disconnect = [&] { ++disconnects; };
  keys().press(key::kEsc);
  keys().then(expect_text(15, 29, "Sei connesso a IK0XYZ")).then(expect_text(17, 29, "Vuoi disconnettere (S/N)?"));
  keys().then(expect_text(17, 55, "■")).then([&] { EXPECT_EQ(ts.console.sounds, 4); });
  keys().type("n");
  // "Sicuro" is not asked: the next question is the backup.
  keys().then(expect_text(17, 26, "files .LOG (S/N) ?")).type("n");
  run_menu();
  EXPECT_EQ(disconnects, 0);
  EXPECT_TRUE(st.packet.connected);
  // Guards the indexes below: with fewer than five lines n - 5 would wrap around to a huge
  // unsigned number.
  ASSERT_GE(st.final_lines.size(), 5u);
  const size_t n = st.final_lines.size();
  EXPECT_EQ(st.final_lines[n - 5], "");
  EXPECT_EQ(st.final_lines[n - 4], "Ti ricordo che sei ancora connesso con IK0XYZ");
  EXPECT_EQ(st.final_lines[n - 3], "");
  EXPECT_EQ(st.final_lines[n - 2], "Ciao Mario, a presto e buoni DX.");
}

TEST_F(ShellTest, ExitWhileConnectedDisconnectsAndSendsStopFile) {
  st.packet.connected = true;
  st.packet.linked_call = "IK0XYZ";
  st.config.stop_tnc = 'S';
  int disconnects = 0, stops = 0;
  st.packet.disconnect = [&] { ++disconnects; };
  // Stands in for the sending of the file. The flag set on the first call is how an operator's ESC
  // is reported; the menu must clear it again before going on.
  st.packet.send_stop_file = [&] {
    ++stops;
    if (stops == 1) st.device_aborted = true;  // the first time the operator gives up
  };
  keys().press(key::kEsc).type("s");  // aborted: back to the menu, link down
  keys().then([&] {
    EXPECT_FALSE(st.device_aborted);
    EXPECT_FALSE(st.packet.connected);
  });
  // The first attempt had already dropped the link before it was aborted, so the link is put back
  // before the second ESC. Without it the exit would ask the ordinary question instead.
  keys().then([&] { st.packet.connected = true; }).press(key::kEsc).type("S");
  keys().then(expect_text(15, 33, "Attendere prego."))
      .then(expect_text(17, 23, "Sto inviando al TNC il file STOP.TNC"))
      .pause(1000)
      .then(expect_text(19, 33, " ESC per uscire "))
      .then([&] { EXPECT_EQ(ts.screen().attr(19, 33), kColourKeyLabel); })
      .type("N");
  run_menu();
  // Both attempts disconnect and both reach the sending, so each counter stands at two.
  EXPECT_EQ(disconnects, 2);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(farewell(), "Ciao Mario, a presto e buoni DX.");
  for (const auto& l : st.final_lines) EXPECT_EQ(l.find("Ti ricordo"), std::string::npos);
}

// A network node has no TNC behind it: leaving disconnects it without the
// stop.tnc message and its pause.
TEST_F(ShellTest, ExitFromANetworkNodeSendsNoStopFile) {
  st.packet.connected = true;
  st.packet.network_node = true;
  st.config.stop_tnc = 'S';
  int disconnects = 0;
  st.packet.disconnect = [&] { ++disconnects; };
  // Fails the test if it is called at all, although the configuration still asks for the file with
  // S.
  st.packet.send_stop_file = [&] { ADD_FAILURE() << "stop.tnc sent to a network node"; };
  keys().press(key::kEsc).type("S");
  keys().then([&] {
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ts.text(row, 1, 80).find("STOP.TNC"), std::string::npos) << row;
  });
  keys().type("N");
  run_menu();
  EXPECT_EQ(disconnects, 1);
}

TEST_F(ShellTest, FarewellNameHasOnlyItsFirstLetterInCapitals) {
  fixed::set(st.config.first_name, "GIANLUCA");
  leave();
  run_menu();
  EXPECT_EQ(farewell(), "Ciao Gianluca, a presto e buoni DX.");
}

// --- Clock reset ------------------------------------------------------------------------

TEST_F(ShellTest, ClockResetAcceptsOnlyTimesFrom0001To2400) {
  struct Case {
    std::string typed;
    bool accepted;
  } cases[] = {{"2400", true}, {"0001", true}, {"1259", true}, {"0000", false},
               {"2401", false}, {"1260", false}, {"2500", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TestStation t;
    t.st.clock_changed = true;
    t.console.then([&] {
      EXPECT_EQ(t.text(15, 35, 11), " Scrittura ");
      EXPECT_EQ(t.text(19, 12, 56), "Hai cambiato l'ora del computer. Vuoi rimetterla (S/N) ?");
      EXPECT_EQ(t.text(19, 69, 1), "■");
    });
    t.console.type("s").then([&] {
      EXPECT_EQ(t.text(18, 22, 22), "Digita il nuovo orario");
      EXPECT_EQ(t.text(20, 22, 39), "(formato <ore> <minuti> usando 4 cifre)");
    });
    t.console.type(c.typed).press(key::kEnter);
    // A refused time empties the field and asks again, so a valid 1234 must follow for the dialog
    // to end. An accepted time must not get these extra keys, which would be left in the queue.
    if (!c.accepted) t.console.then([&] { EXPECT_EQ(t.text(18, 45, 5), "■    "); }).type("1234").press(key::kEnter);
    offer_clock_reset(t.st);
    EXPECT_FALSE(t.st.clock_changed);
    EXPECT_EQ(t.console.keys_left(), 0u);
    EXPECT_EQ(t.console.sounds, c.accepted ? 0 : 1);
    ClockTime now = t.clock.now();
    const std::string want = c.accepted ? c.typed : "1234";
    if (want == "2400") {
      // 24.00 is the midnight that ends the day.
      EXPECT_EQ(now.day, 23);
      EXPECT_EQ(now.hour, 0);
    } else {
      // The station's clock starts on the 22nd, and any time but 24.00 keeps the day. The digits
      // split into hour and minute: 1259 gives 12 and 59.
      EXPECT_EQ(now.day, 22);
      EXPECT_EQ(now.hour, std::stoi(want.substr(0, 2)));
    }
    EXPECT_EQ(now.minute, std::stoi(want.substr(2, 2)));
    EXPECT_EQ(now.second, 0);
  }
}

TEST_F(ShellTest, ClockResetKeepsAShortTextAndEscChangesNothing) {
  st.clock_changed = true;
  // An answer that is too short beeps but stays in the field to be completed, unlike a full four
  // digits out of range, which are cleared.
  keys().type("S").type("123").press(key::kEnter).then(expect_text(18, 45, "123■")).then([&] {
    EXPECT_EQ(ts.console.sounds, 1);
  });
  keys().type("a").press(key::kLeft).then(expect_text(18, 45, "123■")).press(key::kEsc);
  offer_clock_reset(st);
  // 10.30 is the time the station started with, so neither the typed digits nor the ESC reached
  // the clock.
  EXPECT_EQ(ts.clock.now().hour, 10);
  EXPECT_EQ(ts.clock.now().minute, 30);

  // N at the question leaves the clock too.
  st.clock_changed = true;
  keys().type("N");
  offer_clock_reset(st);
  EXPECT_FALSE(st.clock_changed);
  EXPECT_EQ(ts.clock.now().minute, 30);
}

TEST_F(ShellTest, ClockResetIsOfferedAfterQsoEntryThatChangedTheClock) {
  st.live_clock_on = true;
  st.modules.qso_entry = [](AppState& s) { s.clock_changed = true; };
  // The first S opens the QSO entry, whose stub only marks the clock as changed. The second S
  // answers the question that follows, and 0815 is the new time.
  keys().type("S").then(expect_text(15, 35, " Scrittura ")).type("S").type("0815").press(key::kEnter);
  leave();
  run_menu();
  EXPECT_FALSE(st.live_clock_on);
  EXPECT_EQ(ts.clock.now().hour, 8);
  EXPECT_EQ(ts.clock.now().minute, 15);
}

// --- O and M ------------------------------------------------------------------------------

TEST_F(ShellTest, DosShellRunsOnceWithItsBanner) {
  keys().type("o");
  leave();
  run_menu();
  EXPECT_EQ(ts.shell.runs, 1);
  const std::string l1 = "Per tornare a RIVANTO digita EXIT <INVIO> dal direttorio in cui sei ora.";
  const std::string l3 = "Memoria convenzionale libera 655360 bytes.";
  // Three line feeds put the first text on row 4 and two more put the memory line on row 6, the
  // rows checked below.
  EXPECT_EQ(ts.shell.last_banner, "\n\n\n" + l1 + "\n\n" + l3 + "\n\n");

  // Called directly this time: after a run of the menu, other windows would have covered this
  // screen.
  dos_shell(st);  // the screen it leaves behind
  EXPECT_EQ(ts.text(4, 1, static_cast<int>(l1.size())), l1);
  EXPECT_EQ(ts.text(6, 1, static_cast<int>(l3.size())), l3);
  EXPECT_EQ(ts.screen().attr(4, 1), 0x0F);
  EXPECT_EQ(ts.row(5), std::string(80, ' '));
}

// The check for the log comes before the question: the message appears, the DEROV window does not,
// and nothing is launched.
TEST_F(ShellTest, DeduzWithAMissingLogNeverReachesItsWindow) {
  keys().type("m").then([&] {
    EXPECT_NE(ts.row(13).find("Il file PROVA.LOG non esiste!"), std::string::npos);
    EXPECT_EQ(ts.row(16).find(" DEROV "), std::string::npos);
  });
  keys().press(key::kEsc);
  leave();
  run_menu();
  EXPECT_TRUE(ts.launcher.launched.empty());
}

TEST_F(ShellTest, DeduzStartsOnlyAfterYes) {
  ts.write_log({make_qso("01.01.26", "1000", "144", "SSB", "IK0AAA")});
  keys().type("M");
  keys().then(expect_text(16, 37, " DEROV ")).then(expect_text(19, 33, "Procedo (S/N) ?")).then(expect_text(19, 49, "■"));
  keys().then(expect_text(25, 33, "════════════════")).then([&] { EXPECT_EQ(ts.screen().attr(25, 33), 0x1E); });
  keys().then(expect_text(5, 3, "a colori. RIVANTO viene tolto dalla memoria e sarà ricaricato alla fine del"));
  keys().then(expect_text(6, 3, "lavoro con DEROV.EXE."));
  keys().type("n").then([&] { EXPECT_TRUE(ts.launcher.launched.empty()); });
  // The second round answers yes. The launcher must then hold exactly one start, which shows that
  // the earlier n started nothing.
  keys().type("M").type("s");
  keys().press(key::kEsc);  // the fake launcher returns: its message waits for ESC
  leave();
  run_menu();
  EXPECT_EQ(ts.launcher.launched, std::vector<std::string>{"deduz"});
}

// --- Configuration through the menu -------------------------------------------------------

TEST_F(ShellTest, ConfigurationMonochromeTakesEffectAfterSaving) {
  // Seven ENTERs pass over the first questions, then 0 and M are typed. The menu shows the
  // results: dashes in the serial port row and MONOCROMATICO for the video.
  keys().type("n").press(key::kEnter).press(key::kEnter);
  for (int k = 0; k < 5; ++k) keys().press(key::kEnter);
  keys().type("0").press(key::kEnter).type("M");
  keys().then([&] {
    EXPECT_FALSE(st.palette.colour);
    EXPECT_EQ(ts.screen().attr(13, 22), 0x07);
  });
  keys().then(expect_text(21, 22, "Video             :  MONOCROMATICO"));
  keys().then(expect_text(20, 22, "Porta seriale     :  COM- a ----- baud"));
  leave();
  run_menu();
  // Read back from the disk, to show that M was saved and not just applied to the running palette.
  EXPECT_EQ(read_config_file(ts.dir()).video_mode, 'M');
}

TEST_F(ShellTest, ConfigurationNotSavedStaysInMemory) {
  std::error_code ec;
  fs::create_directory(ts.dir() / "rivanto.ini", ec);  // a directory where the file should be: the save fails
  keys().type("N");
  // Five backspaces, one for each character of the callsign offered in the field.
  for (int k = 0; k < 5; ++k) keys().press(key::kBackspace);
  keys().type("IZ9ZZZ").press(key::kEnter).press(key::kEsc);
  // The failed save is reported and waits for ESC. The new callsign is then used for the rest of
  // the session, though no file holds it.
  keys().then([&] { EXPECT_EQ(ts.text(15, 12, 42), "Non riesco a scrivere il file RIVANTO.INI:"); }).press(key::kEsc);
  keys().then(expect_text(13, 22, "Nominativo        :  IZ9ZZZ"));
  leave();
  run_menu();
  EXPECT_EQ(fixed::text(st.config.own_call), "IZ9ZZZ");
  EXPECT_TRUE(st.palette.colour);
}

}  // namespace

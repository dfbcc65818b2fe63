// DEROV's main screen and menu, the File command and the hand-over back to
// the logbook.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/fixed_text.h"
#include "deduz_station.h"

namespace {
// Both reports are filled in, so whether a record counts as a complete QSO depends here on the
// band and locator passed.
QsoRecord qso(const std::string& band, const std::string& loc, char sent = '-', char rcvd = '-') {
  return make_qso("01.02.26", "1200", band, "CW", "I1ABC", "599", "599", loc, "------------", sent, rcvd);
}
}  // namespace

// The whole key script is queued before deduz_main runs, and each then() callback fires between
// keys. Anything later overwritten must be copied there: row 25 holds the band question first and
// the loading message at the end.
TEST(DeduzShell, StartsWithTheBandQuestionShowsTheMenuAndHandsOverOnEsc) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  s.write_log({qso("144", "JN61AB")}, "PROVA");
  std::string band_prompt, menu;
  // -1 is no palette colour, so the colour checks fail if the callback never runs.
  int menu_f_colour = -1, menu_r_colour = -1;
  s.device.then([&] { band_prompt = s.text(25, 18, 44); })
      .type("144\r")
      .then([&] {
        menu = s.row(30);
        menu_f_colour = s.screen.text.colour(30, 1);
        menu_r_colour = s.screen.text.colour(30, 2);
      })
      .press('x')  // ignored
      .press(key::kEsc);
  std::string why = deduz_main(s.st);
  EXPECT_EQ(band_prompt, "Frequenza da esaminare nel file PROVA.LOG ? ");
  EXPECT_EQ(s.text(1, 1, 17), "IL DEROV di I0ABC");
  EXPECT_EQ(s.screen.text.colour(1, 1), 12);
  EXPECT_EQ(fixed::rtrim(menu),
            "Frequenza   File   Square    Field     Utility     Fusi Orari     Italia    ESCi");
  // The hot key letter is yellow (14) and the rest of the word cyan (3).
  EXPECT_EQ(menu_f_colour, 14);
  EXPECT_EQ(menu_r_colour, 3);
  EXPECT_EQ(s.text(25, 27, 25), "Sto caricando RIVANTO.EXE");
  EXPECT_EQ(s.launcher.launched, (std::vector<std::string>{"rivanto"}));
  EXPECT_EQ(why, "avvio simulato");
  EXPECT_EQ(s.st.tables.squares.entries.size(), 1u);
}

TEST(DeduzShell, ScreensReturnToTheMainScreenWhichIsDrawnAgain) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  s.write_log({qso("144", "JN61AB")}, "PROVA");
  // Both hashes start at 0, so a nonzero value afterwards shows that the callback was reached.
  uint64_t main_screen = 0, after_italy = 0;
  s.device.type("144\r")
      .then([&] { main_screen = s.fb().hash(); })
      .press('t')  // Italia, lower case works as a hot key
      .then([&] { EXPECT_EQ(s.text(1, 60, 17), "L'ITALIA di I0ABC"); })
      .press(key::kEsc)
      .then([&] { after_italy = s.fb().hash(); })
      .press(key::kEsc);
  deduz_main(s.st);
  EXPECT_NE(main_screen, 0u);
  // The band question is not asked again: the band stays chosen.
  EXPECT_EQ(s.st.map_band, "144");
  // No key is left over: the first ESC closed the Italy screen and the second ended the main one.
  EXPECT_EQ(s.device.keys_left(), 0u);
  EXPECT_NE(after_italy, 0u);
}

TEST(DeduzShell, FileCommandRefusesBadNamesAndReportsAMissingLog) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  std::string before = s.read_file("rivanto.ini");
  std::vector<std::string> prompts;
  // Joins the 29 columns of the question on row 25 with the 25 columns of the hint on row 27.
  auto prompt = [&] { prompts.push_back(s.text(25, 23, 29) + s.text(27, 27, 25)); };
  // CON is a DOS device name, A*B holds a wildcard and TROPPOLUNGO exceeds eight characters, so
  // each brings the question back. ASSENTE is well formed and ends the command, which gives four
  // prompts in all.
  s.device.then(prompt).type("con\r").then(prompt).type("A*B\r").then(prompt).type("TROPPOLUNGO\r").then(prompt).type(
      "assente\r");
  choose_map_log(s.st);
  EXPECT_EQ(prompts.size(), 4u);
  for (const auto& p : prompts) EXPECT_EQ(p, "Nome del file da esaminare ? (senza l'estensione .LOG)");
  EXPECT_EQ(s.text(25, 25, 31), "Il file ASSENTE.LOG non esiste!");
  // Looking for a missing log must not create it.
  EXPECT_FALSE(std::filesystem::exists(s.dir() / "ASSENTE.log"));
  EXPECT_EQ(s.read_file("rivanto.ini"), before);
  EXPECT_EQ(s.st.log_name, "PROVA");
}

TEST(DeduzShell, FileCommandWritesOnlyTheLogNameIntoRivantoIni) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  // A record 2 after the first and an odd byte 184 must survive.
  std::string ini = s.read_file("rivanto.ini");
  // Index 183 is byte 184 counted from one, the last of the first record; the 184 Q's then form
  // the second.
  ini[183] = 'Z';
  ini += std::string(184, 'Q');
  {
    std::ofstream(s.dir() / "rivanto.ini", std::ios::binary | std::ios::trunc) << ini;
  }
  s.write_log({qso("144", "JN61AB"), qso("144", "JN45AB", 'S')}, "CONTEST");
  // The name is typed in lower case and stored in capitals; the band question follows at once, so
  // the script answers both.
  s.device.type("contest\r144\r");
  choose_map_log(s.st);
  std::string after = s.read_file("rivanto.ini");
  // A fatal check, because the loop below indexes both strings up to the old size.
  ASSERT_EQ(after.size(), ini.size());
  for (size_t i = 0; i < ini.size(); ++i) {
    // Bytes 126 to 133 are the eight-character log name, padded with blanks: CONTEST plus one.
    if (i < 126 || i >= 134) {
      EXPECT_EQ(after[i], ini[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after.substr(126, 8), "CONTEST ");
  EXPECT_EQ(s.st.log_name, "CONTEST");
  EXPECT_EQ(s.st.tables.squares.entries.size(), 2u);
  // The logbook started afterwards reads that log name.
  EXPECT_EQ(fixed::text(read_config_file(s.dir()).current_file), "CONTEST");
}

TEST(DeduzShell, FileCommandOnAFullOrReadOnlyDiskKeepsRivantoIniAndSaysWhy) {
  struct Case {
    int err;
    const char* line;
  };
  for (const Case& c : {Case{ENOSPC, "RIVANTO.INI non aggiornato: disco pieno."},
                        Case{EROFS, "RIVANTO.INI non aggiornato: disco protetto in scrittura."},
                        Case{EIO, "RIVANTO.INI non aggiornato: errore del disco."}}) {
    DeduzStation s;
    s.write_config("I0ABC", "JN61FV", "PROVA");
    s.write_log({qso("144", "JN61AB")}, "CONTEST");
    const std::string before = s.read_file("rivanto.ini");
    DiskFault disk(c.err);
    // Installed only after the station's files are written, so the fault hits just the command.
    // Declared after disk, it is destroyed first and never outlives the object it points to.
    ScopedFileSystem guard(&disk);
    s.device.type("contest\r144\r");
    choose_map_log(s.st);
    EXPECT_EQ(s.text(23, 1, static_cast<int>(std::string(c.line).size())), c.line);
    EXPECT_EQ(s.read_file("rivanto.ini"), before);
    EXPECT_EQ(s.st.log_name, "CONTEST");  // used for this run
    // A failed update must leave no temporary file beside rivanto.ini.
    for (const auto& e : std::filesystem::directory_iterator(s.dir()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST(DeduzShell, VgaMessage) {
  std::ostringstream plain, term;
  show_vga_message(plain, false);
  show_vga_message(term, true);
  EXPECT_EQ(plain.str(), "Questo programma richiede una scheda grafica VGA.\n");
  // On a terminal the screen is cleared first and the cursor put at row 12, column 18; the plain
  // stream gets no escape codes.
  EXPECT_NE(term.str().find("\x1b[2J\x1b[12;18HQuesto programma richiede una scheda grafica VGA."), std::string::npos);
}

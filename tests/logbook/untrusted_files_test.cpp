// Damaged or unreadable station files and hostile setting values: the
// logbook goes on where it can, and ends with one short readable message
// where it cannot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "common/cp437.h"
#include "common/prefix_table.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

// The standard fixes the output of mt19937 for a given seed, so a failure on these bytes can be
// repeated.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

// The help screen of the main menu's F1, then ESC.
void expect_empty_help(TestStation& ts) {
  // The checks are queued before show_help is called. They run when it reads its first key, so
  // they see the finished screen, and the ESC after them ends it.
  ts.console
      .then([&] {
        EXPECT_EQ(ts.text(1, 38, 6), " HELP ");
        EXPECT_EQ(ts.text(2, 3, 76), std::string(76, ' '));
      })
      .press(key::kEsc);
  show_help(ts.st, 220, HelpMode::kFullScreen);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

}  // namespace

TEST(UnreadableHelp, ADirectoryInPlaceOfTheHelpFileShowsAsMissing) {
  TestStation ts;
  fs::create_directory(ts.dir() / "rivanto.hlp");
  expect_empty_help(ts);
}

TEST(UnreadableHelp, AHelpFileWithoutReadPermissionShowsAsMissing) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TestStation ts;
  // Were the file read after all, its x characters would fill the row that the helper expects
  // blank.
  ts.write_file("rivanto.hlp", std::string(300 * 80, 'x'));
  ::chmod((ts.dir() / "rivanto.hlp").c_str(), 0);
  expect_empty_help(ts);
}

TEST(DamagedCountryTable, RandomBytesEndWithOneShortMessage) {
  TestStation ts;
  // The length is a whole number of records, so only the contents are wrong. With 500 records the
  // upper limit in the message is 400, while in the next test it equals the record count.
  ts.write_file("paesi.dat", random_bytes(CountryEntry::kSize * 500, 7));
  ts.write_file("prefissi.dat", random_bytes(PrefixEntry::kSize * 500, 8));
  ts.save_config();
  ts.console.press(' ');
  EXPECT_EQ(run_logbook(ts.st), 1);
  ASSERT_EQ(ts.st.final_lines.size(), 3u);
  const std::string& detail = ts.st.final_lines[2];
  EXPECT_LE(detail.size(), 200u) << detail;
  EXPECT_NE(detail.find("paesi.dat danneggiato: "), std::string::npos) << detail;
  EXPECT_NE(detail.find(" record su 500 con numero di paese fuori da 1..400: "), std::string::npos) << detail;
  EXPECT_NE(detail.find(" e altri "), std::string::npos) << detail;
}

TEST(DamagedCountryTable, MessageNamesTheFirstBadRecordsAndTheCount) {
  std::vector<CountryEntry> records(6);
  // Numbers 1 to 6 are valid here; the lines below then spoil four of them, 7 being just one past
  // the limit. The message counts records from 1, so index 1 is record 2. It names the first three
  // and leaves the 7 to "e altri 1".
  for (int i = 0; i < 6; ++i) records[i].country_number = static_cast<int16_t>(i + 1);
  records[1].country_number = 0;
  records[3].country_number = 900;
  records[4].country_number = -5;
  records[5].country_number = 7;
  CountryTable t;
  EXPECT_EQ(t.assign(records),
            "paesi.dat danneggiato: 4 record su 6 con numero di paese fuori da 1..6: 0 (record 2), 900 (record 4), "
            "-5 (record 5) e altri 1");
  // Dropping the record with 7 lowers the limit to 5 and leaves three bad records, so the "e
  // altri" tail disappears.
  records.resize(5);
  EXPECT_EQ(t.assign(records),
            "paesi.dat danneggiato: 3 record su 5 con numero di paese fuori da 1..5: 0 (record 2), 900 (record 4), "
            "-5 (record 5)");
}

// The backup directory of the settings and the names of the copied logs are
// printed after the program ends: a control byte in them is shown as its
// glyph, never sent to the terminal.
TEST(TerminalLines, FarewellShowsSettingsAndFileNamesAsGlyphsOnly) {
  TestStation ts;
  ts.st.io.settings.drive_a = ts.dir() / "A\x1b]0;titolo\x07\x1b[2J";
  ts.write_log({make_qso("01.01.26", "1000", "144", "SSB", "IK0AAA")});
  ts.write_file("X\x1b[31m.log", std::string(64, 'x'));
  ts.save_config();
  ts.console.press(key::kEsc).type("SSA").press(key::kEnter);
  draw_main_screen(ts.st);
  main_menu(ts.st);
  bool copied_line = false;
  for (const auto& l : ts.st.final_lines) {
    // The unsigned type matters: the UTF-8 bytes of the glyphs are above 0x7F and would be
    // negative in a signed char.
    for (unsigned char c : l) EXPECT_GE(c, 0x20) << l;
    if (l.find("files copiati in ") != std::string::npos) {
      copied_line = true;
      EXPECT_NE(l.find("A←]0;titolo•←[2J"), std::string::npos) << l;
    }
  }
  EXPECT_TRUE(copied_line);
}

TEST(TerminalLines, FatalDetailShowsControlBytesAsGlyphs) {
  TestStation ts;
  fatal_error_handler(ts.st, 5, "file \x1b[2J\r\n");
  // CR becomes ♪ and LF becomes ◙, so a line end in the detail cannot split the message.
  EXPECT_EQ(ts.st.final_lines.back(), "(file ←[2J♪◙)");
}

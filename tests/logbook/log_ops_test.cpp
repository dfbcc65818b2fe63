/*
 * Runs open_log against log and .dx files of chosen sizes and checks the message row, the files
 * left on disk and the QSO count. Key presses are queued in the station's console first, because
 * open_log takes them while its message waits. The tests divide at 60 bytes: one byte less counts
 * as no log.
 */
#include "logbook/core/log_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "support/station.h"

namespace {

TEST(LogOps, ShortLogIsReportedMissingAndBothFilesGo) {
  TestStation s;
  // One byte short of the 60 used in the next test, so this pins the lower edge.
  s.write_file("PROVA.log", std::string(59, 'x'));
  s.write_file("PROVA.dx", std::string(kDxFileSize, '\0'));
  s.console.press(key::kTab).press(key::kEsc);  // TAB is not a hot key here
  EXPECT_FALSE(open_log(s.st));
  EXPECT_NE(s.row(13).find("Il file PROVA.LOG non esiste!"), std::string::npos);
  EXPECT_EQ(s.text(13, 26, 8), "Il file ");  // column 28 - 5 \ 2
  EXPECT_EQ(s.beeps(), 1);
  EXPECT_FALSE(s.exists("PROVA.log"));
  EXPECT_FALSE(s.exists("PROVA.dx"));
}

TEST(LogOps, OldFormatLogIsLeftUntouched) {
  TestStation s;
  const std::string old(60, 'y');
  s.write_file("PROVA.log", old);
  s.console.press(key::kEsc);
  EXPECT_FALSE(open_log(s.st));
  EXPECT_NE(s.row(13).find("Il file PROVA.LOG è di una vecchia versione di RIVANTO!"), std::string::npos);
  EXPECT_EQ(s.text(15, 8, 20), "Devi convertirlo nel");
  EXPECT_EQ(s.read_file("PROVA.log"), old);
}

TEST(LogOps, CurrentLogCountsItsQsosAndBuildsAMissingDxFile) {
  TestStation s;
  s.write_log({make_qso("01.02.26", "1200", "14", "SSB", "DL1ABC", "59", "59", "------", "------------", 'S', '-', 2),
               make_qso("02.02.26", "1300", "144", "FM", "I0XYZ")});
  ASSERT_TRUE(open_log(s.st));
  EXPECT_EQ(s.st.qso_count, 2);
  EXPECT_EQ(s.text(17, 27, 24), "Sto creando il file PROV");  // column 29 - 5 \ 2
  EXPECT_EQ(s.dx_cell(2, 13), "I");
  // A .dx file that exists is not built again.
  s.write_file("PROVA.dx", std::string(kDxFileSize, '\0'));
  // Wipes the message of the first opening; otherwise the last check would find that old text
  // still on row 17.
  s.screen().clear(0x07);
  ASSERT_TRUE(open_log(s.st));
  EXPECT_EQ(s.dx_cell(2, 13), std::string(1, '\0'));
  EXPECT_EQ(s.row(17).find("Sto creando"), std::string::npos);
}

TEST(LogOps, CapitalLettersLogFromADosDiskIsFound) {
  TestStation s;
  s.write_log({make_qso("01.02.26", "1200", "14", "SSB", "DL1ABC")}, "PROVA");
  // Only the extension changes case here, while log_name stays as it was.
  std::filesystem::rename(s.dir() / "PROVA.log", s.dir() / "PROVA.LOG");
  ASSERT_TRUE(open_log(s.st));
  EXPECT_EQ(s.st.qso_count, 1);
  ASSERT_TRUE(read_qso(s.st, 1));
  EXPECT_EQ(std::string(s.st.current_qso.callsign.data(), 6), "DL1ABC");
}

}  // namespace

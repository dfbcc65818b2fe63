/*
 * Drives correct_qso with scripted key presses and compares the screen, the log and the .dx cells
 * with what the edit should leave. The QSOs are written and the .dx file built first, then the
 * keys are queued, and the blocking call comes last; checks given to then run between the keys.
 * The fields come in a fixed order: date, time, band, mode, callsign, two reports, locator, notes,
 * QSL sent, QSL received. A complete edit therefore has to leave eleven fields, however the Enters
 * are split up.
 */
#include "logbook/core/correct.h"

#include <gtest/gtest.h>

#include <string>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "support/station.h"

namespace {


QsoRecord qso(const std::string& call, char qsl_s, char qsl_r, int country = 1) {
  return make_qso("20.12.26", "1200", "144", "SSB", call, "59", "59", "JN45AA", "------------", qsl_s, qsl_r,
                  country);
}

// A log and its .dx file as open_log leaves them.
void station_log(TestStation& s, const std::vector<QsoRecord>& qsos) {
  s.write_log(qsos);
  ASSERT_TRUE(create_dx_file(s.dir(), "PROVA").ok);
}

char cell(const TestStation& s, int country, int slot) { return s.read_file("PROVA.dx")[dx_cell_offset(country, slot)]; }

// Enter n times: fields kept as they are.
void keep(TestStation& s, int n) {
  for (int i = 0; i < n; ++i) s.console.press(key::kEnter);
}

// The rebuild leaves its message on the final screen, so finding it there tells a rebuilt .dx file
// from one where a cell was only raised.
bool rebuilt(TestStation& s) { return s.screen().dump().find("Sto aggiornando il file PROVA.DX") != std::string::npos; }

TEST(CorrectQso, NumberOutsideTheLogBeepsAndEscLeaves) {
  TestStation s;
  station_log(s, {qso("I1ABC", '-', '-'), qso("I1XYZ", '-', '-')});
  s.console.type("0\r").then([&] { EXPECT_EQ(s.text(13, 52, 2), "■ "); });
  // With two QSOs in the log, 0 and 3 are both out of range and beep once each, hence the two
  // sounds below.
  s.console.type("3\r").type("1").press(key::kF1).press(key::kEsc);
  EXPECT_TRUE(correct_qso(s.st));
  EXPECT_EQ(s.console.sounds, 2);
  EXPECT_EQ(s.text(10, 35, 12), " Correzione ");
  EXPECT_EQ(s.text(13, 52, 1), "1");  // F1 re-opened the field with its text

  // ESC in a field: nothing written, no escape flag.
  const std::string before = s.read_file("PROVA.log");
  s.console.type("2\r").press(key::kEnter).then([&] {
    EXPECT_EQ(s.text(1, 35, 12), " CORREZIONE ");
    EXPECT_EQ(s.text(4, 30, 5), "I1XYZ");
    EXPECT_EQ(s.text(10, 2, 6), "201226");
    EXPECT_EQ(s.text(16, 36, 10), "ATTENZIONE");
  });
  // The time is already retyped when ESC comes, so the unchanged log shows that a half-finished
  // edit is dropped.
  s.console.type("\b\b\b\b1300").press(key::kEsc);
  EXPECT_FALSE(correct_qso(s.st));
  EXPECT_EQ(s.read_file("PROVA.log"), before);
  EXPECT_EQ(s.console.keys_left(), 0u);
}

TEST(CorrectQso, QslReceivedUndoneRebuildsTheCellAndDoneOnlyMerges) {
  {
    TestStation s;
    station_log(s, {qso("I1ABC", 'I', 'R')});
    ASSERT_EQ(cell(s, 1, 31), 'R');
    s.console.type("1\r");
    // Ten Enters go from the date through QSL sent and stop at QSL received. Clearing R must lower
    // the cell to I, and merging can only raise a cell, so this edit needs the rebuild.
    keep(s, 10);
    s.console.press(key::kBackspace).press(key::kEnter);
    EXPECT_FALSE(correct_qso(s.st));
    EXPECT_EQ(s.read_log()[0], qso("I1ABC", 'I', '-'));
    EXPECT_EQ(cell(s, 1, 31), 'I');
    EXPECT_TRUE(rebuilt(s));
  }
  {
    TestStation s;
    station_log(s, {qso("I1ABC", '-', '-')});
    s.console.type("1\r");
    keep(s, 10);
    s.console.type("R\r");
    EXPECT_FALSE(correct_qso(s.st));
    EXPECT_EQ(s.read_log()[0], qso("I1ABC", '-', 'R'));
    EXPECT_EQ(cell(s, 1, 31), 'R');
    EXPECT_FALSE(rebuilt(s));
    int writes = 0;
    for (const auto& t : s.console.tones) writes += t.hz == 600;
    EXPECT_EQ(writes, 1);
  }
}

TEST(CorrectQso, CallsignOfAnotherCountryMovesTheQsoBetweenCells) {
  TestStation s;
  s.use_tiny_tables();
  station_log(s, {qso("I1ABC", 'I', 'R'), qso("I1XYZ", 'S', '-')});
  s.console.type("1\r");
  // Four Enters reach the callsign, five backspaces erase I1ABC, and the six Enters below run
  // through the fields that remain.
  keep(s, 4);
  s.console.type("\b\b\b\b\bDL1ABC\r");
  keep(s, 6);
  EXPECT_FALSE(correct_qso(s.st));
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], qso("DL1ABC", 'I', 'R', 2));
  EXPECT_EQ(cell(s, 2, 31), 'R');  // raised
  EXPECT_EQ(cell(s, 1, 31), 'I');  // rebuilt from the QSO left there
}

TEST(CorrectQso, FieldsStartFromTheStoredValues) {
  TestStation s;
  s.use_tiny_tables();
  // An unknown prefix given a country in the date field's picker.
  QsoRecord q = make_qso("20.12.26", "1200", "144", "SSB", "XX1AA", "57", "------", "JN45", "PROVA", 'S', '-', -1);
  station_log(s, {q});
  s.console.type("1\r").press(key::kF2).press(key::kDown).press(key::kEnter).then([&] {
    EXPECT_EQ(s.text(18, 7, 3), "   ");  // the lower screen was cleared first
    EXPECT_EQ(s.text(15, 34, 8), "GERMANIA");
  });
  // Date, time and band are kept here; with the mode, four kept fields, the notes and the two QSL
  // fields that makes 3 + 1 + 4 + 1 + 2 = 11.
  keep(s, 3);
  s.console.type("\b\b\bCW\r");  // the reports stay
  keep(s, 4);                       // callsign unchanged: no lookup
  s.console.type("\b\b\b\b\b  X\r");  // notes as typed
  keep(s, 2);
  EXPECT_FALSE(correct_qso(s.st));
  QsoRecord want = make_qso("20.12.26", "1200", "144", "CW", "XX1AA", "57", "------", "JN45", "  X", 'S', '-', 2);
  EXPECT_EQ(s.read_log()[0], want);
  EXPECT_EQ(s.console.keys_left(), 0u);
}

}  // namespace

/*
 * Drives the contest entry screen from queued keys and checks what it shows and what it stores. A
 * screen test sets the options and the log of a TestStation, queues fields and then() checks, and
 * calls qso_entry, which uses up the queue; a check sees the screen as it is when its turn comes.
 * The log or the configuration is read back from disk afterwards, so screen and file are checked
 * separately. Other tests call serial_text, ContestTally and draw_tally_panel directly, without
 * the screen loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/prefix_table.h"
#include "logbook/scrivi/contest.h"
#include "logbook/scrivi/entry.h"
#include "support/station.h"

namespace {




// The country number is not worked out from the callsign, so a DL call needs its 2 spelled out.
// The reports stay 59 even when the mode is CW.
QsoRecord contest_qso(const std::string& call, const std::string& loc = "------", int country = 1,
                      const std::string& mode = "SSB") {
  return make_qso("22.12.26", "0900", "144", mode, call, "59", "59", loc, "------------", '-', '-', country);
}

// The expected distance comes from compute_qrb itself, so the tests check the adding up and not
// the formula. A square such as JO62 is padded to the six characters of a locator field.
int km(const TestStation& s, const std::string& loc) {
  return compute_qrb(s.st.home, "JN61FV", fixed::pad(loc, 6), 0, 0).qrb_km;
}

TEST(ContestEntry, DuplicatesAreRefusedWithTheirQsoNumber) {
  TestStation s;
  s.use_tiny_tables();
  s.st.config.opt_dupe_check = to_flag(true);
  s.write_log({contest_qso("I1AAA"), contest_qso("DL1BBB", "------", 2), contest_qso("I1CCC")});
  // 2 on the start screen begins the contest entry. The empty band and mode fields keep 144 and
  // SSB of the stored QSOs, as the records at the end show.
  s.console.type("2");
  // First QSO: date, time, band and mode, then the callsign; reports skipped.
  s.fields({"221226", "1100", "", "", "DL1BBB"});
  // DL1BBB is the second record, hence n. 2. A refusal asks the callsign again, so the next queued
  // text must be a callsign and not a locator.
  s.console.then([&] {
    EXPECT_EQ(s.text(15, 36, 10), "ATTENZIONE");
    EXPECT_EQ(s.text(16, 11, 55), "DL1BBB lo hai già collegato. E` registrato al QSO n. 2 ");
    EXPECT_EQ(s.text(10, 26, 10), "■         ");  // asked again, empty
  });
  s.fields({"I1DDD", "JN45AA", ""});
  // Later QSOs go from the time straight to the callsign; the QSO written
  // since the screen opened counts too.
  s.fields({"1101", "I1DDD"});
  s.console.then([&] { EXPECT_EQ(s.text(16, 11, 54), "I1DDD lo hai già collegato. E` registrato al QSO n. 4 "); });
  s.fields({"I1EEE", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);

  auto log = s.read_log();
  // Three stored QSOs plus I1DDD and I1EEE; the refused attempts leave no record. An empty locator
  // and empty notes are stored as dashes.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3], make_qso("22.12.26", "1100", "144", "SSB", "I1DDD", "59", "59", "JN45AA", "------------", '-',
                             '-', 1));
  EXPECT_EQ(log[4], make_qso("22.12.26", "1101", "144", "SSB", "I1EEE", "59", "59", "------", "------------", '-',
                             '-', 1));
  // One beep for each refusal.
  EXPECT_EQ(s.beeps(), 2);
}

TEST(ContestEntry, AcceptedDuplicateIsWrittenWithTheWarningShown) {
  TestStation s;
  s.use_tiny_tables();
  s.st.config.opt_dupe_check = to_flag(true);
  // Changes what the duplicate check does: the warning is still shown, but the callsign stays in
  // its field and the entry goes on to the locator.
  s.st.config.opt_accept_dupe = to_flag(true);
  s.write_log({contest_qso("I1AAA"), contest_qso("DL1BBB", "------", 2)});
  s.console.type("2");
  s.fields({"221226", "1100", "", "", "I1AAA"});
  s.console.then([&] {
    EXPECT_EQ(s.text(16, 11, 54), "I1AAA lo hai già collegato. E` registrato al QSO n. 1 ");
    EXPECT_EQ(s.text(10, 26, 10), "I1AAA     ");
  });
  // Left walks the full sequence: back to the received report and on.
  s.console.press(key::kLeft).type("\b\b57").press(key::kEnter);
  s.fields({"", ""});
  s.console.then([&] { EXPECT_EQ(s.text(15, 36, 10), "          "); });  // gone at the redraw
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(fixed::raw(log[2].callsign), "I1AAA     ");
  EXPECT_EQ(fixed::raw(log[2].rst_rcvd), "57    ");
}

TEST(ContestEntry, SerialNumberFollowsTheQsosOfTheLog) {
  EXPECT_EQ(serial_text(1), "001");
  EXPECT_EQ(serial_text(42), "042");
  EXPECT_EQ(serial_text(100), "100");
  struct Case {
    const char* mode;
    int qsos;
    const char* first, *second;
  };
  // The serial is the number of stored QSOs plus one: 41 gives 042 behind 59 or 599. With 999
  // stored, the next two are 1000 and 1001, and both end as 599100 once the last digit is cut.
  const Case cases[] = {{"SSB", 41, "59042 ", "59043 "}, {"CW", 41, "599042", "599043"},
                        {"CW", 999, "599100", "599100"}};  // "5991000" kept to 6 characters
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qsos);
    TestStation s;
    s.use_tiny_tables();
    s.st.config.opt_serial_number = to_flag(true);
    // The mode field is left empty below, so the mode of these stored QSOs decides between 59 and
    // 599.
    s.write_log(std::vector<QsoRecord>(static_cast<size_t>(c.qsos), contest_qso("I1AAA", "------", 1, c.mode)));
    s.console.type("2");
    // The sent report is not asked, the received one is.
    s.fields({"221226", "1100", "", "", "I1BBB", "\b\b\b57", "", ""});
    s.fields({"1101", "DL1CCC", "", "", ""});
    s.console.press(key::kEsc);
    qso_entry(s.st);
    EXPECT_EQ(s.console.keys_left(), 0u);
    auto log = s.read_log();
    ASSERT_EQ(log.size(), static_cast<size_t>(c.qsos + 2));
    // The index counts from 0, so log[c.qsos] is the first QSO written by this entry.
    EXPECT_EQ(fixed::raw(log[c.qsos].rst_sent), c.first);
    EXPECT_EQ(fixed::raw(log[c.qsos].rst_rcvd), "57    ");
    EXPECT_EQ(fixed::raw(log[c.qsos + 1].rst_sent), c.second);
  }
}

TEST(ContestEntry, RealTimeStampsAreTakenWhenTheNotesAreAccepted) {
  TestStation s;
  s.use_tiny_tables();
  s.st.config.opt_real_time = to_flag(true);
  s.console.type("2");
  // Empty log: the first QSO starts at the band, where Left is ignored.
  s.console.press(key::kLeft);
  // Date, time and reports are not queued: the clock gives the first two, and the mode CW gives
  // 599 for both reports.
  s.fields({"432", "CW", "I1ABC", ""});
  // Five minutes spent in the notes field lead to 1035, so the clock stood at 10:30 when the QSO
  // was begun. A stamp taken at the first field would show 1030.
  s.console.type("GARA").pause(5 * 60 * 1000).then([&] {
    EXPECT_EQ(s.text(10, 2, 6), "221226");
    EXPECT_EQ(s.text(10, 10, 4), "1035");
  });
  s.console.press(key::kEnter);
  // Next QSO: straight to the callsign.
  s.console.pause(61 * 1000);
  s.fields({"DL1XYZ", "JO62", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], make_qso("22.12.26", "1035", "432", "CW", "I1ABC", "599", "599", "------", "GARA", '-', '-', 1));
  EXPECT_EQ(log[1], make_qso("22.12.26", "1036", "432", "CW", "DL1XYZ", "599", "599", "JO62", "------------", '-',
                             '-', 2));
}

TEST(ContestEntry, TallyTotalsWithAndWithoutTheLogsDistances) {
  for (bool compute : {true, false}) {
    SCOPED_TRACE(compute);
    TestStation s;
    s.use_tiny_tables();
    s.st.config.opt_compute_qrb = to_flag(compute);
    s.write_log({contest_qso("I1AAA", "JN45AA"), contest_qso("DL1BBB", "JO62", 2), contest_qso("I1CCC")});
    // Without the option the stored QSOs add no kilometres and the total starts at 0, yet they
    // still count in the divisor of the average.
    const long long old_total = compute ? km(s, "JN45AA") + km(s, "JO62") : 0;
    const long long old_best = compute ? std::max(km(s, "JN45AA"), km(s, "JO62")) : 0;
    const long long total = old_total + km(s, "JN45AB");
    auto value = [&](int row, int col) { return fixed::trim(s.text(row, col, 8)); };
    s.console.type("2");
    s.fields({"221226", "1100", "", "", "I1DDD", "JN45AB", ""});
    // The log holds the squares JN45 and JO62 and the countries 1 and 2. JN45AB brings neither a
    // new square nor a new country, so both counters stay at 2, in the pass without distances as
    // well.
    s.console.then([&] {
      EXPECT_EQ(value(20, 26), std::to_string(km(s, "JN45AB")));
      EXPECT_EQ(value(21, 26), std::to_string(total));
      EXPECT_EQ(value(22, 26), std::to_string(total / 4));  // over every QSO of the log
      EXPECT_EQ(value(20, 59), "2");                         // JN45 already worked
      EXPECT_EQ(value(21, 59), "2");
      EXPECT_EQ(value(22, 59), std::to_string(std::max<long long>(old_best, km(s, "JN45AB"))));
      EXPECT_EQ(s.text(18, 34, 6), "ITALIA");
    });
    // No locator: no square, distance 0, still in the average.
    s.fields({"1101", "I1EEE", "", ""});
    // The fifth QSO adds 0 km, so the total stays and the average falls: the divisor goes from 4
    // to 5.
    s.console.then([&] {
      EXPECT_EQ(value(20, 26), "0");
      EXPECT_EQ(value(21, 26), std::to_string(total));
      EXPECT_EQ(value(22, 26), std::to_string(total / 5));
      EXPECT_EQ(value(20, 59), "2");
    });
    s.console.press(key::kEsc);
    qso_entry(s.st);
    EXPECT_EQ(s.console.keys_left(), 0u);
    EXPECT_EQ(s.read_log().size(), 5u);
  }
}

// The start screen speaks of 3000 QSOs and squares; counting goes on past them.
TEST(ContestEntry, TallyKeepsCountingBeyondThreeThousand) {
  TestStation s;
  ContestTally t;
  // The digits of k are spread over letters and figures, so each k has its own square; 3499 gives
  // BQ99. The countries repeat after 400, and QSO k is added under the number k + 1.
  for (int k = 0; k < 3500; ++k) {
    const std::string sq{static_cast<char>('A' + k / 1800), static_cast<char>('A' + k / 100 % 18),
                         static_cast<char>('0' + k / 10 % 10), static_cast<char>('0' + k % 10)};
    t.add(s.st, k + 1, contest_qso("I" + std::to_string(k), sq + "MM", 1 + k % 400), true, false);
  }
  EXPECT_EQ(t.squares.size(), 3500u);
  EXPECT_EQ(t.countries.size(), 400u);
  EXPECT_EQ(t.dupe_of("I3499     "), 3500);
  EXPECT_EQ(t.dupe_of("I3500"), 0);
}

// Callsigns of every length, stored padded with NULs or blanks, are found
// whatever the padding of the typed text; a shorter or longer text is not.
TEST(ContestEntry, DupeCheckIgnoresOnlyTrailingBlanksAndNuls) {
  TestStation s;
  ContestTally t;
  const std::string full = "IK0ABC/P9X";
  // Ten texts, each the beginning of the next, are added under their length as QSO number; a match
  // on a mere beginning would return the wrong number.
  for (size_t len = 1; len <= full.size(); ++len) {
    QsoRecord q = contest_qso("", "------");
    q.callsign.fill(len % 2 ? '\0' : ' ');
    std::copy_n(full.begin(), len, q.callsign.begin());
    t.add(s.st, static_cast<int>(len), q, true, false);
  }
  for (size_t len = 1; len <= full.size(); ++len) {
    const std::string call = full.substr(0, len);
    EXPECT_EQ(t.dupe_of(call), static_cast<int>(len)) << call;
    EXPECT_EQ(t.dupe_of(call + std::string(10 - len, ' ')), static_cast<int>(len)) << call;
    // At length 10 this text has eleven characters and is still found, as the last one is a NUL.
    // The Y tested after the loop is a real eleventh character and prevents the match.
    EXPECT_EQ(t.dupe_of(call + std::string(1, '\0')), static_cast<int>(len)) << call;
  }
  EXPECT_EQ(t.dupe_of("IK0ABC/P9XY"), 0);
  EXPECT_EQ(t.dupe_of("IK0ABD"), 0);
  EXPECT_EQ(t.dupe_of(""), 0);
  // A blank inside the text is not skipped.
  EXPECT_EQ(t.dupe_of("I K0"), 0);
}

TEST(ContestEntry, TallyPanelWarnings) {
  TestStation s;
  s.use_tiny_tables();
  ContestTally t;
  s.st.qso_count = 1;
  s.st.current_qso = contest_qso("XX1AA", "------", -1);
  // Both reasons for a warning are present: country -1 and 7 as the number of an earlier QSO.
  draw_tally_panel(s.st, t, 7);  // the unknown prefix comes first
  EXPECT_EQ(s.text(14, 36, 10), "ATTENZIONE");
  EXPECT_EQ(s.text(15, 12, 20), "Il nominativo digita");
  EXPECT_EQ(s.text(16, 11, 3), " Co");
  // Country 0 is a valid entry with its own name, not an unknown prefix. With no duplicate either,
  // the warning of the first drawing is wiped.
  s.st.current_qso.country_no = 0;
  draw_tally_panel(s.st, t, 0);
  EXPECT_EQ(s.text(14, 36, 10), "          ");
  EXPECT_EQ(s.text(18, 34, 22), "MARITTIMO MOBILE      ");
  EXPECT_EQ(s.text(20, 26, 3), " 0 ");
  s.st.qso_count = 0;  // no QSO yet: only the warning rows
  s.screen().clear(0x07);
  draw_tally_panel(s.st, t, 0);
  EXPECT_EQ(s.text(17, 10, 5), "     ");
  // Three drawings, but a beep just for the one with a warning.
  EXPECT_EQ(s.beeps(), 1);
}

TEST(ContestEntry, ClockIsSetBeforeWritingAndTheResetIsOffered) {
  TestStation s;
  s.use_tiny_tables();
  s.st.config.opt_set_clock = to_flag(true);
  s.console.type("2");
  // Refused: 2401 (field empty), 2 digits (kept); then 1200.
  s.console.type("2401\r12\r00\r").press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_TRUE(s.st.clock_changed);
  EXPECT_TRUE(s.st.contest_entry);
  ClockTime t = s.clock.now();
  EXPECT_EQ(t.day, 22);
  EXPECT_EQ(t.hour * 100 + t.minute, 1200);
  EXPECT_EQ(s.beeps(), 2);

  // ESC at the clock question ends the entry with the clock untouched.
  TestStation s2;
  s2.st.config.opt_set_clock = to_flag(true);
  s2.console.type("2").press(key::kEsc);
  qso_entry(s2.st);
  EXPECT_EQ(s2.console.keys_left(), 0u);
  EXPECT_FALSE(s2.st.clock_changed);
  EXPECT_EQ(s2.clock.now().hour, 10);
}

TEST(ContestEntry, EscDuringThePreparationEndsTheEntry) {
  TestStation s;
  s.write_log({contest_qso("I1AAA"), contest_qso("I1BBB")});
  const std::string before = s.read_file("PROVA.log");
  // The ESC is already waiting when the log is read, so reading stops at the first of the two QSOs
  // and the window keeps that state.
  s.console.type("2").press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_EQ(s.text(10, 31, 19), " Scrittura contest ");
  EXPECT_EQ(s.text(14, 30, 23), "Lettura del QSO n.    1");
  EXPECT_EQ(s.text(16, 30, 23), "Totale dei  QSO n.    2");
  EXPECT_EQ(s.read_file("PROVA.log"), before);
}

TEST(ContestEntry, OptionsAreEditedOnTheStartScreenAndSaved) {
  TestStation s;
  // All six answered, then the contest defaults.
  s.console.press(key::kF2).type("SnSYNN").type("J\rO\r").type("  GARA\r").then([&] {
    for (int row : {15, 17, 18}) EXPECT_EQ(s.text(row, 52, 2), "SI") << row;
    for (int row : {16, 19, 20}) EXPECT_EQ(s.text(row, 52, 2), "NO") << row;
    EXPECT_EQ(s.text(21, 52, 2), "JO");
    EXPECT_EQ(s.text(22, 52, 12), "GARA        ");
  });
  // ESC at the second question keeps the first answer.
  s.console.press(key::kF2).type("N").press(key::kEsc).then([&] { EXPECT_EQ(s.text(16, 55, 8), "        "); });
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  const ConfigRecord c = read_config_file(s.dir());
  EXPECT_FALSE(flag(c.opt_dupe_check));
  EXPECT_FALSE(flag(c.opt_accept_dupe));
  EXPECT_TRUE(flag(c.opt_compute_qrb));
  EXPECT_TRUE(flag(c.opt_serial_number));
  EXPECT_FALSE(flag(c.opt_real_time));
  EXPECT_FALSE(flag(c.opt_set_clock));
  EXPECT_EQ(fixed::raw(c.contest_loc), "JO");
  EXPECT_EQ(fixed::raw(c.contest_notes), "GARA        ");
}

}  // namespace

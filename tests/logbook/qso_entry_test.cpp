/*
 * Plays scripted operator sessions against qso_entry and checks the screen and the files they
 * leave. A test queues keystrokes and then() checkpoints on the console of a TestStation; nothing
 * runs until qso_entry is called and uses up the queue in order. Checkpoints look at the screen in
 * mid-session, while files are read back after the return. keys_left() being 0 shows that the
 * script matched the dialogue, so an added or dropped field upsets the keys after it.
 */
#include "logbook/scrivi/entry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/prefix_table.h"
#include "support/station.h"

namespace {

using Getter = std::function<std::string(const QsoRecord&)>;





TEST(QsoEntry, FirstQsoOfAnEmptyLogAsksTheDateAndTheNextStartsAtTheTime) {
  TestStation s;
  s.use_tiny_tables();
  s.console.type("1").then([&] {
    // The .dx file is made at once; the log only by its first QSO.
    EXPECT_EQ(s.read_file("PROVA.dx"), std::string(kDxFileSize, '\0'));
    EXPECT_FALSE(s.exists("PROVA.log"));
    // The date field waits with the alert-coloured cursor.
    EXPECT_EQ(s.text(10, 2, 1), "■");
    EXPECT_EQ(s.screen().attr(10, 2), s.st.palette.alert_on(kBlue));
  });
  // Eleven answers in order: date, time, band, mode, callsign, report sent, report received,
  // locator, notes, QSL sent, QSL received. An empty string accepts what the field offers, such as
  // 59 for an SSB report.
  s.fields({"221226", "1030", "144", "SSB", "I1ABC", "", "", "JN45AA", "", "", ""});
  // Second QSO: date, band and mode kept, the time field first.
  s.fields({"1031", "", "", "DL1XYZ", "", "\b\b57", "", "PROVA", "I", "R"});
  // The second QSO took ten answers, with two backspaces to erase the offered 59 before 57. ESC
  // now arrives in the first field of a third QSO and ends the session without a record.
  s.console.then([&] { EXPECT_EQ(s.text(4, 30, 6), "DL1XYZ"); }).press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);

  auto log = s.read_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], make_qso("22.12.26", "1030", "144", "SSB", "I1ABC", "59", "59", "JN45AA", "------------", '-',
                             '-', 1));
  EXPECT_EQ(log[1], make_qso("22.12.26", "1031", "144", "SSB", "DL1XYZ", "59", "57", "------", "PROVA", 'I', 'R', 2));
  EXPECT_EQ(s.read_file("PROVA.log").size(), 128u);
  EXPECT_EQ(s.dx_cell(1, 31), "-");
  EXPECT_EQ(s.dx_cell(2, 31), "R");
  int writes = 0;
  for (const auto& t : s.console.tones) writes += t.hz == 600 && t.ticks == 1;
  EXPECT_EQ(writes, 2);
  EXPECT_TRUE(s.st.live_clock_on);  // the main menu clears it
}

TEST(QsoEntry, FieldTestsAndStoredForms) {
  struct Case {
    const char* what;
    int field;            // index in the field sequence
    // A \r inside the string ends a first attempt that is refused; the rest is the retry. 123\r4
    // stored as 1234 shows that the text stayed, 0000\r1200 stored as 1200 that the field was
    // cleared.
    std::string keys;     // typed into that field (CR = Enter), then Enter
    Getter get;
    std::string stored;
    // One beep for each refusal; an accepted value is silent.
    int beeps;
  };
  auto time = [](const QsoRecord& q) { return fixed::raw(q.utc_time); };
  // The slot depends on band and mode together: 1K3 with the CW of the default answers gives 38,
  // while 70 gives 0, meaning no slot.
  auto band = [](const QsoRecord& q) { return fixed::raw(q.band_code) + "/" + std::to_string(q.slot_no); };
  // Country 0 means none: the /MM suffix gives it although I1ABC alone is country 1.
  auto call = [](const QsoRecord& q) { return fixed::raw(q.callsign) + "/" + std::to_string(q.country_no); };
  auto loc = [](const QsoRecord& q) { return fixed::raw(q.locator); };
  auto notes = [](const QsoRecord& q) { return fixed::raw(q.notes); };
  auto qsl = [](const QsoRecord& q) { return std::string{q.qsl_sent, q.qsl_rcvd}; };
  auto date = [](const QsoRecord& q) { return fixed::raw(q.qso_date); };
  // The typed è is expected as the single byte 8A, its code in DOS code page 437, so the twelve
  // characters of notes fill twelve bytes.
  const Case cases[] = {
      {"day 32 refused, field empty", 0, "321226\r010126", date, "01.01.26", 1},
      {"month 13 refused", 0, "011326\r311226", date, "31.12.26", 1},
      {"0000 refused, field empty", 1, "0000\r1200", time, "1200", 1},
      {"2401 refused", 1, "2401\r1200", time, "1200", 1},
      {"2400 accepted", 1, "2400", time, "2400", 0},
      {"0001 accepted", 1, "0001", time, "0001", 0},
      {"3 digits keep the text", 1, "123\r4", time, "1234", 1},
      {"78K refused in entry", 2, "78K\r70", band, "70 /0", 1},
      {"70 has no slot", 2, "70", band, "70 /0", 0},
      {"1K3 CW", 2, "1K3", band, "1K3/38", 0},
      {"one letter keeps the text", 4, "I\r1ABC", call, "I1ABC     /1", 1},
      {"/MM is maritime mobile", 4, "I1ABC/MM", call, "I1ABC/MM  /0", 0},
      {"square and two blanks", 7, "JN61", loc, "JN61  ", 0},
      {"no locator", 7, "", loc, "------", 0},
      {"bad locator refused, field empty", 7, "JS61FW\rJN61FW", loc, "JN61FW", 1},
      {"old QRA locator converted", 7, "2GH30B", loc, convert_qra_locator("2GH30B"), 0},
      {"notes lose their leading blanks", 8, "  CIAO è", notes, "CIAO \x8a      ", 0},
      {"no notes", 8, "", notes, "------------", 0},
      {"QSL J refused, field empty", 9, "J\rS", qsl, "S-", 1},
      {"QSL received", 10, "R", qsl, "-R", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation s;
    s.use_tiny_tables();
    std::string keys[11] = {"221226", "1030", "144", "CW", "I1ABC", "", "", "", "", "", ""};
    // The other ten answers are accepted as they stand, so beeps() counts refusals in the field
    // under test alone.
    keys[c.field] = c.keys;
    s.console.type("1");
    for (const std::string& k : keys) s.console.type(k).press(key::kEnter);
    s.console.press(key::kEsc);
    qso_entry(s.st);
    EXPECT_EQ(s.console.keys_left(), 0u);
    auto log = s.read_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(c.get(log[0]), c.stored);
    EXPECT_EQ(s.beeps(), c.beeps);
    // Without a slot there is no cell to mark: the QSO goes to the log and the .dx file keeps its
    // NUL bytes.
    if (log[0].slot_no == 0) {
      EXPECT_EQ(s.read_file("PROVA.dx"), std::string(kDxFileSize, '\0'));
    }
  }
}

TEST(QsoEntry, ModeChangeResetsReportsTypedBeforeGoingBack) {
  TestStation s;
  s.use_tiny_tables();
  s.console.type("1");
  s.fields({"221226", "1030", "144", "SSB", "I1ABC", "\b\b57"});
  // 55 is typed in the received report but not entered. Three Lefts lead from there through the
  // sent report and the callsign to the mode.
  s.console.type("\b\b55").press(key::kLeft).press(key::kLeft).press(key::kLeft);
  s.console.press(key::kBackspace).press(key::kBackspace).press(key::kBackspace).type("CW").press(key::kEnter);
  // The new mode replaces both reports, the entered 57 and the unfinished 55, with the three-digit
  // default for CW.
  s.console.then([&] {
    EXPECT_EQ(s.text(10, 38, 6), "599   ");
    EXPECT_EQ(s.text(10, 46, 6), "599   ");
  });
  s.fields({"", "", "", "", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(fixed::raw(log[0].mode_code), "CW ");
  EXPECT_EQ(fixed::raw(log[0].rst_sent), "599   ");
  EXPECT_EQ(fixed::raw(log[0].rst_rcvd), "599   ");
  EXPECT_EQ(log[0].slot_no, 32);
}

TEST(QsoEntry, LeftWalksBackAndIsIgnoredInTheDateField) {
  TestStation s;
  s.use_tiny_tables();
  // Left is dropped in the date field, so 22 and 1226 still join into 221226.
  s.console.type("1").type("22").press(key::kLeft).type("1226").press(key::kEnter);
  // From the time field back to the date, which opens empty.
  s.console.type("10").press(key::kLeft).type("231226").press(key::kEnter);
  // Ten answers, from the time on; the unfinished 10 typed there before going back must not turn
  // up in front of 0915.
  s.fields({"0915", "7", "SSB", "I1ABC", "", "", "", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(fixed::raw(log[0].qso_date), "23.12.26");
  EXPECT_EQ(fixed::raw(log[0].utc_time), "0915");
  EXPECT_EQ(log[0].slot_no, 7);
}

TEST(QsoEntry, HelpAndPickerReturnToTheFieldAndThePanel) {
  TestStation s;
  s.use_tiny_tables();
  // Topic of the callsign field at line 48.
  std::string hlp(80 * 60, ' ');
  hlp.replace(80 * 48, 19, "Nominativo: almeno ");
  hlp[80 * 49] = static_cast<char>(250);
  s.write_file("rivanto.hlp", hlp);
  s.console.type("1");
  s.fields({"221226", "1030", "144", "SSB"});
  s.console.type("XX1").press(key::kF1).then([&] {
    EXPECT_EQ(s.text(15, 38, 6), " HELP ");
    EXPECT_EQ(s.text(16, 7, 19), "Nominativo: almeno ");
  });
  s.console.press(key::kEsc).then([&] { EXPECT_EQ(s.text(15, 12, 8), "PREFISSO"); });
  // The field re-opens with the text typed so far; the prefix is unknown.
  s.console.type("AA").press(key::kEnter).then([&] { EXPECT_EQ(s.text(16, 36, 10), "ATTENZIONE"); });
  // F2 in the report field: the picker gives the country, the field its initial text.
  s.console.press(key::kF2).press(key::kDown).press(key::kEnter).then([&] {
    EXPECT_EQ(s.text(15, 34, 8), "GERMANIA");
    EXPECT_EQ(s.text(10, 38, 2), "59");
  });
  s.fields({"", "", "", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(fixed::raw(log[0].callsign), "XX1AA     ");
  // The country comes from the picker, where one Down from the first entry selects number 2; the
  // callsign stays as typed.
  EXPECT_EQ(log[0].country_no, 2);
}

TEST(QsoEntry, EscInTheNotesWritesNothing) {
  TestStation s;
  s.use_tiny_tables();
  s.write_log({make_qso("21.12.26", "2000", "14", "CW", "I1ABC", "599", "599", "------", "------------", 'S',
                        '-', 1)});
  s.console.type("1");
  // A new session asks the date first even when the log has QSOs. These eight answers bring the
  // cursor to the notes.
  s.fields({"221226", "1030", "", "", "DL1XYZ", "", "", ""});
  s.console.type("NOTE").press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  // The .dx file was built from the log; nothing else changed.
  EXPECT_EQ(s.read_log().size(), 1u);
  std::string dx(kDxFileSize, '\0');
  dx[dx_cell_offset(1, 14)] = 'I';
  EXPECT_EQ(s.read_file("PROVA.dx"), dx);
}

TEST(QsoEntry, ShortDxFileIsRebuiltBeforeTheStartScreen) {
  TestStation s;
  s.write_log({make_qso("21.12.26", "2000", "144", "SSB", "I1ABC", "59", "59", "------", "------------", '-',
                        'R', 1)});
  // A .dx file of the wrong size is made again from the log. Filling it with R makes leftover
  // bytes show up in the check of the unused slot 1.
  s.write_file("PROVA.dx", std::string(100, 'R'));
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_EQ(s.read_file("PROVA.dx").size(), static_cast<size_t>(kDxFileSize));
  EXPECT_EQ(s.dx_cell(1, 31), "R");
  EXPECT_EQ(s.dx_cell(1, 1), std::string(1, '\0'));
}

TEST(QsoEntry, OldFormatLogIsNeverAppendedTo) {
  TestStation s;
  const std::string old(60, 'X');
  s.write_file("PROVA.log", old);
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_EQ(s.read_file("PROVA.log"), old);
  EXPECT_NE(s.screen().dump().find("vecchia versione"), std::string::npos);
}

TEST(QsoEntry, LogOfThirtyThousandQsosTakesNoMore) {
  TestStation s;
  s.use_tiny_tables();
  // One below the limit, so the QSO typed next is the last that fits: 29999 + 1 = 30000.
  std::vector<QsoRecord> qsos(kMaxQsos - 1, make_qso("01.01.26", "1200", "144", "FM", "I1ABC"));
  s.write_log(qsos);
  s.write_file("PROVA.dx", std::string(kDxFileSize, '\0'));
  s.console.type("1");
  s.fields({"221226", "1030", "", "", "DL1XYZ", "", "", "", "", "", ""});
  s.console.pause(1000).then([&] {
    EXPECT_EQ(s.text(14, 35, 12), " ATTENZIONE ");
    EXPECT_EQ(s.text(16, 8, 49), "Un file .LOG  può contenere al massimo 30000 QSO.");
  });
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), static_cast<size_t>(kMaxQsos));
  EXPECT_EQ(fixed::raw(log.back().callsign), "DL1XYZ    ");

  // At the limit the message comes before any field.
  const std::string before = s.read_file("PROVA.log");
  // The first run left the log full, so choosing 1 now leads only to the warning, and one ESC ends
  // the session.
  s.console.type("1").pause(1000).press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_EQ(s.read_file("PROVA.log"), before);
  EXPECT_EQ(s.text(14, 35, 12), " ATTENZIONE ");
}

// A QSO is on disk once its last field is accepted: a child process enters
// one QSO and is killed at the first key wait of the next one.
TEST(QsoEntry, AcceptedQsoSurvivesAKilledProcess) {
  TestStation s;
  s.use_tiny_tables();
  s.console.type("1");
  s.fields({"221226", "1030", "144", "SSB", "I1ABC", "", "", "JN45AA", "", "", ""});
  s.console.then([] { raise(SIGKILL); });
  // The child has its own copy of the memory but shares the files, so the parent can read what it
  // wrote. The queued SIGKILL goes off only in the child, which is the one that runs the script.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      qso_entry(s.st);
    } catch (...) {
    }
    // _exit skips destructors and exit handlers, so the child does not run the clean-up that
    // belongs to the parent. Status 3 makes WIFSIGNALED false and fails the test.
    _exit(3);  // not reached when the QSO was written
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // SIGKILL cannot be caught, so no buffer could be flushed on the way out: what the parent finds
  // had already been handed to the system.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  const auto expected = make_qso("22.12.26", "1030", "144", "SSB", "I1ABC", "59", "59", "JN45AA", "------------",
                                 '-', '-', 1)
                            .to_bytes();
  EXPECT_EQ(s.read_file("PROVA.log"), std::string(expected.begin(), expected.end()));
  EXPECT_EQ(s.dx_cell(1, 31), "-");
}

TEST(QsoEntry, StartScreenDefaultsAreEditedAndSaved) {
  TestStation s;
  s.use_tiny_tables();
  s.console.then([&] {
    EXPECT_EQ(s.text(5, 52, 2), "--");
    EXPECT_EQ(s.text(6, 52, 12), "------------");
    EXPECT_EQ(s.text(3, 3, 3), " 1 ");
    EXPECT_EQ(s.screen().attr(3, 3), s.st.palette.key_label());
    EXPECT_EQ(s.text(25, 20, 43), " Premi 1 o 2 per scrivere o ESC per uscire ");
  });
  // One letter is refused; then the notes lose their leading blanks.
  s.console.press(key::kF1).type("J").press(key::kEnter).type("N").press(key::kEnter);
  s.console.type("  CONTEST").press(key::kEnter).then([&] {
    EXPECT_EQ(s.text(5, 52, 2), "JN");
    EXPECT_EQ(s.text(6, 52, 12), "CONTEST     ");
  });
  // ESC in the notes keeps the locator already stored.
  s.console.press(key::kF1).press(key::kBackspace).press(key::kBackspace).type("JO").press(key::kEnter);
  // The locator is stored by its own Enter, so ESC in the notes gives up only the notes and
  // returns to the start screen.
  s.console.press(key::kEsc);
  // A QSO with the defaults.
  s.console.type("1");
  // The locator field opens with the default JO, which 61FV completes to JO61FV; the empty notes
  // answer takes CONTEST.
  s.fields({"221226", "1030", "144", "SSB", "I1ABC", "", "", "61FV", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  // Read from the file and not from s.st, so saving is tested too.
  const ConfigRecord saved = read_config_file(s.dir());
  EXPECT_EQ(fixed::raw(saved.default_loc), "JO");
  EXPECT_EQ(fixed::raw(saved.default_notes), "CONTEST     ");
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(fixed::raw(log[0].locator), "JO61FV");
  EXPECT_EQ(fixed::raw(log[0].notes), "CONTEST     ");
}

}  // namespace

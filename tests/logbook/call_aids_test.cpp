// The callsign aids of QSO entry: the F3 window over the log's calls and
// MASTER.SCP, the history line of a station worked before and the locator
// brought back by F3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "logbook/core/ui.h"
#include "logbook/scrivi/entry.h"
#include "support/station.h"

namespace {

// A log of three QSOs (I1ABC twice, DL1XYZ) and a MASTER.SCP of five calls.
void prepare(TestStation& s, bool with_scp = true) {
  s.use_tiny_tables();
  s.write_log({make_qso("20.12.26", "0900", "144", "SSB", "I1ABC", "59", "59", "JN45AA"),
               make_qso("21.12.26", "0910", "432", "CW", "DL1XYZ", "599", "599", "JO40AB", "------------", '-', '-', 2),
               make_qso("21.12.26", "0920", "144", "CW", "I1ABC", "599", "599", "JN45AB")});
  if (with_scp) s.write_file("MASTER.SCP", "# test\nI1ABC\nIK1ABC\nIZ1ABD\nDL1ABC\nW1AW\n");
}

// Cells [col, col+len) of every row from first to last.
std::vector<std::string> rows(TestStation& s, int first, int last, int col = 1, int len = 80) {
  std::vector<std::string> r;
  for (int k = first; k <= last; ++k) r.push_back(s.text(k, col, len));
  return r;
}

TEST(CallAids, EditFieldHandsF3ToItsHookOnly) {
  TestStation s;
  // Without a hook F3 is ignored like any other extended key.
  FieldSettings plain = field_settings(10, 26, 10, '/', 'Z');
  s.console.type("AB").press(key::kF3).type("C").press(key::kEnter);
  FieldResult r = edit_field(s.st, plain);
  EXPECT_EQ(r.text, "ABC");
  EXPECT_EQ(r.outcome, FieldOutcome::kEnter);
  // With one the text typed is replaced, cut to the field's length, and the
  // field goes on.
  FieldSettings hooked = field_settings(10, 26, 6, '0', 'Z');
  std::string seen;
  hooked.on_f3 = [&](std::string& text) {
    seen = text;
    text = "JN45AB99";
  };
  s.console.type("JN").press(key::kF3).then([&] { EXPECT_EQ(s.text(10, 26, 8), "JN45AB■ "); });
  s.console.press(key::kBackspace).press(key::kEnter);
  r = edit_field(s.st, hooked);
  EXPECT_EQ(seen, "JN");
  EXPECT_EQ(r.text, "JN45A");
  EXPECT_EQ(s.console.keys_left(), 0u);
}

TEST(CallAids, WindowListsLogCallsThenMasterScpAndEnterFillsTheField) {
  TestStation s;
  prepare(s);
  ScreenStore before{};
  s.console.type("1");
  s.fields({"221226", "1030", "", ""});
  s.console.type("1AB").then([&] {
    before = s.screen().memory();
    // The key is named in the MenuBar's free space; the bar's own texts stay.
    EXPECT_EQ(s.row(25), " F1Help                           F2AssegnaPaese      F3CercaNominativo    ESCi ");
  });
  s.console.press(key::kF3).then([&] {
    EXPECT_EQ(s.text(13, 31, 20), " Nominativi con 1AB ");
    EXPECT_EQ(s.text(14, 15, 30), "Nel log: 1   in MASTER.SCP: 3 ");
    // I1ABC comes from the log (its last QSO), and only once.
    EXPECT_EQ(rows(s, 15, 19, 15, 34), (std::vector<std::string>{
                                           " I1ABC       QSO n.    3  21.12.26",
                                           " DL1ABC                           ",
                                           " IK1ABC                           ",
                                           " IZ1ABD                           ",
                                           "                                  ",
                                       }));
    EXPECT_EQ(s.screen().attr(15, 16), s.st.palette.attr(kBrightWhite, kBlue));  // the chosen line
    EXPECT_EQ(s.screen().attr(16, 16), s.st.palette.attr(kBlack, kWhite));
    EXPECT_EQ(s.text(24, 33, 16), " ESC per uscire ");
    EXPECT_EQ(s.text(24, 15, 3), "═══");  // four calls fit: nothing to scroll
    EXPECT_EQ(s.text(24, 64, 3), "═══");
    EXPECT_EQ(s.text(10, 26, 4), "1AB■");  // the edit row stays visible
  });
  s.console.press(key::kDown).press(key::kDown).then([&] {
    EXPECT_EQ(s.screen().attr(17, 16), s.st.palette.attr(kBrightWhite, kBlue));
    EXPECT_EQ(s.screen().attr(15, 16), s.st.palette.attr(kBlack, kWhite));
  });
  s.console.press(key::kEnter).then([&] {
    EXPECT_EQ(s.text(10, 26, 11), "IK1ABC■    ");
    // Everything under the window is back, attributes too; only the field changed.
    TextScreen under;
    under.load(before);
    for (int r = 11; r <= 25; ++r) {
      EXPECT_EQ(s.row(r), under.row_text(r)) << "row " << r;
      for (int c = 1; c <= 80; ++c) EXPECT_EQ(s.screen().attr(r, c), under.attr(r, c)) << r << "," << c;
    }
  });
  s.console.press(key::kEnter);  // the call chosen is accepted like a typed one
  s.fields({"", "", "", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(fixed::raw(log[3].callsign), "IK1ABC    ");
  EXPECT_EQ(s.beeps(), 0);
}

TEST(CallAids, HistoryLineAndLocatorOfTheLastQsoThenTheNewQsoIsListed) {
  TestStation s;
  prepare(s);
  fixed::set(s.st.config.default_loc, "JN");
  s.console.type("1");
  s.fields({"221226", "1030", "", "", "IW1AW", "", ""});
  s.console.then([&] {
    // Not worked before: no history line, the locator default as always.
    EXPECT_EQ(s.row(12), "║                            Nuovo QSO da registrare                           ║");
    EXPECT_EQ(s.text(10, 54, 3), "JN■");
  });
  s.console.press(key::kF3).then([&] { EXPECT_EQ(s.text(10, 54, 3), "JN■"); });  // nothing to bring back
  s.fields({"61FW", "", "", ""});
  // Second QSO: I1ABC, worked in QSOs 1 and 3.
  s.fields({"1031", "", "", "I1ABC"});
  s.console.then([&] {
    EXPECT_EQ(s.row(12), "║ Collegato al QSO n.    3   Nuovo QSO da registrare  21.12.26 144 CW  JN45AB  ║");
    EXPECT_EQ(s.screen().attr(12, 3), s.st.palette.attr(kLightGreen, kBlue));
    EXPECT_EQ(s.screen().attr(12, 55), s.st.palette.attr(kBrightWhite, kBlue));
  });
  s.fields({"", ""});
  s.console.then([&] { EXPECT_EQ(s.text(10, 54, 3), "JN■"); });  // the default stays the default
  s.console.press(key::kF3).then([&] { EXPECT_EQ(s.text(10, 54, 7), "JN45AB■"); });
  s.fields({"", "", "", ""});
  // Third QSO: the history line of the QSO before is gone; the QSO just
  // written is the last one with I1ABC, and IW1AW is in the log now.
  s.console.then([&] { EXPECT_EQ(s.text(12, 2, 27), std::string(27, ' ')); });
  s.fields({"1032", "", ""});
  s.console.type("1A").press(key::kF3).then([&] {
    EXPECT_EQ(s.text(14, 15, 30), "Nel log: 2   in MASTER.SCP: 4 ");
    EXPECT_EQ(rows(s, 15, 19, 15, 34), (std::vector<std::string>{
                                           " I1ABC       QSO n.    5  22.12.26",
                                           " IW1AW       QSO n.    4  22.12.26",
                                           " DL1ABC                           ",
                                           " IK1ABC                           ",
                                           " IZ1ABD                           ",
                                       }));
  });
  s.console.press(key::kEsc).then([&] { EXPECT_EQ(s.text(10, 26, 4), "1A■ "); });  // back with the text typed
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(fixed::raw(log[3].locator), "JN61FW");
  EXPECT_EQ(fixed::raw(log[4].locator), "JN45AB");
  EXPECT_EQ(s.beeps(), 1);  // F3 in the locator of a station never worked
}

TEST(CallAids, MissingMasterScpListsTheLogOnlyAndSaysSo) {
  TestStation s;
  prepare(s, false);
  s.console.type("1");
  s.fields({"221226", "1030", "", ""});
  s.console.type("1").press(key::kF3).then([&] {
    EXPECT_EQ(s.text(14, 15, 50), "MASTER.SCP non trovato: solo i nominativi del log.");
    EXPECT_EQ(rows(s, 15, 17, 15, 34), (std::vector<std::string>{
                                           " DL1XYZ      QSO n.    2  21.12.26",
                                           " I1ABC       QSO n.    3  21.12.26",
                                           "                                  ",
                                       }));
  });
  s.console.press(key::kEsc).press(key::kBackspace).type("QQ").press(key::kF3).then([&] {
    EXPECT_EQ(s.text(15, 15, 29), "Nessun nominativo contiene QQ");
  });
  // Enter on an empty list keeps the text typed.
  s.console.press(key::kDown).press(key::kEnter).then([&] { EXPECT_EQ(s.text(10, 26, 4), "QQ■ "); });
  // F3 in an empty field only beeps.
  s.console.press(key::kBackspace).press(key::kBackspace).press(key::kF3).then([&] {
    EXPECT_EQ(s.beeps(), 1);
    EXPECT_EQ(s.text(13, 1, 3), "╚══");  // no window
  });
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_EQ(s.read_log().size(), 3u);
}

TEST(CallAids, LongListScrollsWithMarks) {
  TestStation s;
  prepare(s);
  std::string scp;
  for (int k = 10; k < 30; ++k) scp += "K" + std::to_string(k) + "ZZ\n";  // K10ZZ .. K29ZZ
  s.write_file("MASTER.SCP", scp);
  s.console.type("1");
  s.fields({"221226", "1030", "", ""});
  s.console.type("ZZ").press(key::kF3).then([&] {
    EXPECT_EQ(s.text(15, 16, 5), "K10ZZ");
    EXPECT_EQ(s.text(23, 16, 5), "K18ZZ");
    EXPECT_EQ(s.text(24, 15, 3), "═══");
    EXPECT_EQ(s.text(24, 64, 3), " ↓ ");
  });
  s.console.press(key::kPgDn).then([&] {
    // The tenth call is chosen, shown on the last row.
    EXPECT_EQ(s.text(23, 16, 5), "K19ZZ");
    EXPECT_EQ(s.screen().attr(23, 16), s.st.palette.attr(kBrightWhite, kBlue));
    EXPECT_EQ(s.text(24, 15, 3), " ↑ ");
  });
  s.console.press(key::kEnd).then([&] {
    EXPECT_EQ(s.text(23, 16, 5), "K29ZZ");
    EXPECT_EQ(s.text(24, 64, 3), "═══");
  });
  s.console.press(key::kPgUp).press(key::kUp).press(key::kEnter).then([&] {
    EXPECT_EQ(s.text(10, 26, 6), "K19ZZ■");
  });
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
}

TEST(CallAids, ContestWritingHasTheWindowAndTheHistoryAndKeepsItsDupeCheck) {
  TestStation s;
  prepare(s);
  s.st.config.opt_dupe_check = to_flag(true);
  s.console.type("2");
  s.fields({"221226", "1100", "", ""});
  s.console.type("IZ").press(key::kF3).then([&] {
    EXPECT_EQ(s.text(14, 15, 30), "Nel log: 0   in MASTER.SCP: 1 ");
    EXPECT_EQ(s.text(15, 16, 6), "IZ1ABD");
  });
  s.console.press(key::kEnter).press(key::kEnter).then([&] {
    EXPECT_EQ(s.text(12, 2, 27), std::string(27, ' '));
    EXPECT_EQ(s.text(10, 54, 1), "■");  // the locator follows
  });
  s.fields({"", ""});
  // A duplicate: refused as before, its history shown.
  s.fields({"1101", "I1ABC"});
  s.console.then([&] {
    EXPECT_EQ(s.text(16, 11, 54), "I1ABC lo hai già collegato. E` registrato al QSO n. 1 ");
    EXPECT_EQ(s.text(12, 3, 24), "Collegato al QSO n.    3");
    EXPECT_EQ(s.text(10, 26, 2), "■ ");
  });
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(fixed::raw(log[3].callsign), "IZ1ABD    ");
}

}  // namespace

/*
 * Tests the shared building blocks of the text screens, each test on a fresh simulated station:
 * shadowed windows, the edit field, yes/no questions, file name checks, the help viewer, the
 * status line, the printer dialog and the entry menu bar. Where a function waits for keys, they
 * are queued ahead of the call, sometimes mixed with checks that run at their place in the queue.
 * After the call the tests compare results, screen cells and the number of beeps. Where
 * keys_left() is compared with 0, it shows that the function took all the queued keys.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/cp437.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace {

// Attribute bytes of the colour screen.
constexpr uint8_t kYellowOnBlue = 0x1E;
constexpr uint8_t kBlackOnWhite = 0x70;
constexpr uint8_t kCursor = 0xF0;         // blinking black on white
constexpr uint8_t kColourKeyLabel = 0x7F; // bright white on white

// Puts an x in every cell, so a shadow that erased characters instead of just darkening them would
// show.
void fill(TextScreen& s, uint8_t attr) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) s.put(r, c, 'x', attr);
}

// --- Shadowed windows ----------------------------------------------------------

// The window of main menu F, (13,19)-(19,62): its shadow is columns 63-64 of
// rows 14-20 and columns 21-62 of row 20.
constexpr int kTop = 13, kLeft = 19, kBottom = 19, kRight = 62;

TEST(ToolkitShadow, DarkensTheCellsRightAndBelowOnly) {
  struct Case {
    const char* what;
    bool colour;
    uint8_t under;   // attribute of the whole screen before the window
    uint8_t shadow;  // expected attribute of every shadow cell
  } cases[] = {
      // a - 24: yellow on blue becomes brown on black.
      {"colour over blue", true, kYellowOnBlue, 0x06},
      {"colour, light cyan on blue", true, 0x1B, 0x03},
      // a - 24 - 80: black on white becomes dark grey on black.
      {"colour over a window", true, kBlackOnWhite, 0x08},
      // Monochrome blue areas are white on black: a - 7 gives black.
      {"monochrome over the frame", false, 0x07, 0x00},
      // a - 7 - 97.
      {"monochrome over a window", false, kBlackOnWhite, 0x08},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation ts;
    // The palette decides the steps: 24 and 80 in colour, 7 and 97 in monochrome. It has to be set
    // before the window is drawn.
    ts.st.palette = Palette::for_mode(c.colour ? 'C' : 'M');
    fill(ts.screen(), c.under);
    open_window(ts.st, kTop, kLeft, kBottom, kRight);
    TextScreen& s = ts.screen();
    // Rows 14 to 20: the shadow starts one row below the top edge and ends one row below the
    // bottom edge. On that last row it begins at column 21, two columns in from the left edge.
    for (int r = kTop + 1; r <= kBottom + 1; ++r) {
      EXPECT_EQ(s.attr(r, kRight + 1), c.shadow) << "row " << r;
      EXPECT_EQ(s.attr(r, kRight + 2), c.shadow) << "row " << r;
      EXPECT_EQ(s.ch(r, kRight + 1), 'x');  // characters stay
    }
    for (int col = kLeft + 2; col <= kRight; ++col) EXPECT_EQ(s.attr(kBottom + 1, col), c.shadow) << "col " << col;
    // Just outside the shadow nothing changes.
    EXPECT_EQ(s.attr(kTop, kRight + 1), c.under);
    EXPECT_EQ(s.attr(kBottom + 1, kLeft + 1), c.under);
    EXPECT_EQ(s.attr(kBottom + 2, kRight + 2), c.under);
    EXPECT_EQ(s.attr(kTop + 1, kRight + 3), c.under);
  }
}

TEST(ToolkitWindow, ShadowStepIsDecidedOnTheFirstRightCellAndCarriedToTheBottomRow) {
  TestStation ts;
  TextScreen& s = ts.screen();
  fill(s, kYellowOnBlue);
  // Only the first right-hand column lies over a window: its c (80) is used
  // for the second column and for the bottom row too.
  for (int r = kTop + 1; r <= kBottom + 1; ++r) s.set_attr(r, kRight + 1, kBlackOnWhite);
  open_window(ts.st, kTop, kLeft, kBottom, kRight);
  // 30 - 104 is -74, which wraps to 182 in a byte. A step chosen cell by cell would give 30 - 24 =
  // 0x06 here instead.
  const uint8_t carried = static_cast<uint8_t>((kYellowOnBlue - 24 - 80 + 256) % 256);  // 0xB6
  for (int r = kTop + 1; r <= kBottom + 1; ++r) {
    EXPECT_EQ(s.attr(r, kRight + 1), 0x08);
    EXPECT_EQ(s.attr(r, kRight + 2), carried);
  }
  EXPECT_EQ(s.attr(kBottom + 1, kLeft + 2), carried);
  EXPECT_EQ(s.attr(kBottom + 1, kRight), carried);
}

TEST(ToolkitWindow, FrameLabelAndColourLeftForTheCaller) {
  TestStation ts;
  open_window(ts.st, 13, 19, 19, 62);
  // The window is 44 cells wide: a blank margin on each side, two corners and 40 line cells. The
  // frame is therefore on columns 20 and 61, not on the 19 and 62 passed in.
  EXPECT_EQ(ts.text(13, 19, 44), " ╔" + [] {
    std::string s;
    for (int k = 0; k < 40; ++k) s += "═";
    return s;
  }() + "╗ ");
  EXPECT_EQ(ts.text(15, 19, 3), " ║ ");
  EXPECT_EQ(ts.text(15, 60, 3), " ║ ");
  EXPECT_EQ(ts.text(19, 20, 2), "╚═");
  EXPECT_EQ(ts.text(19, 33, 16), " ESC per uscire ");
  EXPECT_EQ(ts.screen().attr(19, 33), kColourKeyLabel);
  EXPECT_EQ(ts.screen().attr(15, 30), kBlackOnWhite);
  // Black on white stays set in the state after the call, for whatever the caller draws next.
  EXPECT_EQ(ts.st.colour, kBlackOnWhite);

  // clear_window blanks the inside only.
  put(ts.st, 16, 21, "TESTO");
  clear_window(ts.st, 13, 19, 19, 62);
  EXPECT_EQ(ts.text(16, 21, 5), "     ");
  EXPECT_EQ(ts.text(16, 20, 1), "║");
  EXPECT_EQ(ts.text(19, 33, 16), " ESC per uscire ");
}

// --- edit_field ------------------------------------------------------------------

struct FieldCase {
  const char* what;
  int length;
  char lowest, highest;
  std::string initial;
  std::function<void(HeadlessConsole&)> keys;
  std::string text;
  FieldOutcome outcome;
};

TEST(ToolkitEditField, RangesLengthsAndOutcomes) {
  // A rejected character is dropped and the field goes on. H and T in I..S followed by Enter give
  // an empty text, still with kEnter.
  const FieldCase cases[] = {
      {"I accepted in I..S", 1, 'I', 'S', "", [](auto& k) { k.type("I").press(key::kEnter); }, "I", FieldOutcome::kEnter},
      {"S accepted in I..S", 1, 'I', 'S', "", [](auto& k) { k.type("S").press(key::kEnter); }, "S", FieldOutcome::kEnter},
      {"lower-case j taken as J", 1, 'I', 'S', "", [](auto& k) { k.type("j").press(key::kEnter); }, "J",
       FieldOutcome::kEnter},
      {"H and T outside I..S", 1, 'I', 'S', "", [](auto& k) { k.type("HT").press(key::kEnter); }, "",
       FieldOutcome::kEnter},
      {"second key of a 1-char field ignored", 1, 'I', 'S', "", [](auto& k) { k.type("KL").press(key::kEnter); }, "K",
       FieldOutcome::kEnter},
      {"ninth char of an 8-char field", 8, '!', '~', "", [](auto& k) { k.type("ABCDEFGHI").press(key::kEnter); },
       "ABCDEFGH", FieldOutcome::kEnter},
      {"Backspace on empty does nothing", 8, '!', '~', "",
       [](auto& k) { k.press(key::kBackspace).press(key::kBackspace).type("A").press(key::kEnter); }, "A",
       FieldOutcome::kEnter},
      {"Backspace removes the last char", 8, '!', '~', "AB",
       [](auto& k) { k.type("C").press(key::kBackspace).press(key::kBackspace).press(key::kEnter); }, "A",
       FieldOutcome::kEnter},
      {"extended keys other than F1 F2 Left ignored", 8, '!', '~', "",
       [](auto& k) { k.press(key::kUp).press(key::kHome).press(key::kRight).type("B").press(key::kEnter); }, "B",
       FieldOutcome::kEnter},
      {"accented letter outside ! .. ~", 8, '!', '~', "", [](auto& k) { k.type("èA").press(key::kEnter); }, "A",
       FieldOutcome::kEnter},
      {"Left keeps the text", 8, '!', '~', "AB", [](auto& k) { k.type("C").press(key::kLeft); }, "ABC",
       FieldOutcome::kLeft},
      {"F1 with the text", 8, '!', '~', "", [](auto& k) { k.type("X").press(key::kF1); }, "X", FieldOutcome::kF1},
      {"F2 with the text", 8, '!', '~', "", [](auto& k) { k.type("Y").press(key::kF2); }, "Y", FieldOutcome::kF2},
      {"ESC", 8, '!', '~', "XY", [](auto& k) { k.type("Z").press(key::kEsc); }, "XYZ", FieldOutcome::kEsc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation ts;
    FieldSettings f;
    f.row = 15;
    f.col = 52;
    f.length = c.length;
    f.lowest = c.lowest;
    f.highest = c.highest;
    f.initial = c.initial;
    c.keys(ts.console);
    // edit_field() changes f as well as returning a result. With XY, then Z and ESC, r.text is XYZ
    // while f.initial ends up empty.
    FieldResult r = edit_field(ts.st, f);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(ts.console.sounds, 0);  // nothing in a field beeps
    EXPECT_EQ(ts.console.keys_left(), 0u);
    // The initial text survives every outcome except ESC.
    EXPECT_EQ(f.initial, c.outcome == FieldOutcome::kEsc ? "" : c.initial);
    // What the field leaves after the text: a blank for Enter and Left, the
    // block in the text colour for F1, F2 and ESC.
    const int end = 52 + static_cast<int>(r.text.size());
    const bool block = c.outcome == FieldOutcome::kF1 || c.outcome == FieldOutcome::kF2 || c.outcome == FieldOutcome::kEsc;
    // One cell more than the text is read. For the full ABCDEFGH that is the ninth cell, because
    // the cursor needs room after the last character.
    EXPECT_EQ(ts.text(15, 52, static_cast<int>(r.text.size()) + 1), r.text + (block ? "■" : " "));
    EXPECT_EQ(ts.screen().attr(15, end), kBlackOnWhite);
  }
}

TEST(ToolkitEditField, ShowsInitialTextAndBlinkingCursorAfterIt) {
  TestStation ts;
  // Twelve old characters on columns 52 to 63. Clearing 8 + 1 cells removes RESTOVECC and leaves
  // HIO, which shows where the clearing stops.
  put(ts.st, 15, 52, "RESTOVECCHIO", kBlack, kWhite);
  FieldSettings f;
  f.row = 15;
  f.col = 52;
  f.length = 8;
  f.initial = "AB";
  ts.console
      .then([&] {
        // The field is cleared for length + 1 cells, then text and cursor.
        EXPECT_EQ(ts.text(15, 52, 12), "AB■      HIO");
        EXPECT_EQ(ts.screen().attr(15, 54), kCursor);
      })
      .press(key::kBackspace)
      .then([&] {
        EXPECT_EQ(ts.text(15, 52, 3), "A■ ");
        EXPECT_EQ(ts.screen().attr(15, 53), kCursor);
      })
      .press(key::kEnter);
  EXPECT_EQ(edit_field(ts.st, f).text, "A");
}

// --- ask_yes_no ---------------------------------------------------------------------

TEST(ToolkitYesNo, AnswersFromKeys) {
  // Both S and Y mean yes, in either case. Other keys are skipped until an answer comes, so x1S
  // ends on the S. ESC has its own result and does not count as a no.
  struct Case {
    std::string keys;
    YesNo answer;
  } cases[] = {{"s", YesNo::kYes}, {"S", YesNo::kYes}, {"Y", YesNo::kYes}, {"y", YesNo::kYes},
               {"n", YesNo::kNo},  {"N", YesNo::kNo},  {"x1S", YesNo::kYes}, {"\x1B", YesNo::kEscape}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TestStation ts;
    ts.console.type(c.keys);
    EXPECT_EQ(ask_yes_no(ts.st), c.answer);
    EXPECT_EQ(ts.console.keys_left(), 0u);
  }
}

// --- check_file_name ---------------------------------------------------------------

TEST(ToolkitFileName, ReservedNamesAndCharacters) {
  // A device name is refused only when it is the whole name: CON fails, CONX passes. Dots are
  // refused too, so a name cannot bring its own extension.
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"LPT1", false}, {"CON", false},     {"CLOCK$", false}, {"COM4", false}, {"NUL", false},
               {"A.B", false},  {".", false},       {"*", false},      {"PRO*", false}, {"A B", false},
               {"MY_LOG1", true}, {"CONX", true},   {"LPT9", true},    {"1995", true},  {"$~!#%&-{", true},
               {"}()@'`^_", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestStation ts;
    FieldSettings f;
    f.initial = "OLD";
    // A refused name beeps once and empties f.initial, so the old text is not offered again. An
    // accepted one leaves OLD in place and makes no sound.
    EXPECT_EQ(check_file_name(ts.st, c.name, &f), c.ok);
    EXPECT_EQ(ts.console.sounds, c.ok ? 0 : 1);
    EXPECT_EQ(f.initial, c.ok ? "OLD" : "");
  }
}

// --- Help viewer -----------------------------------------------------------------------

// rivanto.hlp of 80-byte lines: `before` filler lines, then a topic of `lines`
// numbered text lines closed by a "·" line, then one more filler line.
std::string help_file(int before, int lines) {
  // The file has fixed records without line breaks, so line n starts at byte 80 * n. resize() pads
  // short text and cuts long text: RIGA 0 with its 80 dashes also comes out at exactly 80 bytes.
  auto line = [](std::string t) {
    t.resize(80, ' ');
    return t;
  };
  std::string out;
  for (int k = 0; k < before; ++k) out += line("ALTRO ARGOMENTO " + std::to_string(k));
  for (int k = 0; k < lines; ++k) out += line("RIGA " + std::to_string(k) + std::string(80, '-'));
  // 0xFA is the middle dot in code page 437 and ends the topic. The filler line after it must not
  // appear on the screen.
  out += line("\xFA");
  out += line("DOPO LA FINE");
  return out;
}

const std::string kNoMark = "═══";

TEST(ToolkitHelp, ShortTopicShowsBothBarsAndIgnoresScrolling) {
  TestStation ts;
  ts.write_file("rivanto.hlp", help_file(3, 4));
  // Runs before the first scroll key and after each one: all four lines fit in the window, so no
  // key may move them.
  auto unchanged = [&] {
    EXPECT_EQ(ts.text(16, 7, 6), "RIGA 0");
    EXPECT_EQ(ts.text(19, 7, 6), "RIGA 3");
    EXPECT_EQ(ts.text(20, 7, 68), std::string(68, ' '));  // the "·" line and beyond are blank
    EXPECT_EQ(ts.text(23, 9, 3), kNoMark);
    EXPECT_EQ(ts.text(23, 69, 3), kNoMark);
  };
  ts.console.then(unchanged);
  for (int k : {key::kUp, key::kDown, key::kPgUp, key::kPgDn}) ts.console.press(k).then(unchanged);
  ts.console.press(key::kEsc);
  // A topic is given by the number of its first line in the file, counted from 0. The three filler
  // lines put this one at 3.
  show_help(ts.st, 3, HelpMode::kWindow);
  EXPECT_EQ(ts.console.keys_left(), 0u);
  // ESC clears the lower screen.
  EXPECT_EQ(ts.text(16, 2, 78), std::string(78, ' '));
  EXPECT_EQ(ts.screen().attr(16, 7), 0x1B);
}

TEST(ToolkitHelp, WindowShowsSixtyEightColumnsInBlackOnWhite) {
  TestStation ts;
  ts.write_file("rivanto.hlp", help_file(0, 2));
  ts.console
      .then([&] {
        EXPECT_EQ(ts.text(15, 38, 6), " HELP ");
        EXPECT_EQ(ts.text(16, 7, 68), ("RIGA 0" + std::string(80, '-')).substr(0, 68));
        EXPECT_EQ(ts.text(16, 75, 1), " ");  // column 75 is the window's, not the text's
        EXPECT_EQ(ts.screen().attr(16, 7), kBlackOnWhite);
        EXPECT_EQ(ts.screen().attr(23, 9), kBlackOnWhite);
      })
      .press(key::kEsc);
  show_help(ts.st, 0, HelpMode::kWindow);
}

TEST(ToolkitHelp, FullScreenPagesAndMarks) {
  TestStation ts;
  ts.write_file("rivanto.hlp", help_file(5, 40));  // 40 lines: a page of 23 and one of 17
  const uint8_t arrow = 0x9F;                      // blinking bright white on blue
  auto page = [&](int first_line, bool up, bool down) {
    // The parameters and arrow are captured by value because the check runs later, inside
    // show_help(), when the call to page has long returned. ts outlives it and can be a reference.
    return [&ts, first_line, up, down, arrow] {
      SCOPED_TRACE("page from line " + std::to_string(first_line));
      EXPECT_EQ(ts.text(2, 3, 8).substr(0, 5 + std::to_string(first_line).size()), "RIGA " + std::to_string(first_line));
      EXPECT_EQ(ts.text(25, 9, 3), up ? " ↑ " : kNoMark);
      EXPECT_EQ(ts.text(25, 69, 3), down ? " ↓ " : kNoMark);
      EXPECT_EQ(ts.screen().attr(25, 10), up ? arrow : kYellowOnBlue);
      EXPECT_EQ(ts.screen().attr(25, 70), down ? arrow : kYellowOnBlue);
    };
  };
  ts.console.then([&] {
    EXPECT_EQ(ts.text(1, 38, 6), " HELP ");
    EXPECT_EQ(ts.text(24, 3, 7), "RIGA 22");
    EXPECT_EQ(ts.text(2, 3, 76), ("RIGA 0" + std::string(80, '-')).substr(0, 76));
    EXPECT_EQ(ts.text(2, 79, 1), " ");
    EXPECT_EQ(ts.screen().attr(2, 3), 0x1B);
  });
  ts.console.then(page(0, false, true))
      .press(key::kUp)  // ignored at the top
      .then(page(0, false, true))
      .press(key::kDown)
      .then(page(1, true, true))
      .press(key::kUp)
      .then(page(0, false, true))
      .press(key::kPgDn)
      .then(page(23, true, false))
      .then([&] {
        EXPECT_EQ(ts.text(18, 3, 7), "RIGA 39");
        EXPECT_EQ(ts.text(19, 3, 76), std::string(76, ' '));
        EXPECT_EQ(ts.text(24, 3, 76), std::string(76, ' '));
      })
      .press(key::kPgDn)  // ignored at the end
      .then(page(23, true, false))
      .press(key::kPgUp)
      .then(page(0, false, true))
      .press(key::kEsc);
  show_help(ts.st, 5, HelpMode::kFullScreen);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

TEST(ToolkitHelp, MissingFileShowsAnEmptyTopicAndEscLeaves) {
  TestStation ts;
  ts.console
      .then([&] {
        EXPECT_EQ(ts.text(2, 3, 76), std::string(76, ' '));
        EXPECT_EQ(ts.text(25, 9, 3), kNoMark);
        EXPECT_EQ(ts.text(25, 69, 3), kNoMark);
      })
      .press(key::kPgDn)
      .press(key::kEsc);
  // No rivanto.hlp is written here. The viewer treats that as a topic without lines: PgDn has
  // nothing to scroll, and ESC still ends it.
  show_help(ts.st, 220, HelpMode::kFullScreen);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

// --- StatusLine, hot key, printer dialog -------------------------------------------------

TEST(ToolkitStatusLine, DateClockAndPacketAlert) {
  TestStation ts;
  refresh_status_line(ts.st);
  EXPECT_EQ(ts.text(1, 7, 10), "22.12.2026");
  EXPECT_EQ(ts.text(1, 66, 10), " 10:30:00 ");
  EXPECT_EQ(ts.screen().attr(1, 66), kYellowOnBlue);
  EXPECT_EQ(ts.st.today_text, "22.12.2026");
  hide_clock(ts.st);
  EXPECT_EQ(ts.text(1, 66, 10), "══════════");

  // Characters waiting on an open link: five beeps once, then the alert.
  ts.st.packet.connected = true;
  ts.st.packet.data_waiting = [] { return true; };
  refresh_status_line(ts.st);
  // The second refresh must stay silent: the total is still 5 after both calls.
  refresh_status_line(ts.st);
  EXPECT_EQ(ts.console.sounds, 5);
  EXPECT_EQ(ts.text(1, 7, 10), "QTC PACKET");
  EXPECT_EQ(ts.screen().attr(1, 7), 0x9F);
  // Not while the terminal is on screen.
  ts.st.packet.terminal_on_screen = true;
  // data_waiting still answers true, so it is the flag alone that brings the date back.
  refresh_status_line(ts.st);
  EXPECT_EQ(ts.text(1, 7, 10), "22.12.2026");
}

TEST(ToolkitStatusLine, TabOpensTheTerminalAndRestoresTheScreen) {
  TestStation ts;
  int opened = 0;
  ts.st.packet.open_terminal = [&] {
    ++opened;
    put(ts.st, 12, 1, "TERMINALE");
  };
  // Padded to the nine cells of TERMINALE, so the final check covers every cell the terminal
  // overwrote.
  put(ts.st, 12, 1, "SCHERMO  ", kLightCyan, kBlue);
  ts.console.press(key::kTab).type("a");
  // TAB is handled inside wait_key() and not returned. The wait goes on to the next key, with the
  // screen put back.
  EXPECT_EQ(wait_key(ts.st), 'A');  // the key after TAB, upper-cased
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ts.text(12, 1, 9), "SCHERMO  ");
}

TEST(ToolkitPrinter, NotReadyDialogRetriesOnEnterAndGivesUpOnEsc) {
  TestStation ts;
  open_window(ts.st, 10, 22, 16, 59);
  // Two attempts fail, each with a beep and a dialog answered by Enter, and the third succeeds: 3
  // attempts, 2 beeps, and the line printed once.
  ts.printer.fail_next = 2;
  ts.console
      .then([&] {
        EXPECT_EQ(ts.text(12, 28, 26), "La stampante non è pronta!");
        EXPECT_EQ(ts.text(14, 29, 24), "Preparala e premi INVIO.");
        EXPECT_EQ(ts.text(16, 33, 16), " ESC per uscire ");
      })
      .press(key::kEnter)
      .press(key::kEnter);
  EXPECT_TRUE(printer_write(ts.st, "RIGA\r\n"));
  EXPECT_EQ(ts.printer.data, "RIGA\r\n");
  EXPECT_EQ(ts.printer.attempts, 3);
  EXPECT_EQ(ts.console.sounds, 2);
  EXPECT_FALSE(ts.st.device_aborted);

  ts.printer.fail_next = 1;
  // After ESC there is no further attempt: the line is dropped, the call returns false and
  // device_aborted is set.
  ts.console.press(key::kEsc);
  EXPECT_FALSE(printer_write(ts.st, "ALTRA\r\n"));
  EXPECT_TRUE(ts.st.device_aborted);
  EXPECT_EQ(ts.printer.data, "RIGA\r\n");
}

TEST(ToolkitMenuBar, EntryMenuBarFillsRow25) {
  TestStation ts;
  show_entry_menu_bar(ts.st);
  // The parts fill the row exactly: 7 + 27 + 14 + 27 + 5 = 80 cells.
  EXPECT_EQ(ts.row(25), " F1Help" + std::string(27, ' ') + "F2AssegnaPaese" + std::string(27, ' ') + "ESCi ");
  // Column 2 is the F of F1 and column 77 the S of ESC, both in the label colour. Column 4 is the
  // H of Help, in the normal one.
  EXPECT_EQ(ts.screen().attr(25, 2), kColourKeyLabel);
  EXPECT_EQ(ts.screen().attr(25, 4), kBlackOnWhite);
  EXPECT_EQ(ts.screen().attr(25, 77), kColourKeyLabel);
  EXPECT_EQ(ts.screen().attr(25, 80), kBlackOnWhite);
}

}  // namespace

#include <gtest/gtest.h>

#include <set>
#include <tuple>

// Only the KEY_* codes are wanted from curses, not its macros.
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

#include "platform/clock.h"
#include "platform/headless_console.h"
#include "platform/key_map.h"
#include "platform/keys.h"
#include "platform/screen_diff.h"
#include "platform/text_screen.h"

namespace {

// --- Terminal keys to PC codes ------------------------------------------------------

TEST(ConsoleKeyMap, CursesKeysBecomePcCodes) {
  struct Case {
    const char* what;
    int wch;
    bool keycode;
    int pc;
  } cases[] = {
      {"F1", KEY_F(1), true, key::kF1},
      {"F2", KEY_F(2), true, key::kF2},
      {"F9", KEY_F(9), true, key::kF9},
      {"F10", KEY_F(10), true, key::kF10},
      {"F11 unused", KEY_F(11), true, key::kNone},
      {"Up", KEY_UP, true, key::kUp},
      {"Down", KEY_DOWN, true, key::kDown},
      {"Left", KEY_LEFT, true, key::kLeft},
      {"Right", KEY_RIGHT, true, key::kRight},
      {"PgUp", KEY_PPAGE, true, key::kPgUp},
      {"PgDn", KEY_NPAGE, true, key::kPgDn},
      {"Home", KEY_HOME, true, key::kHome},
      {"End", KEY_END, true, key::kEnd},
      {"keypad Home", KEY_A1, true, key::kHome},
      {"keypad PgDn", KEY_C3, true, key::kPgDn},
      {"Find as Home", KEY_FIND, true, key::kHome},
      {"Select as End", KEY_SELECT, true, key::kEnd},
      {"Del", KEY_DC, true, key::kDel},
      {"Backspace key", KEY_BACKSPACE, true, key::kBackspace},
      {"keypad Enter", KEY_ENTER, true, key::kEnter},
      {"mouse unused", KEY_MOUSE, true, key::kNone},
      {"CR", '\r', false, key::kEnter},
      {"LF", '\n', false, key::kEnter},
      {"DEL char", 127, false, key::kBackspace},
      {"Ctrl-H", 8, false, key::kBackspace},
      {"ESC", 27, false, key::kEsc},
      {"TAB", 9, false, key::kTab},
      {"lower case kept (screens upper-case)", 'a', false, 'a'},
      {"digit", '7', false, '7'},
      {"NUL", 0, false, key::kNone},
      {"e grave to CP437", 0x00E8, false, 138},
      {"degree sign to CP437", 0x00B0, false, 248},
      {"euro: no CP437 glyph", 0x20AC, false, key::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(key_map::pc_key_from_curses(c.wch, c.keycode), c.pc) << c.what;
  // A key code is never taken as the character with the same number.
  EXPECT_EQ(key_map::pc_key_from_curses('A', true), key::kNone);
  EXPECT_LE(key_map::kEscDelayMs, 50);
}

// --- Change detection and cell looks -------------------------------------------------

TEST(ConsoleScreenDiff, FindsChangedCharactersAndAttributes) {
  TextScreen before, after;
  screen_diff::CellList cells;
  EXPECT_EQ(screen_diff::changed_cells(&before.memory(), after.memory(), cells), 0);
  EXPECT_EQ(screen_diff::changed_cells(nullptr, after.memory(), cells), 2000);
  EXPECT_EQ(cells[1999], 1999);

  after.put(1, 1, 'A', 0x07);    // character only
  after.set_attr(12, 40, 0x1E);  // attribute only
  after.put(25, 80, ' ', 0x70);  // last cell
  ASSERT_EQ(screen_diff::changed_cells(&before.memory(), after.memory(), cells), 3);
  EXPECT_EQ(cells[0], 0);
  EXPECT_EQ(cells[1], 11 * 80 + 39);
  EXPECT_EQ(cells[2], 1999);

  // Writing the same bytes again is no change.
  TextScreen again = after;
  again.put(1, 1, 'A', 0x07);
  EXPECT_EQ(screen_diff::changed_cells(&after.memory(), again.memory(), cells), 0);
}

TEST(ConsoleScreenDiff, CellLooks) {
  using screen_diff::cell_look;
  // 16 colours: one pair per foreground and background.
  EXPECT_EQ(cell_look(0x1E, true).pair, 1 + 14 * 8 + 1);
  EXPECT_FALSE(cell_look(0x1E, true).bold);
  EXPECT_TRUE(cell_look(0x9F, true).blink);
  EXPECT_EQ(cell_look(0x9F, true).pair, 1 + 15 * 8 + 1);
  EXPECT_FALSE(cell_look(0x1F, true).blink);
  // 8 colours: bright foregrounds are bold on the dim colour's pair.
  EXPECT_EQ(cell_look(0x1E, false).pair, 6 * 8 + 1);
  EXPECT_TRUE(cell_look(0x1E, false).bold);
  EXPECT_EQ(cell_look(0x16, false).pair, 6 * 8 + 1);
  EXPECT_FALSE(cell_look(0x16, false).bold);
  EXPECT_EQ(cell_look(0x07, false).pair, 0);   // white on black: the terminal's own colours
  EXPECT_EQ(cell_look(0x00, false).pair, 56);  // black on black takes its pair
  EXPECT_EQ(cell_look(0x08, false).pair, 56);  // dark grey of the shadows: bold black
  EXPECT_TRUE(cell_look(0x08, false).bold);

  // Every attribute gets a pair the terminal has, and two attributes share a
  // pair only when they differ in the bright bit (8 colours) or the blink bit.
  for (bool sixteen : {true, false}) {
    SCOPED_TRACE(sixteen ? "16 colours" : "8 colours");
    std::set<short> pairs;
    for (int a = 0; a < 128; ++a) {
      const auto look = cell_look(static_cast<uint8_t>(a), sixteen);
      EXPECT_GE(look.pair, sixteen ? 1 : 0);
      EXPECT_LE(look.pair, sixteen ? 128 : 63);
      pairs.insert(look.pair);
      EXPECT_EQ(cell_look(static_cast<uint8_t>(a | 0x80), sixteen).pair, look.pair);
    }
    EXPECT_EQ(pairs.size(), sixteen ? 128u : 64u);
  }
  EXPECT_TRUE(screen_diff::sixteen_colour_terminal(256, 65536));
  EXPECT_FALSE(screen_diff::sixteen_colour_terminal(8, 64));
  EXPECT_FALSE(screen_diff::sixteen_colour_terminal(16, 64));
}

// --- Headless console, text screen, clock ------------------------------------------------

TEST(ConsoleHeadless, ScriptKeysPausesActionsAndExhaustion) {
  VirtualClock clock(1000);
  HeadlessConsole con(&clock);
  int ran = 0;
  con.type("aè").pause(1500).then([&] { ++ran; }).press(key::kF1).press(key::kEsc);
  EXPECT_EQ(con.read_key(100), 'a');
  EXPECT_EQ(con.read_key(100), 138);  // typed UTF-8 arrives as CP437
  EXPECT_EQ(con.read_key(100), key::kNone);
  EXPECT_EQ(clock.monotonic_ms(), 1500);
  EXPECT_EQ(clock.now_seconds(), 1001);
  // A scan's ESC check never eats a key meant for the next screen.
  EXPECT_FALSE(con.escape_pressed());
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(con.read_key(0), key::kF1);  // the action runs before the key is read
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(con.escape_pressed());
  EXPECT_EQ(con.read_key(0), key::kNone);  // a poll on an empty script is no failure
  con.screen().write(3, 5, "DUMP", 0x07);
  try {
    con.read_key(100);
    FAIL() << "no exception";
  } catch (const KeyScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("    DUMP"), std::string::npos);
  }
  con.play({{1000, 1}, {800, 1}});
  EXPECT_EQ(con.sounds, 1);
  ASSERT_EQ(con.tones.size(), 2u);
  EXPECT_EQ(con.tones[1].hz, 800);
  con.sleep_ms(250);
  EXPECT_EQ(clock.monotonic_ms(), 1750);
}

TEST(ConsoleTextScreen, WritesAreCutAtTheEdgesAndReadBackAsUtf8) {
  TextScreen s;
  s.write(1, 78, "ABCDE", 0x1E);
  EXPECT_EQ(s.text(1, 77, 4), " ABC");
  EXPECT_EQ(s.attr(1, 80), 0x1E);
  s.put(0, 1, 'X', 0x70);
  s.put(26, 1, 'X', 0x70);
  s.put(1, 81, 'X', 0x70);
  s.set_attr(25, 81, 0x70);
  s.put(2, 1, 0, 0x07);     // NUL shows as a blank
  s.put(2, 2, 205, 0x07);   // ═
  s.put(2, 3, 25, 0x07);    // ↓
  EXPECT_EQ(s.text(2, 1, 3), " ═↓");
  EXPECT_EQ(s.row_text(3), std::string(80, ' '));
  EXPECT_EQ(s.dump().size(), 25u * 80u + 24u + 2u * 2u /* ═ and ↓ take 3 bytes */);
  ScreenStore saved = s.memory();
  s.clear(0x07);
  s.load(saved);
  EXPECT_EQ(s.text(1, 78, 3), "ABC");
}

TEST(ConsoleClock, CivilTimeOffsetsAndSettingTheTimeOfDay) {
  VirtualClock clock;
  clock.set_utc(2026, 12, 22, 10, 30, 0);
  ClockTime t = clock.now();
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 22);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.weekday, 2);  // a Tuesday

  clock.set_time_of_day(23, 59);
  t = clock.now();
  EXPECT_EQ(t.day, 22);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 0);
  clock.advance_ms(61000);  // time goes on from the new setting
  t = clock.now();
  EXPECT_EQ(t.day, 23);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 1);

  // Leap days and the turn of the century.
  for (auto [y, m, d] : {std::tuple{2024, 2, 29}, {2000, 2, 29}, {1999, 12, 31}, {2100, 3, 1}, {1969, 12, 31}}) {
    ClockTime c = to_clock_time(from_civil(y, m, d, 12, 0, 0));
    EXPECT_EQ(c.year, y);
    EXPECT_EQ(c.month, m);
    EXPECT_EQ(c.day, d);
  }
  EXPECT_EQ(to_clock_time(from_civil(2100, 2, 28, 0, 0, 0) + 86400).month, 3);  // 2100 is no leap year

  // The system clock moves by the offset only.
  SystemClock sys;
  const int64_t before = sys.now_seconds();
  sys.set_offset_seconds(3600);
  EXPECT_GE(sys.now_seconds() - before, 3600);
  EXPECT_LE(sys.now_seconds() - before, 3602);
}

}  // namespace

// The terminal in every locale and on terminals without colours: the
// stand-ins a screen cell gets in each charset, the text printed around the
// screens, the monochrome look, and the refusals of unusable terminals.
#include <gtest/gtest.h>

#include <string>

#include "common/cp437.h"
#include "logbook/core/config.h"
#include "logbook/core/rivanto.h"
#include "platform/terminal_console.h"
#include "support/program_run.h"
#include "support/station.h"

namespace {

using cp437::Charset;
constexpr Charset kCharsets[] = {Charset::kUtf8, Charset::kLatin1, Charset::kLatin9, Charset::kAscii};

// One glyph table: what each charset shows for a CP437 byte, as the glyph
// (U+...) or as the line-drawing letter of the terminal's set.
TEST(TerminalLocale, GlyphTableAcrossCharsets) {
  struct Want {
    char32_t glyph;
    char line;
  };
  struct Case {
    const char* what;
    uint8_t b;
    Want utf8, latin1, latin9, ascii;
  } cases[] = {
      {"double line", 0xCD, {U'═', 0}, {0, 'q'}, {0, 'q'}, {0, 'q'}},
      {"double corner", 0xC9, {U'╔', 0}, {0, 'l'}, {0, 'l'}, {0, 'l'}},
      {"double tee", 0xB9, {U'╣', 0}, {0, 'u'}, {0, 'u'}, {0, 'u'}},
      {"single vertical", 0xB3, {U'│', 0}, {0, 'x'}, {0, 'x'}, {0, 'x'}},
      {"cross", 0xC5, {U'┼', 0}, {0, 'n'}, {0, 'n'}, {0, 'n'}},
      {"full block of the logo", 0xDB, {U'█', 0}, {0, '0'}, {0, '0'}, {0, '0'}},
      {"upper half block of the shading", 0xDF, {U'▀', 0}, {0, 'a'}, {0, 'a'}, {0, 'a'}},
      {"cursor block", 0xFE, {U'■', 0}, {0, '0'}, {0, '0'}, {0, '0'}},
      {"up arrow of the help", 0x18, {U'↑', 0}, {0, '-'}, {0, '-'}, {0, '-'}},
      {"down arrow of the help", 0x19, {U'↓', 0}, {0, '.'}, {0, '.'}, {0, '.'}},
      {"a grave", 0x85, {U'à', 0}, {U'à', 0}, {U'à', 0}, {U'a', 0}},
      {"E acute", 0x90, {U'É', 0}, {U'É', 0}, {U'É', 0}, {U'E', 0}},
      {"degree: Latin-1 has it, ASCII draws the sign", 0xF8, {U'°', 0}, {U'°', 0}, {U'°', 0}, {0, 'f'}},
      {"one half: Latin-9 lacks it", 0xAB, {U'½', 0}, {U'½', 0}, {U'?', 0}, {U'?', 0}},
      {"greek alpha: plain letter", 0xE0, {U'α', 0}, {U'a', 0}, {U'a', 0}, {U'a', 0}},
      {"ESC's glyph never a control byte", 0x1B, {U'←', 0}, {0, ','}, {0, ','}, {0, ','}},
      {"NUL is a blank", 0x00, {U' ', 0}, {U' ', 0}, {U' ', 0}, {U' ', 0}},
      {"ASCII letter", 'A', {U'A', 0}, {U'A', 0}, {U'A', 0}, {U'A', 0}},
  };
  for (const Case& c : cases) {
    const Want wants[] = {c.utf8, c.latin1, c.latin9, c.ascii};
    for (int k = 0; k < 4; ++k) {
      const cp437::Shown s = cp437::shown_as(c.b, kCharsets[k]);
      EXPECT_EQ(s.glyph, wants[k].glyph) << c.what << " charset " << k;
      EXPECT_EQ(s.line, wants[k].line) << c.what << " charset " << k;
    }
  }
}

// Every byte, in every charset, gives a printable glyph the charset has, or
// a line-drawing letter; and a cell shown blank in UTF-8 is blank
// everywhere, a filled one filled everywhere.
TEST(TerminalLocale, EveryGlyphHasAStandIn) {
  for (int b = 0; b < 256; ++b)
    for (Charset cs : kCharsets) {
      const cp437::Shown s = cp437::shown_as(static_cast<uint8_t>(b), cs);
      ASSERT_TRUE((s.glyph != 0) != (s.line != 0)) << b;
      if (s.line) {
        EXPECT_NE(std::string("qxlkmjtuvwn0a-.+,`~fgyz{}").find(s.line), std::string::npos) << b;
      } else {
        EXPECT_TRUE(s.glyph >= 0x20 && s.glyph != 0x7F && cp437::charset_has(cs, s.glyph)) << b;
        const bool blank = b == 0 || b == ' ' || b == 0xFF;
        EXPECT_EQ(s.glyph == U' ' || s.glyph == 0xA0, blank) << b;
      }
    }
}

// The main screen as each charset shows it: frames all through the
// line-drawing set outside UTF-8, the logo's blocks apart from its shading,
// and no cell lost.
TEST(TerminalLocale, MainScreenAcrossCharsets) {
  TestStation ts;
  draw_main_screen(ts.st);
  draw_main_menu_bar(ts.st);
  const TextScreen& s = ts.screen();
  for (Charset cs : {Charset::kLatin1, Charset::kAscii}) {
    std::string top, logo_row;
    for (int c = 1; c <= 80; ++c) {
      const cp437::Shown t = cp437::shown_as(s.ch(1, c), cs);
      top += t.line ? t.line : static_cast<char>(t.glyph);
      const cp437::Shown l = cp437::shown_as(s.ch(8, c), cs);
      logo_row += l.line ? l.line : static_cast<char>(l.glyph);
    }
    EXPECT_EQ(top.substr(0, 5), "lqqqq");
    EXPECT_EQ(top.substr(75), "qqqqk");
    EXPECT_EQ(top.substr(17, 48), std::string(48, 'q'));
    // Row 8 is the shading under the last row of letters.
    EXPECT_NE(logo_row.find("aaaa"), std::string::npos) << logo_row;
    EXPECT_EQ(cp437::shown_as(s.ch(11, 1), cs).line, 't');
    EXPECT_EQ(cp437::shown_as(s.ch(5, 5), cs).line, '0');
  }
}

TEST(TerminalLocale, PlainTextInEachCharset) {
  const std::string text = "Città ←[2J ½ ╔═";
  EXPECT_EQ(cp437::terminal_text(text, Charset::kUtf8), text);
  EXPECT_EQ(cp437::terminal_text(text, Charset::kLatin1), "Citt\xE0 <[2J \xBD +=");
  EXPECT_EQ(cp437::terminal_text(text, Charset::kLatin9), "Citt\xE0 <[2J ? +=");
  EXPECT_EQ(cp437::terminal_text(text, Charset::kAscii), "Citta <[2J ? +=");
  struct Name {
    const char* codeset;
    Charset cs;
  } names[] = {{"UTF-8", Charset::kUtf8},      {"utf8", Charset::kUtf8},
               {"ISO-8859-1", Charset::kLatin1}, {"ISO-8859-15", Charset::kLatin9},
               {"ANSI_X3.4-1968", Charset::kAscii}, {"KOI8-R", Charset::kAscii}};
  for (const Name& n : names) EXPECT_EQ(cp437::charset_of(n.codeset), n.cs) << n.codeset;
}

TEST(TerminalLook, MonochromeAttributes) {
  struct Case {
    const char* what;
    uint8_t a;
    bool reverse, bold, blink, hidden;
  } cases[] = {
      {"menu text, windows, fields: black on white", 0x70, true, false, false, false},
      {"hot key: bright white on black", 0x0F, false, true, false, false},
      {"frames and data: white on black", 0x07, false, false, false, false},
      {"logo shading: black on black", 0x00, false, false, false, true},
      {"answer marker: blinking black on white", 0xF0, true, false, true, false},
      {"alert: blinking bright white", 0x8F, false, true, true, false},
      {"white on white", 0x77, true, false, false, true},
      {"colour attribute yellow on blue", 0x1E, false, true, false, false},
  };
  for (const Case& c : cases) {
    const terminal_look::Mono m = terminal_look::mono(c.a);
    EXPECT_EQ(m.reverse, c.reverse) << c.what;
    EXPECT_EQ(m.bold, c.bold) << c.what;
    EXPECT_EQ(m.blink, c.blink) << c.what;
    EXPECT_EQ(m.hidden, c.hidden) << c.what;
  }
}

// A terminal without colours gets the monochrome palette even when the
// configuration asks for colours: the menu texts are reverse video, their hot
// keys bold outside it, the logo's letters shown and their shading hidden.
TEST(TerminalLook, DeviceWithoutColoursUsesTheMonochromePalette) {
  TestStation ts;
  ts.console.colour_device = false;
  ts.st.config.video_mode = 'C';
  apply_config(ts.st);
  EXPECT_FALSE(ts.st.palette.colour);
  draw_main_screen(ts.st);
  draw_main_menu_bar(ts.st);
  const TextScreen& s = ts.screen();
  ASSERT_EQ(ts.text(25, 2, 5), "Mondo");
  const terminal_look::Mono key = terminal_look::mono(s.attr(25, 2));
  const terminal_look::Mono text = terminal_look::mono(s.attr(25, 3));
  EXPECT_TRUE(text.reverse && !text.hidden);
  EXPECT_TRUE(key.bold && !key.reverse && !key.hidden);
  const terminal_look::Mono letter = terminal_look::mono(s.attr(4, 5));
  const terminal_look::Mono shade = terminal_look::mono(s.attr(8, 6));
  ASSERT_EQ(s.ch(4, 5), 219);
  EXPECT_FALSE(letter.hidden);
  EXPECT_TRUE(shade.hidden);
  // The field cursor over the blue areas (blinking black on blue) blinks in
  // reverse video instead of vanishing; in a window it is unchanged.
  const terminal_look::Mono cursor = terminal_look::mono(ts.st.palette.attr(kBlinkBlack, kBlue));
  EXPECT_TRUE(cursor.blink && cursor.reverse && !cursor.hidden);
  EXPECT_EQ(ts.st.palette.attr(kBlinkBlack, kWhite), 0xF0);
  // With colours the configured mode holds.
  ts.console.colour_device = true;
  apply_config(ts.st);
  EXPECT_TRUE(ts.st.palette.colour);
}

TEST(TerminalRefusal, UnusableTerminalsAreNamed) {
  struct Case {
    bool in, out;
    const char* term;
    bool found, moves;
    const char* says;  // nullptr: usable
  } cases[] = {
      {true, true, "xterm-256color", true, true, nullptr},
      {true, true, "vt220", true, true, nullptr},
      {false, true, "xterm", true, true, "lo standard input non è un terminale"},
      {true, false, "xterm", true, true, "lo standard output non è un terminale"},
      {true, true, nullptr, false, false, "TERM non è impostata"},
      {true, true, "", false, false, "TERM non è impostata"},
      {true, true, "nosuchterm", false, false, "TERM=nosuchterm"},
      {true, true, "dumb", true, false, "TERM=dumb"},
      {true, true, "bad\x1b[2J", false, false, "TERM=bad←[2J"},
  };
  for (const Case& c : cases) {
    const auto why = terminal_look::refusal(c.in, c.out, c.term, c.found, c.moves);
    if (!c.says) {
      EXPECT_FALSE(why) << *why;
      continue;
    }
    ASSERT_TRUE(why) << c.says;
    EXPECT_NE(why->find(c.says), std::string::npos) << *why;
    EXPECT_EQ(why->find('\n'), std::string::npos);
  }
}

// The programs themselves, without a terminal: one line on standard error,
// status 2, and nothing else done (no file written in the directory).
TEST(TerminalRefusal, FullScreenProgramsStartedWithoutATerminal) {
  TempDir tmp;
  for (const char* program : {"rivanto", "rivamig"}) {
    const ProgramRun r = run_program(tmp.path(), program, "", "2>&1 </dev/null | cat");
    EXPECT_EQ(r.output, std::string(program) +
                            ": lo standard input non è un terminale: il programma va avviato in un terminale\n")
        << program;
    const ProgramRun s = run_program(tmp.path(), program, "", "</dev/null >/dev/null 2>&1; echo $?");
    EXPECT_EQ(s.output, "2\n") << program;
    // In the C locale the line is plain ASCII.
    const ProgramRun c = run_program(tmp.path(), program, "", "2>&1 </dev/null | cat", "C");
    EXPECT_EQ(c.output, std::string(program) +
                            ": lo standard input non e un terminale: il programma va avviato in un terminale\n")
        << program;
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

}  // namespace

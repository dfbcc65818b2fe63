#include "platform/terminal_console.h"

#define _XOPEN_SOURCE_EXTENDED 1
#include <ncursesw/curses.h>

#include <langinfo.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "common/cp437.h"
#include "platform/key_map.h"
#include "platform/screen_diff.h"

// Last: terminfo's capability macros (lines, columns, bell ...) would clash
// with names above.
#include <ncursesw/term.h>

namespace {
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the curses order.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kPresentIntervalMs = 40;
constexpr int kKeyPollIntervalMs = 10;  // escape_pressed polls the terminal at most this often
// A terminfo string capability the terminal has.
bool has_string_cap(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}
}  // namespace

namespace terminal_look {

Mono mono(uint8_t a) {
  const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  Mono m{};
  m.reverse = bg == 7;
  m.hidden = (fg & 7) == bg;
  m.bold = fg >= 8 && !m.hidden;
  m.blink = (a & 0x80) != 0;
  return m;
}

std::optional<std::string> refusal(bool stdin_terminal, bool stdout_terminal, const char* term, bool term_found,
                                   bool term_moves_cursor) {
  if (!stdin_terminal) return "lo standard input non è un terminale: il programma va avviato in un terminale";
  if (!stdout_terminal) return "lo standard output non è un terminale: il programma va avviato in un terminale";
  if (term == nullptr || *term == '\0') return "la variabile TERM non è impostata: il tipo di terminale è sconosciuto";
  const std::string name = cp437::glyph_text(term);
  if (!term_found) return "terminale sconosciuto: TERM=" + name + " non ha una descrizione terminfo";
  if (!term_moves_cursor || name == "dumb")
    return "il terminale TERM=" + name + " non sa posizionare il cursore: serve uno schermo di 80x25";
  return std::nullopt;
}

}  // namespace terminal_look

std::optional<std::string> TerminalConsole::refusal() {
  const bool in_tty = isatty(STDIN_FILENO) == 1, out_tty = isatty(STDOUT_FILENO) == 1;
  const char* term = std::getenv("TERM");
  bool found = false, moves = false;
  if (in_tty && out_tty && term && *term) {
    // Reading the description changes no terminal mode; the description is
    // dropped again, initscr reads it afresh.
    int err = 0;
    if (setupterm(term, STDOUT_FILENO, &err) == OK) {
      found = true;
      moves = has_string_cap("cup");
      del_curterm(cur_term);
      cur_term = nullptr;
    }
  }
  return terminal_look::refusal(in_tty, out_tty, term, found, moves);
}

TerminalConsole::TerminalConsole(bool ring_bell) : bell_(ring_bell) {
  std::setlocale(LC_ALL, "");
  charset_ = cp437::charset_of(nl_langinfo(CODESET));
  // ESC must be answered at once; sequences from the terminal arrive within
  // a few milliseconds.
  set_escdelay(key_map::kEscDelayMs);
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // Home and End as terminals send them whatever TERM says (tmux and screen
  // send the vt220 forms that xterm's description lacks).
  define_key("\033[1~", KEY_HOME);
  define_key("\033[7~", KEY_HOME);
  define_key("\033[H", KEY_HOME);
  define_key("\033OH", KEY_HOME);
  define_key("\033[4~", KEY_END);
  define_key("\033[8~", KEY_END);
  define_key("\033[F", KEY_END);
  define_key("\033OF", KEY_END);
  meta(stdscr, TRUE);
  curs_set(0);
  scrollok(stdscr, FALSE);
  // Without an alternate screen the program's screen stays on display after
  // it ends: the destructor clears it.
  alternate_screen_ = has_string_cap("smcup") && has_string_cap("rmcup");
  // Fewer than 8 colours is a monochrome terminal.
  colours_ = has_colors() && tigetnum("colors") >= 8;
  if (colours_) {
    start_color();
    // A terminal of 8 colours (the Linux console, TERM=xterm, screen) has
    // only 64 pairs: bright foregrounds become bold there.
    many_colors_ = screen_diff::sixteen_colour_terminal(COLORS, COLOR_PAIRS);
    for (int fg = 0; fg < (many_colors_ ? 16 : 8); ++fg)
      for (int bg = 0; bg < 8; ++bg) {
        short f = kPcToCurses[fg & 7];
        if (fg >= 8) f = static_cast<short>(f + 8);
        short pair = screen_diff::cell_look(static_cast<uint8_t>(fg | bg << 4), many_colors_).pair;
        if (pair > 0) init_pair(pair, f, kPcToCurses[bg]);
      }
  }
}

TerminalConsole::~TerminalConsole() {
  endwin();
  if (!alternate_screen_) {
    // endwin leaves the cursor on the last row; the lines printed next start
    // on a clear screen instead.
    if (has_string_cap("clear")) putp(tigetstr("clear"));
    std::fflush(stdout);
  }
}

int64_t TerminalConsole::now_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TerminalConsole::too_small() const { return LINES < kRows || COLS < kCols; }

void TerminalConsole::draw(bool force) {
  if (too_small()) {
    if (!small_shown_) {
      erase();
      const std::string text[] = {"Terminale troppo piccolo:", "servono 80 colonne e 25 righe,",
                                  "ora " + std::to_string(COLS) + "x" + std::to_string(LINES) + "."};
      for (int i = 0; i < 3 && i < LINES; ++i) mvaddnstr(i, 0, text[i].c_str(), COLS);
      refresh();
      small_shown_ = true;
      shown_valid_ = false;
    }
    return;
  }
  if (small_shown_) {
    small_shown_ = false;
    erase();
    force = true;
  }
  const ScreenStore& mem = screen_.memory();
  screen_diff::CellList cells;
  const int n = screen_diff::changed_cells(force || !shown_valid_ ? nullptr : &shown_, mem, cells);
  for (int k = 0; k < n; ++k) {
    const int cell = cells[static_cast<size_t>(k)];
    const uint8_t ch = mem[static_cast<size_t>(cell) * 2], a = mem[static_cast<size_t>(cell) * 2 + 1];
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool hidden = false;
    if (colours_) {
      const screen_diff::CellLook look = screen_diff::cell_look(a, many_colors_);
      if (look.blink) attrs |= A_BLINK;
      if (look.bold) attrs |= A_BOLD;
      pair = look.pair;
    } else {
      const terminal_look::Mono m = terminal_look::mono(a);
      if (m.reverse) attrs |= A_REVERSE;
      if (m.bold) attrs |= A_BOLD;
      if (m.blink) attrs |= A_BLINK;
      hidden = m.hidden;
    }
    const cp437::Shown shown = hidden ? cp437::Shown{U' ', 0} : cp437::shown_as(ch, charset_);
    const int y = cell / kCols, x = cell % kCols;
    if (shown.line) {
      mvaddch(y, x, NCURSES_ACS(shown.line) | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
    } else {
      wchar_t wc[2] = {static_cast<wchar_t>(shown.glyph), 0};
      cchar_t cc;
      setcchar(&cc, wc, attrs, pair, nullptr);
      mvadd_wch(y, x, &cc);
    }
  }
  shown_ = mem;
  shown_valid_ = true;
  if (n > 0 || force) refresh();
  last_present_ms_ = now_ms();
}

void TerminalConsole::present() {
  if (now_ms() - last_present_ms_ >= kPresentIntervalMs) draw(false);
}

int TerminalConsole::translate(int wch, bool is_keycode) const {
  return key_map::pc_key_from_curses(wch, is_keycode);
}

int TerminalConsole::read_key(int timeout_ms) {
  if (timeout_ms > 0)
    draw(false);
  else
    present();
  timeout(timeout_ms);
  wint_t wch;
  int rc = get_wch(&wch);
  if (rc == ERR) return key::kNone;
  if (rc == KEY_CODE_YES && wch == KEY_RESIZE) {
    shown_valid_ = false;
    small_shown_ = false;
    clearok(curscr, TRUE);
    draw(true);
    return key::kNone;
  }
  return translate(static_cast<int>(wch), rc == KEY_CODE_YES);
}

bool TerminalConsole::escape_pressed() {
  // Scans ask for every record; the terminal is polled (a system call) only
  // every few milliseconds, which still sees ESC as soon as a person can.
  const int64_t now = now_ms();
  if (now - last_present_ms_ >= kPresentIntervalMs) draw(false);
  if (now - last_key_poll_ms_ < kKeyPollIntervalMs) return false;
  last_key_poll_ms_ = now;
  bool esc = false;
  for (;;) {
    int k = read_key(0);
    if (k == key::kNone) break;
    if (k == key::kEsc) esc = true;
  }
  return esc;
}

void TerminalConsole::flush_keys() { flushinp(); }

void TerminalConsole::play(std::initializer_list<Tone>) {
  if (bell_) ::beep();
}

void TerminalConsole::sleep_ms(int ms) {
  draw(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TerminalConsole::suspend() {
  def_prog_mode();
  endwin();
}

void TerminalConsole::resume() {
  reset_prog_mode();
  clearok(curscr, TRUE);
  shown_valid_ = false;
  draw(true);
}

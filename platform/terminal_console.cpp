#include "platform/terminal_console.h"

#define _XOPEN_SOURCE_EXTENDED 1
#include <ncursesw/curses.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>

#include "common/cp437.h"
#include "platform/key_map.h"
#include "platform/screen_diff.h"

namespace {
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the curses order.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kPresentIntervalMs = 40;
constexpr int kKeyPollIntervalMs = 10;  // escape_pressed polls the terminal at most this often
}  // namespace

TerminalConsole::TerminalConsole(bool bell) : bell_(bell) {
  std::setlocale(LC_ALL, "");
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
  if (has_colors()) {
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

TerminalConsole::~TerminalConsole() { endwin(); }

int64_t TerminalConsole::now_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TerminalConsole::too_small() const { return LINES < kRows || COLS < kCols; }

void TerminalConsole::draw(bool force) {
  if (too_small()) {
    if (!small_shown_) {
      erase();
      const std::string lines[] = {"Terminale troppo piccolo:", "servono 80 colonne e 25 righe,",
                                   "ora " + std::to_string(COLS) + "x" + std::to_string(LINES) + "."};
      for (int i = 0; i < 3 && i < LINES; ++i) mvaddnstr(i, 0, lines[i].c_str(), COLS);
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
  const bool colours = has_colors();
  screen_diff::CellList cells;
  const int n = screen_diff::changed_cells(force || !shown_valid_ ? nullptr : &shown_, mem, cells);
  for (int k = 0; k < n; ++k) {
    const int cell = cells[static_cast<size_t>(k)];
    const uint8_t ch = mem[static_cast<size_t>(cell) * 2], a = mem[static_cast<size_t>(cell) * 2 + 1];
    const screen_diff::CellLook look = screen_diff::cell_look(a, many_colors_);
    attr_t attrs = A_NORMAL;
    if (look.blink) attrs |= A_BLINK;
    if (look.bold) attrs |= A_BOLD;
    wchar_t wc[2] = {static_cast<wchar_t>(ch == 0 ? U' ' : cp437::to_unicode(ch)), 0};
    cchar_t cc;
    setcchar(&cc, wc, attrs, colours ? look.pair : 0, nullptr);
    mvadd_wch(cell / kCols, cell % kCols, &cc);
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

#include "platform/terminal_console.h"

#define _XOPEN_SOURCE_EXTENDED 1
#include <ncursesw/curses.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>

#include "common/cp437.h"

namespace {
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the curses order.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kPresentIntervalMs = 40;
}  // namespace

TerminalConsole::TerminalConsole(bool bell) : bell_(bell) {
  std::setlocale(LC_ALL, "");
  // ESC must be answered at once; sequences from the terminal arrive within
  // a few milliseconds.
  set_escdelay(25);
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  curs_set(0);
  scrollok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    many_colors_ = COLORS >= 16;
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg) {
        short f = kPcToCurses[fg & 7];
        if (many_colors_ && fg >= 8) f = static_cast<short>(f + 8);
        init_pair(static_cast<short>(1 + fg * 8 + bg), f, kPcToCurses[bg]);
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
  bool any = false;
  for (int i = 0; i < kScreenBytes; i += 2) {
    if (!force && shown_valid_ && mem[i] == shown_[i] && mem[i + 1] == shown_[i + 1]) continue;
    int cell = i / 2;
    int row = cell / kCols, col = cell % kCols;
    uint8_t ch = mem[i], a = mem[i + 1];
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    attr_t attrs = A_NORMAL;
    if (a & 0x80) attrs |= A_BLINK;
    if (!many_colors_ && fg >= 8) attrs |= A_BOLD;
    wchar_t wc[2] = {static_cast<wchar_t>(ch == 0 ? U' ' : cp437::to_unicode(ch)), 0};
    cchar_t cc;
    setcchar(&cc, wc, attrs, has_colors() ? static_cast<short>(1 + fg * 8 + bg) : 0, nullptr);
    mvadd_wch(row, col, &cc);
    any = true;
  }
  shown_ = mem;
  shown_valid_ = true;
  if (any || force) refresh();
  last_present_ms_ = now_ms();
}

void TerminalConsole::present() {
  if (now_ms() - last_present_ms_ >= kPresentIntervalMs) draw(false);
}

int TerminalConsole::translate(int wch, bool is_keycode) const {
  if (is_keycode) {
    if (wch >= KEY_F(1) && wch <= KEY_F(10)) return key::kExtended + 59 + (wch - KEY_F(1));
    switch (wch) {
      case KEY_UP: return key::kUp;
      case KEY_DOWN: return key::kDown;
      case KEY_LEFT: return key::kLeft;
      case KEY_RIGHT: return key::kRight;
      case KEY_HOME: return key::kHome;
      case KEY_END: return key::kEnd;
      case KEY_PPAGE: return key::kPgUp;
      case KEY_NPAGE: return key::kPgDn;
      case KEY_IC: return key::kIns;
      case KEY_DC: return key::kDel;
      case KEY_BACKSPACE: return key::kBackspace;
      case KEY_ENTER: return key::kEnter;
      default: return key::kNone;
    }
  }
  if (wch == '\n' || wch == '\r') return key::kEnter;
  if (wch == 127) return key::kBackspace;
  if (wch < 128) return wch == 0 ? key::kNone : wch;
  uint8_t b = cp437::from_unicode(static_cast<char32_t>(wch));
  return b ? b : key::kNone;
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
  present();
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

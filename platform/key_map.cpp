/*
 * Turns one curses result into one PC key code, with separate paths for key codes and characters.
 */
#include "platform/key_map.h"

#include <ncursesw/curses.h>

#include "common/cp437.h"
#include "platform/keys.h"

namespace key_map {

int pc_key_from_curses(int wch, bool is_keycode) {
  if (is_keycode) {
    // Curses numbers its function keys consecutively, so F3 becomes kF1 + 2; F11 and above fall
    // through to kNone.
    if (wch >= KEY_F(1) && wch <= KEY_F(10)) return key::kF1 + (wch - KEY_F(1));
    switch (wch) {
      case KEY_UP: return key::kUp;
      case KEY_DOWN: return key::kDown;
      case KEY_LEFT: return key::kLeft;
      case KEY_RIGHT: return key::kRight;
      // Keypad corners come as KEY_A1 ... KEY_C3 on some terminals, Home and
      // End as Find and Select on others.
      case KEY_HOME: case KEY_A1: case KEY_FIND: return key::kHome;
      case KEY_END: case KEY_C1: case KEY_SELECT: return key::kEnd;
      case KEY_PPAGE: case KEY_A3: return key::kPgUp;
      case KEY_NPAGE: case KEY_C3: return key::kPgDn;
      case KEY_IC: return key::kIns;
      case KEY_DC: return key::kDel;
      case KEY_BACKSPACE: return key::kBackspace;
      case KEY_ENTER: return key::kEnter;
      default: return key::kNone;
    }
  }
  // Line feed and DEL are caught before the ASCII range passes through unchanged, or they would
  // come out as 10 and 127. ESC and Tab need no case, as their PC codes equal their ASCII values.
  if (wch == '\n' || wch == '\r') return key::kEnter;
  if (wch == 127) return key::kBackspace;
  if (wch <= 0) return key::kNone;
  if (wch < 128) return wch;
  uint8_t b = cp437::from_unicode(static_cast<char32_t>(wch));
  return b ? b : key::kNone;
}

}  // namespace key_map

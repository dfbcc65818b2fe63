// Terminal keys as PC key codes. The terminal backend reads keys with
// curses' get_wch, which gives a character or a KEY_* key code; the screens
// expect the PC codes of platform/keys.h. The mapping is a pure function so
// it is tested without a terminal.
#pragma once

namespace key_map {
// Milliseconds curses waits after ESC for the rest of an escape sequence:
// short, so a lone ESC answers at once.
constexpr int kEscDelayMs = 25;

// PC key code of what get_wch returned: `wch` is a character (Unicode code
// point) when is_keycode is false, a curses KEY_* code when true. Enter is 13
// whether the terminal sends CR or LF; DEL and KEY_BACKSPACE are Backspace;
// characters outside ASCII become their CP437 codes. key::kNone for keys the
// logbook has no use for (and characters CP437 lacks).
int pc_key_from_curses(int wch, bool is_keycode);
}  // namespace key_map

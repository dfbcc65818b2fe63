#include "logbook/core/ui.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/cp437.h"
#include "common/help_file.h"
#include "common/station_files.h"
#include "logbook/core/correct.h"
#include "logbook/core/udp_log.h"

namespace {
constexpr int kPollMs = 100;  // key-wait loops sleep this long between polls

}  // namespace

std::string two_digits(int v) {
  // Keeps the last two digits and pads them: 2024 gives "24", 2005 gives "05".
  std::string s = std::to_string(v % 100);
  return s.size() < 2 ? "0" + s : s;
}

std::string today_qso_date(AppState& st) {
  ClockTime t = st.clock().now();
  return two_digits(t.day) + "." + two_digits(t.month) + "." + two_digits(t.year);
}

// --- Text output -----------------------------------------------------------

void set_colour(AppState& st, int fg, int bg) { st.colour = st.palette.attr(fg, bg); }

void put(AppState& st, int row, int col, std::string_view utf8) {
  st.screen().write(row, col, cp437::from_utf8(utf8), st.colour);
}

void put(AppState& st, int row, int col, std::string_view utf8, int fg, int bg) {
  set_colour(st, fg, bg);
  put(st, row, col, utf8);
}

void put_raw(AppState& st, int row, int col, std::string_view bytes) {
  for (size_t k = 0; k < bytes.size(); ++k) {
    uint8_t b = static_cast<uint8_t>(bytes[k]);
    // The bytes are already CP437 and are not converted; a NUL, as in an unfilled fixed field, is
    // shown as a blank.
    st.screen().put(row, col + static_cast<int>(k), b == 0 ? ' ' : b, st.colour);
  }
}

void put_repeat(AppState& st, int row, int col, std::string_view glyph, int n) {
  std::string g = cp437::from_utf8(glyph);
  for (int k = 0; k < n; ++k) st.screen().write(row, col + k * static_cast<int>(g.size()), g, st.colour);
}

std::string spaced(long long n) { return " " + std::to_string(n) + " "; }

// --- Keys ------------------------------------------------------------------

int wait_key(AppState& st, KeyWait how) {
  // Polls instead of blocking, so that the status line is refreshed at least about every 100 ms
  // while nothing is typed.
  for (;;) {
    refresh_status_line(st);
    int k = st.console().read_key(kPollMs);
    if (k == key::kNone) continue;
    if (k == key::kTab && how.tab_hotkey && !st.packet.terminal_on_screen) {
      // The Tab is not handed to the caller: it is left in last_key, the refresh opens the
      // terminal from there, and the wait then goes on.
      st.last_key = k;
      refresh_status_line(st);
      continue;
    }
    return how.upcase ? cp437::upcase(k) : k;
  }
}

int wait_for_keys(AppState& st, std::string_view keys) {
  for (;;) {
    int k = wait_key(st);
    // Extended codes are ruled out before the cast, because cutting one down to a char could make
    // it equal to a listed letter.
    if (k == key::kEsc || (!key::is_extended(k) && k > 0 && keys.find(static_cast<char>(k)) != std::string_view::npos))
      return k;
  }
}

bool wait_enter_or_esc(AppState& st) {
  for (;;) {
    int k = wait_key(st);
    if (k == key::kEnter) return true;
    if (k == key::kEsc) return false;
  }
}

void wait_for_esc(AppState& st, bool tab_hotkey) {
  while (wait_key(st, {tab_hotkey, true}) != key::kEsc) {
  }
}

void wait_ms_or_key(AppState& st, int ms) {
  // Measured on the monotonic clock, so setting the time of day does not stretch or cut the wait.
  // The key that ends it is consumed, and the 50 ms sleep may carry the wait slightly past its
  // end.
  int64_t end = st.clock().monotonic_ms() + ms;
  while (st.clock().monotonic_ms() < end) {
    refresh_status_line(st);
    if (st.console().read_key(0) != key::kNone) return;
    st.console().sleep_ms(50);
  }
}

// --- StatusLine --------------------------------------------------------------

void refresh_status_line(AppState& st) {
  uint8_t saved = st.colour;
  PacketState& pk = st.packet;
  if (pk.connected && !pk.terminal_on_screen && pk.data_waiting && !pk.data_alert && pk.data_waiting()) {
    if (pk.bell_on)
      for (int i = 0; i < 5; ++i) beep(st);
    pk.data_alert = true;
  }
  if (st.last_key == key::kTab && !pk.terminal_on_screen && pk.open_terminal) {
    st.last_key = key::kNone;
    save_screen(st);
    pk.open_terminal();
    restore_screen(st);
  }
  st.last_key = key::kNone;
  // QSOs from the digital-mode programs land while any screen waits.
  poll_udp_log(st);

  ClockTime t = st.clock().now();
  st.today_text = two_digits(t.day) + "." + two_digits(t.month) + "." + std::to_string(t.year);
  if (pk.data_alert && pk.connected && !pk.terminal_on_screen) {
    st.colour = st.palette.alert_on(kBlue);
    put(st, 1, 7, "QTC PACKET");
  } else {
    put(st, 1, 7, st.today_text, kYellow, kBlue);
  }
  put(st, 1, 66, " " + two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second) + " ", kYellow, kBlue);
  if (st.live_clock_on && flag(st.config.opt_real_time) && st.contest_entry && !pk.terminal_on_screen) {
    put(st, 10, 2, two_digits(t.day) + two_digits(t.month) + two_digits(t.year), kLightCyan, kBlue);
    put(st, 10, 10, two_digits(t.hour) + two_digits(t.minute));
  }
  st.colour = saved;
}

void hide_clock(AppState& st) {
  uint8_t saved = st.colour;
  // Ten cells, the width of the clock with its two blanks. The next refresh_status_line writes the
  // clock again, so this lasts only until the next key wait.
  put(st, 1, 66, "══════════", kYellow, kBlue);
  st.colour = saved;
}

void beep(AppState& st) { st.console().play({{1000, 1}, {800, 1}}); }

// --- Windows and frames -----------------------------------------------------

void open_window(AppState& st, int top, int left, int bottom, int right) {
  // The shadow comes first: it darkens the attributes of two columns to the right and one row
  // below, leaving the characters there readable. The frame is drawn after it, and black on white
  // stays the current colour for the window's text.
  TextScreen& s = st.screen();
  const int step = st.palette.shadow_step;
  const int big = st.palette.colour ? 80 : 97;
  // In C++ the remainder of a negative number is negative, so 256 is added to stay within a byte:
  // -80 becomes 176.
  auto darken = [&](int a, int c) { return static_cast<uint8_t>(((a - step - c) % 256 + 256) % 256); };
  // Lives beyond the loop because the bottom shadow uses the value chosen on the last row handled;
  // it is still 0 when the window reaches the right edge of the screen.
  int c = 0;
  for (int r = top + 1; r <= bottom + 1 && r <= kRows; ++r) {
    if (right + 1 > kCols) break;
    int a = s.attr(r, right + 1);
    c = (a - step <= 50) ? 0 : big;
    s.set_attr(r, right + 1, darken(a, c));
    if (right + 2 <= kCols) s.set_attr(r, right + 2, darken(s.attr(r, right + 2), c));
  }
  if (bottom + 1 <= kRows)
    for (int col = left + 2; col <= right; ++col) s.set_attr(bottom + 1, col, darken(s.attr(bottom + 1, col), c));

  set_colour(st, kBlack, kWhite);
  // Two blanks and two frame characters surround the run: for columns 4 to 77 it is 70, and 70 + 4
  // fills the 74 columns.
  const int run = right - left - 3;
  std::string top_line = " ╔", mid = " ║", bot = " ╚";
  for (int k = 0; k < run; ++k) {
    top_line += "═";
    mid += " ";
    bot += "═";
  }
  top_line += "╗ ";
  mid += "║ ";
  bot += "╝ ";
  put(st, top, left, top_line);
  for (int r = top + 1; r < bottom; ++r) put(st, r, left, mid);
  put(st, bottom, left, bot);
  st.colour = st.palette.key_label();
  // The column is fixed whatever the window's sides are, so a window has to span columns 33 to 48
  // for the label to fall on its frame.
  put(st, bottom, 33, " ESC per uscire ");
  set_colour(st, kBlack, kWhite);
}

void clear_window(AppState& st, int top, int left, int bottom, int right) {
  set_colour(st, kBlack, kWhite);
  // Matches the inside of the frame drawn by open_window. The floor of 0 keeps a very narrow
  // window from turning a negative width into a huge size.
  std::string blanks(static_cast<size_t>(std::max(0, right - left - 3)), ' ');
  for (int r = top + 1; r < bottom; ++r) put(st, r, left + 2, blanks);
}

// Built once and then shared. The gaps at columns 6 to 17 and 66 to 75 are where
// refresh_status_line writes the date and the clock; 5 + 12 + 48 + 10 + 5 makes 80 columns.
const std::string& top_frame_line() {
  static const std::string line = [] {
    std::string s = "╔════" + std::string(12, ' ');
    for (int c = 18; c <= 65; ++c) s += "═";
    return s + std::string(10, ' ') + "════╗";
  }();
  return line;
}

std::string frame_line(std::string_view left, std::string_view fill, std::string_view right) {
  std::string s(left);
  for (int k = 0; k < 78; ++k) s += fill;
  return s + std::string(right);
}

void draw_esc_frame(AppState& st) {
  set_colour(st, kYellow, kBlue);
  put(st, 1, 1, top_frame_line());
  const std::string mid = frame_line("║", " ", "║");
  for (int r = 2; r <= 24; ++r) put(st, r, 1, mid);
  put(st, 25, 1, frame_line("╚", "═", "╝"));
  put(st, 25, 33, " ESC per uscire ", kBrightWhite, kBlue);
  set_colour(st, kYellow, kBlue);
}

void clear_lower_screen(AppState& st) {
  set_colour(st, kLightCyan, kBlue);
  // Stays within columns 2 to 79, so the sides of the screen frame survive.
  for (int r = 14; r <= 24; ++r) put(st, r, 2, std::string(78, ' '));
}

void answer_marker(AppState& st, int row, int col) {
  uint8_t saved = st.colour;
  put(st, row, col, "■", kBlinkBlack, kWhite);
  st.colour = saved;
}

// --- Input field ----------------------------------------------------------

FieldResult edit_field(AppState& st, FieldSettings& f) {
  // Editing takes place at the end of the text, with no moving about inside it. Enter and Left
  // wipe the cursor block, while F1, F2 and ESC leave it standing in the text colour.
  const uint8_t text_attr = st.palette.attr(f.fg, f.bg);
  const uint8_t cursor_attr = st.palette.attr(f.cursor, f.bg);
  TextScreen& s = st.screen();
  // One cell more than the length, for the cursor block behind a full field.
  auto clear_field = [&] { s.write(f.row, f.col, std::string(static_cast<size_t>(f.length) + 1, ' '), text_attr); };
  auto show = [&](const std::string& text, std::string_view tail, uint8_t tail_attr) {
    st.colour = text_attr;
    put_raw(st, f.row, f.col, text);
    s.write(f.row, f.col + static_cast<int>(text.size()), cp437::from_utf8(tail), tail_attr);
    st.colour = text_attr;
  };
  clear_field();
  std::string text = f.initial;
  for (;;) {
    show(text, "■", cursor_attr);
    int k = wait_key(st);
    switch (k) {
      case key::kEnter:
        show(text, " ", text_attr);
        return {text, FieldOutcome::kEnter};
      case key::kF1:
      case key::kF2:
        show(text, "■", text_attr);
        return {text, k == key::kF1 ? FieldOutcome::kF1 : FieldOutcome::kF2};
      case key::kEsc:
        show(text, "■", text_attr);
        // After ESC the same settings open an empty field the next time, not the old default.
        f.initial.clear();
        return {text, FieldOutcome::kEsc};
      case key::kLeft:
        show(text, " ", text_attr);
        return {text, FieldOutcome::kLeft};
      case key::kBackspace:
        if (!text.empty()) {
          text.pop_back();
          clear_field();
        }
        break;
      case key::kF3:
        if (f.on_f3) {
          f.on_f3(text);
          // The handler may leave more text than the field holds; it is cut so that the redraw
          // stays within the cells that clear_field wipes.
          if (static_cast<int>(text.size()) > f.length) text.resize(static_cast<size_t>(f.length));
          clear_field();
        }
        break;
      default:
        if (!key::is_extended(k) && k >= f.lowest && k <= f.highest && static_cast<int>(text.size()) < f.length)
          text += static_cast<char>(k);
        break;
    }
  }
}

FieldSettings field_settings(int row, int col, int length, int lowest, int highest, std::string initial) {
  FieldSettings f;
  f.row = row;
  f.col = col;
  f.length = length;
  f.lowest = lowest;
  f.highest = highest;
  f.initial = std::move(initial);
  return f;
}

// Only Enter and ESC end the input here: after F1, F2 or Left the text typed so far becomes the
// initial text and editing resumes. An empty string therefore means Enter on an empty field, and
// nullopt means ESC.
std::optional<std::string> read_field(AppState& st, FieldSettings& f) {
  for (;;) {
    FieldResult r = edit_field(st, f);
    if (r.outcome == FieldOutcome::kEsc) return std::nullopt;
    if (r.outcome == FieldOutcome::kEnter) return r.text;
    f.initial = r.text;
  }
}

bool read_field(AppState& st, FieldSettings& f, std::string* text) {
  auto t = read_field(st, f);
  // On ESC the caller's string keeps its old value.
  if (t) *text = *t;
  return t.has_value();
}

YesNo ask_yes_no(AppState& st) {
  for (;;) {
    int k = wait_key(st);
    if (k == 'S' || k == 'Y') return YesNo::kYes;
    if (k == 'N') return YesNo::kNo;
    if (k == key::kEsc) return YesNo::kEscape;
  }
}

// --- MenuBar ---------------------------------------------------------------

int menu_entry(AppState& st, int row, int col, std::string_view key_label, std::string_view text) {
  st.colour = st.palette.key_label();
  put(st, row, col, key_label);
  // Measured after conversion to CP437, one byte to a cell; the UTF-8 length would count an
  // accented letter twice and push the next entry too far right.
  col += static_cast<int>(cp437::from_utf8(key_label).size());
  st.colour = st.palette.menu_text();
  put(st, row, col, text);
  return col + static_cast<int>(cp437::from_utf8(text).size());
}

namespace {
template <typename Items>
void menu_bar_row(AppState& st, int row, const Items& items) {
  st.colour = st.palette.menu_text();
  put(st, row, 1, " ");
  int col = 2;
  for (const MenuItem& m : items) col = menu_entry(st, row, col, m.key, m.text);
}
}  // namespace

void draw_menu_bar(AppState& st, int row, std::initializer_list<MenuItem> items) { menu_bar_row(st, row, items); }
void draw_menu_bar(AppState& st, int row, const std::vector<MenuItem>& items) { menu_bar_row(st, row, items); }

void show_entry_menu_bar(AppState& st) {
  st.colour = st.palette.menu_text();
  put(st, 25, 1, " ");
  // The 27 blanks place F2 at column 35 and ESC at column 76, and the bar ends exactly at column
  // 80.
  int col = menu_entry(st, 25, 2, "F1", "Help" + std::string(27, ' '));
  col = menu_entry(st, 25, col, "F2", "AssegnaPaese" + std::string(27, ' '));
  menu_entry(st, 25, col, "ESC", "i ");
}

// --- Help -----------------------------------------------------------------------

void show_help(AppState& st, int topic, HelpMode mode) {
  const bool full = mode == HelpMode::kFullScreen;
  const int first_row = full ? 2 : 16, rows = full ? 23 : 7;
  const int text_col = full ? 3 : 7, width = full ? 76 : 68;
  const int mark_row = full ? 25 : 23;
  const int text_fg = full ? kLightCyan : kBlack, text_bg = full ? kBlue : kWhite;
  const int frame_fg = full ? kYellow : kBlack, frame_bg = full ? kBlue : kWhite;
  if (full) {
    draw_esc_frame(st);
    put(st, 1, 38, " HELP ", kYellow, kBlue);
  } else {
    open_window(st, 15, 4, 23, 77);
    put(st, 15, 38, " HELP ");
  }
  // A help file that cannot be read shows as a missing one.
  const HelpFile help(station_file(st.dir, "rivanto.hlp"));
  const long line_count = help.line_count();
  auto line = [&](long n) { return help.line(n); };

  // pos is the help line on the first row and topic the lowest value it may take. Each turn of the
  // loop draws a page from pos, then waits for a key that moves it.
  long pos = topic;
  bool at_top = true, at_end = false;
  for (;;) {
    long last_read = pos - 1;
    bool closed = false;
    set_colour(st, text_fg, text_bg);
    for (int r = 0; r < rows; ++r) {
      if (closed) {
        put(st, first_row + r, text_col, std::string(static_cast<size_t>(width), ' '));
        continue;
      }
      long n = pos + r;
      std::string l = line(n);
      last_read = n;
      // A topic without its closing line ends at the end of the file.
      if (static_cast<uint8_t>(l[0]) == 250 || n >= line_count) {
        // The closing line itself is not shown: this row and the rest of the page are blanked, and
        // at_end then blocks Down and PgDn.
        closed = true;
        at_end = true;
        put(st, first_row + r, text_col, std::string(static_cast<size_t>(width), ' '));
        continue;
      }
      put_raw(st, first_row + r, text_col, l.substr(0, static_cast<size_t>(width)));
    }
    auto mark = [&](int col, bool none, std::string_view arrow) {
      if (none) {
        put(st, mark_row, col, "═══", frame_fg, frame_bg);
      } else {
        st.colour = Palette::make_attr(st.palette.entry[kBrightWhite] | 16, st.palette.entry[frame_bg]);
        put(st, mark_row, col, std::string(" ") + std::string(arrow) + " ");
      }
    };
    mark(9, at_top, "↑");
    mark(69, at_end, "↓");

    long next = pos;
    for (bool moved = false; !moved;) {
      int k = wait_key(st);
      st.console().flush_keys();
      if (k == key::kEsc) {
        // Just rows 14 to 24 are blanked; what the help covered is not put back, so the caller has
        // to redraw it.
        clear_lower_screen(st);
        return;
      }
      if (k == key::kUp && !at_top) {
        // Cleared on trust: the redraw sets it again if the end is still on the page.
        at_end = false;
        next = pos - 1;
        moved = true;
      } else if (k == key::kDown && !at_end) {
        at_top = false;
        next = pos + 1;
        moved = true;
      } else if (k == key::kPgUp && !at_top) {
        at_end = false;
        next = pos - rows;
        moved = true;
      } else if (k == key::kPgDn && !at_end) {
        at_top = false;
        next = last_read + 1;
        moved = true;
      }
    }
    if (next <= topic) {
      next = topic;
      at_top = true;
    }
    pos = next;
  }
}

bool help_or_correction_key(AppState& st, int k, int help_topic, const std::function<void()>& redraw) {
  switch (k) {
    case key::kF1:
      show_help(st, help_topic, HelpMode::kFullScreen);
      redraw();
      return true;
    case 'C':
      if (!correct_qso(st)) redraw();
      return true;
    default: return false;
  }
}

// --- Misc -------------------------------------------------------------------

bool check_file_name(AppState& st, std::string_view name, FieldSettings* field) {
  // The rule of every log name (at most 8 characters, nothing that leaves
  // the station directory), typed in capitals.
  const bool ok = valid_log_name(name) && valid_file_name(name);
  if (!ok) {
    beep(st);
    // The refused name is dropped, so the next edit with these settings starts empty.
    if (field) field->initial.clear();
  }
  return ok;
}

// There is one slot, and a second save overwrites the first. The Tab terminal uses it too, so a
// screen kept here may be lost during a key wait.
void save_screen(AppState& st) { st.logbook_store = st.screen().memory(); }
void restore_screen(AppState& st) { st.screen().load(st.logbook_store); }

// --- Storage faults ------------------------------------------------------------

namespace {
// The cause of f as the file layer tells it, without its "what FILE: " part.
std::string bare_cause(const IoFailure& f) {
  std::string cause = f.storage_fault() ? storage_cause_text(f.cause) : std::string(f);
  if (!f.storage_fault()) {
    const size_t sep = cause.rfind(": ");
    if (sep != std::string::npos) cause = cause.substr(sep + 2);
  }
  return cause.empty() ? "errore sconosciuto" : cause;
}
}  // namespace

std::string failure_cause(const IoFailure& f, size_t width) {
  std::string cause = bare_cause(f) + ".";
  cause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cause[0])));
  // Cut at a character, not inside one.
  size_t chars = 0;
  for (size_t i = 0; i < cause.size(); ++i) {
    if ((static_cast<unsigned char>(cause[i]) & 0xc0) != 0x80 && chars++ == width) return cause.substr(0, i);
  }
  return cause;
}

bool storage_fault_window(AppState& st, const IoFailure& f, std::string_view next_line, bool retry,
                          std::string_view file) {
  const ScreenStore before = st.screen().memory();
  const uint8_t colour = st.colour;
  const std::string name = shown_name(std::string(f.file.empty() ? file : std::string_view(f.file)));
  std::string cause = cp437::from_utf8("Causa: " + bare_cause(f) + ".");
  if (cause.size() > 58) cause.resize(58);
  beep(st);
  open_window(st, 13, 8, 20, 73);
  put(st, 13, 35, " ATTENZIONE ");
  put_raw(st, 15, 12, cp437::from_utf8("Non riesco a scrivere il file " + name.substr(0, 26) + ":"));
  put_raw(st, 16, 12, cause);
  put(st, 17, 12, storage_cause_advice(f.cause));
  put(st, 18, 12, next_line);
  if (retry) put(st, 19, 12, "Premi INVIO per riprovare, ESC per rinunciare.");
  bool again = false;
  for (;;) {
    const int k = wait_key(st, {true, false});
    if (k == key::kEsc) break;
    if (retry && k == key::kEnter) {
      again = true;
      break;
    }
  }
  st.screen().load(before);
  st.colour = colour;
  return again;
}

void record_gone_window(AppState& st, std::string_view what) {
  const ScreenStore before = st.screen().memory();
  const uint8_t colour = st.colour;
  beep(st);
  open_window(st, 13, 8, 20, 73);
  put(st, 13, 35, " ATTENZIONE ");
  put(st, 15, 12, what);
  put(st, 16, 12, "un altro programma lo ha cambiato o cancellato.");
  put(st, 18, 12, "Il file è rimasto com'era.");
  wait_for_esc(st);
  st.screen().load(before);
  st.colour = colour;
}

// --- Printer -------------------------------------------------------------------

bool printer_not_ready_dialog(AppState& st) {
  // On Enter the print window shows again what it showed before the dialog.
  const ScreenStore before = st.screen().memory();
  const uint8_t colour = st.colour;
  // Clears the inside without drawing a frame, so it counts on a print window already open at
  // these corners.
  clear_window(st, 10, 22, 16, 59);
  put(st, 12, 28, "La stampante non è pronta!");
  put(st, 14, 29, "Preparala e premi INVIO.");
  st.colour = st.palette.key_label();
  put(st, 16, 33, " ESC per uscire ");
  set_colour(st, kBlack, kWhite);
  for (;;) {
    int k = wait_key(st, {true, false});
    if (k == key::kEnter) {
      st.screen().load(before);
      st.colour = colour;
      return true;
    }
    // ESC leaves the dialog on the screen, unlike Enter, which puts back the earlier contents.
    if (k == key::kEsc) return false;
  }
}

bool printer_write(AppState& st, std::string_view bytes) {
  for (;;) {
    // After Enter in the dialog the whole block is passed again. False means that the user gave
    // up, and device_aborted then stays set for the callers.
    if (st.io.printer->write(bytes) == PrinterError::kNone) return true;
    beep(st);
    if (!printer_not_ready_dialog(st)) {
      st.device_aborted = true;
      return false;
    }
  }
}

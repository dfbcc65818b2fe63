// The screen and input toolkit every screen of the logbook is built from:
// text output in the current colour, the StatusLine, shadowed windows,
// frames, the one-line input field, yes/no prompts, beeps, the help viewer,
// the file-name check, screen stores and the printer-not-ready dialog.
// Rows and columns count from 1; texts are UTF-8 and shown as CP437.
#pragma once
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/core/app_state.h"

// --- Text output -----------------------------------------------------------
void set_colour(AppState& st, int fg, int bg);
// Writes UTF-8 text at (row, col) in the current colour.
void put(AppState& st, int row, int col, std::string_view utf8);
// Writes UTF-8 text in palette colours fg on bg (and makes them current).
void put(AppState& st, int row, int col, std::string_view utf8, int fg, int bg);
// Writes CP437 bytes (record fields) in the current colour; NUL shows blank.
void put_raw(AppState& st, int row, int col, std::string_view cp437);
// Writes n copies of a UTF-8 glyph.
void put_repeat(AppState& st, int row, int col, std::string_view glyph, int n);
// Number text with a blank before and after it, as running text prints numbers.
std::string spaced(long long n);
// The last two digits of v, with a leading zero.
std::string two_digits(int v);
// Today on the logbook's clock as a QSO date, DD.MM.YY.
std::string today_qso_date(AppState& st);

// --- Keys ------------------------------------------------------------------
struct KeyWait {
  bool tab_hotkey = true;  // TAB opens the packet terminal
  bool upcase = true;
};
// Polls for a key, calling refresh_status_line between polls, without
// burning the CPU. Returns the key (upper-cased unless asked otherwise).
int wait_key(AppState& st, KeyWait how = {});
// Waits for one of keys (upper-case letters) or ESC, and returns it.
int wait_for_keys(AppState& st, std::string_view keys);
// Waits for Enter (true) or ESC (false).
bool wait_enter_or_esc(AppState& st);
// Waits until ESC.
void wait_for_esc(AppState& st, bool tab_hotkey = true);
// Waits ms milliseconds or until a key is pressed (the key is taken).
void wait_ms_or_key(AppState& st, int ms);

// --- StatusLine --------------------------------------------------------------
void refresh_status_line(AppState& st);
void hide_clock(AppState& st);
void beep(AppState& st);

// --- Windows and frames -----------------------------------------------------
// Lines of the full-screen frames (UTF-8, 80 columns): the top line with
// room for the date (columns 6-17) and the clock (66-75), and a line made of
// left, 78 fills and right.
const std::string& top_frame_line();
std::string frame_line(std::string_view left, std::string_view fill, std::string_view right);
void open_window(AppState& st, int top, int left, int bottom, int right);
void clear_window(AppState& st, int top, int left, int bottom, int right);
void draw_esc_frame(AppState& st);
void clear_lower_screen(AppState& st);
// Writes the blinking answer marker "■" of single-key questions.
void answer_marker(AppState& st, int row, int col);

// --- Input field ----------------------------------------------------------
enum class FieldOutcome { kEnter, kEsc, kLeft, kF1, kF2 };
struct FieldSettings {
  int row = 1, col = 1, length = 1;
  int lowest = ' ', highest = '~';
  int fg = kBlack, bg = kWhite, cursor = kBlinkBlack;
  std::string initial;  // CP437
  // F3, when set: called with the text typed, which it may replace (cut to
  // the field's length); the field then goes on with that text. Unset, F3
  // is ignored like the other extended keys.
  std::function<void(std::string& text)> on_f3;
};
struct FieldResult {
  std::string text;  // CP437
  FieldOutcome outcome;
};
// The one-line field: typing at the end and Backspace, upper-cased keys.
FieldResult edit_field(AppState& st, FieldSettings& f);
// Field settings in the dialogs' black on white with the blinking cursor.
FieldSettings field_settings(int row, int col, int length, int lowest, int highest, std::string initial = {});
// edit_field until Enter (the text) or ESC (nullopt); F1, F2 and Left
// re-open the field with the text typed so far.
std::optional<std::string> read_field(AppState& st, FieldSettings& f);
// The same, the text into *text; false on ESC.
bool read_field(AppState& st, FieldSettings& f, std::string* text);

enum class YesNo { kYes, kNo, kEscape };
YesNo ask_yes_no(AppState& st);

// --- MenuBar ---------------------------------------------------------------
// Writes one MenuBar entry at (row, col): the key label in bright white on
// the key background and the text in black on white. Returns the column
// after it.
int menu_entry(AppState& st, int row, int col, std::string_view key_label, std::string_view text);
void show_entry_menu_bar(AppState& st);
// A MenuBar row: a blank at column 1, then the entries from column 2.
struct MenuItem {
  std::string_view key;
  std::string_view text;
};
void draw_menu_bar(AppState& st, int row, std::initializer_list<MenuItem> items);
void draw_menu_bar(AppState& st, int row, const std::vector<MenuItem>& items);

// --- Help -----------------------------------------------------------------------
enum class HelpMode { kFullScreen = 1, kWindow = 2 };
void show_help(AppState& st, int topic_line, HelpMode mode);
// F1 and "C" of the list screens: F1 shows help_topic full screen, "C" the
// correction of a QSO; redraw then draws the screen again (after "C" only
// when the correction was not left at its first question). False, doing
// nothing, for any other key.
bool help_or_correction_key(AppState& st, int k, int help_topic, const std::function<void()>& redraw);

// --- Misc -------------------------------------------------------------------
// Accepts a log name; on rejection beeps and empties the field's initial text.
bool check_file_name(AppState& st, std::string_view name, FieldSettings* field);
void save_screen(AppState& st);
void restore_screen(AppState& st);

// --- Storage faults ------------------------------------------------------------
struct IoFailure;
// The window of a write the disk refused (full, write-protected, no
// permission, device error): "Non riesco a scrivere il file NAME:", the
// cause and what to do about it in Italian, then next_line (what becomes of
// the data). With retry, ENTER answers true (try again) and ESC false;
// without, the window waits for ESC. The screen under it comes back either
// way. file names the station file when the failure does not.
bool storage_fault_window(AppState& st, const IoFailure& f, std::string_view next_line, bool retry,
                          std::string_view file = {});

// The cause of f in Italian, without its "what FILE: " part, as one
// sentence of at most width characters: "Disco pieno.", "Nome di un direttorio.".
std::string failure_cause(const IoFailure& f, size_t width);

// The window of a record rewrite that found its record gone (another
// program changed or deleted it): what line names, then that nothing was
// written; waits for ESC and gives the screen back.
void record_gone_window(AppState& st, std::string_view what);

// --- Printer -------------------------------------------------------------------
// Sends bytes to the printer. A failed write opens the printer-not-ready
// dialog: Enter retries the same write, ESC sets device_aborted and returns
// false (the bytes are not printed).
bool printer_write(AppState& st, std::string_view cp437_bytes);
// The dialog itself (drawn in the standard print window); true for Enter.
bool printer_not_ready_dialog(AppState& st);

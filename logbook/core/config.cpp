/*
 * Moves the station configuration between rivanto.ini, memory and the screen. Loading fills
 * st.config and then derives the log name, home position and palette from it; the dialog changes
 * st.config step by step, and writing it to disk is a separate call. Most steps clear the same
 * window, draw their help lines and read one answer, and ESC at any of them ends the dialog with
 * the answers accepted so far still in memory. Of the derived values the dialog renews only the
 * home position, so a new video mode takes effect through apply_config.
 */
#include "logbook/core/config.h"

#include <array>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/station_files.h"
#include "logbook/core/ui.h"

void load_config(AppState& st) {
  hide_clock(st);
  // The whole record is replaced, so edits not yet saved are lost.
  st.config = read_config_file(st.dir);
  apply_config(st);
}

void apply_config(AppState& st) {
  // A stored name that fails the name rule is no log chosen.
  st.log_name = stored_log_name(fixed::raw(st.config.current_file));
  st.home = set_home_position(fixed::raw(st.config.own_locator));
  // Without a console the device counts as having no colours, which makes the palette monochrome
  // whatever video_mode says. The pointer must be tested before colours() is called through it.
  st.palette = Palette::for_device(st.config.video_mode, st.io.console && st.io.console->colours());
}

bool save_config(AppState& st) {
  auto err = write_config_file(st.dir, st.config);
  if (!err) return true;
  // Reported once, with no retry loop: the result is false whatever the operator does in the
  // window.
  storage_fault_window(st, *err, "Le modifiche valgono solo fino all'uscita dal programma.", false,
                       "rivanto.ini");
  return false;
}

// field may be null: edit_config passes nullptr because it chooses the text to re-open with
// itself.
std::optional<std::string> check_locator(AppState& st, std::string_view text, FieldSettings* field) {
  auto r = check_locator_text(text);
  if (!r) {
    beep(st);
    if (field) field->initial.clear();
  }
  return r;
}

namespace {
// The open window and every clear_window of the dialog use these corners, so each step wipes the
// whole of the one before it.
constexpr int kTop = 13, kLeft = 8, kBottom = 20, kRight = 73;

// Positions are absolute screen rows and columns, not offsets inside the window.
struct HelpLine {
  int row, col;
  const char* text;
};

// Shows a step's help lines and prompt and reads its field. Empty result on ESC.
std::optional<std::string> text_step(AppState& st, std::initializer_list<HelpLine> lines, FieldSettings& f) {
  clear_window(st, kTop, kLeft, kBottom, kRight);
  for (const auto& l : lines) put(st, l.row, l.col, l.text);
  return read_field(st, f);
}

// A single-key question of step 10; false on ESC.
bool yes_no_step(AppState& st, std::initializer_list<HelpLine> lines, int mrow, int mcol, char& target) {
  clear_window(st, kTop, kLeft, kBottom, kRight);
  for (const auto& l : lines) put(st, l.row, l.col, l.text);
  answer_marker(st, mrow, mcol);
  YesNo a = ask_yes_no(st);
  if (a == YesNo::kEscape) return false;
  // Reached only after a real answer, so ESC leaves target with its earlier value.
  target = a == YesNo::kYes ? 'S' : 'N';
  return true;
}

// The array size N becomes the field length, so nothing longer than target can be typed. Blanks
// are allowed, as in a street name, and cut at the ends before storing; there is no other test, so
// an empty answer is stored too.
template <size_t N>
bool name_step(AppState& st, const char* help, int hcol, const char* prompt, int pcol, int fcol,
               std::array<char, N>& target) {
  FieldSettings f = field_settings(17, fcol, static_cast<int>(N), ' ', '~', fixed::text(target));
  auto t = text_step(st, {{15, hcol, help}, {17, pcol, prompt}}, f);
  if (!t) return false;
  fixed::set(target, fixed::trim(*t));
  return true;
}
}  // namespace

void edit_config(AppState& st) {
  // A reference to the live record, not a copy: after ESC at the address, the callsign, locator
  // and names just entered remain changed.
  ConfigRecord& c = st.config;
  open_window(st, kTop, kLeft, kBottom, kRight);
  put(st, 13, 33, " Configurazione ");

  // 1: callsign.
  {
    // The lowest character '!' shuts out the blank, so the callsign needs no trimming, unlike the
    // names below.
    FieldSettings f = field_settings(17, 43, 10, '!', '~', fixed::text(c.own_call));
    auto t = text_step(st, {{15, 21, "Digita il nominativo (max. 10 caratteri)."}, {17, 30, "Nominativo ?"}}, f);
    if (!t) return;
    fixed::set(c.own_call, *t);
  }
  // 2: locator, 6 characters in its WW form (an old QRA locator is converted).
  {
    // Kept apart from the field's initial text, which changes in the loop, so that a refused
    // locator can be replaced by the stored one.
    const std::string stored = fixed::text(c.own_locator);
    FieldSettings f = field_settings(17, 49, 6, '0', 'Z', stored);
    clear_window(st, kTop, kLeft, kBottom, kRight);
    put(st, 15, 22, "Digita il W.W. locator (6 caratteri).");
    put(st, 17, 25, "W.W. locator completo ?");
    for (;;) {
      FieldResult r = edit_field(st, f);
      if (r.outcome == FieldOutcome::kEsc) return;
      // Keys other than ENTER and ESC do not end the step; the field opens again with what was
      // typed.
      if (r.outcome != FieldOutcome::kEnter) {
        f.initial = r.text;
        continue;
      }
      auto loc = check_locator(st, r.text, nullptr);
      // Two conditions: the text is a valid locator and its stored form has 6 characters.
      // Otherwise the loop puts the stored locator back in the field.
      if (loc && loc->size() == 6) {
        fixed::set(c.own_locator, *loc);
        st.home = set_home_position(*loc);
        break;
      }
      f.initial = stored;
    }
  }
  // 3-7: names and address, trimmed.
  if (!name_step(st, "Digita il nome (max. 15 caratteri).", 23, "Nome ?", 28, 35, c.first_name)) return;
  if (!name_step(st, "Digita il cognome (max. 15 caratteri).", 22, "Cognome ?", 27, 37, c.surname)) return;
  if (!name_step(st, "Digita la via e il numero civico (max. 30 caratteri).", 15, "Indirizzo ?", 20, 32, c.address))
    return;
  if (!name_step(st, "Digita il CAP, la città e la provincia (max. 30 caratteri).", 12, "Città ?", 23, 31, c.city))
    return;
  if (!name_step(st, "Digita la nazione (max. 20 caratteri).", 22, "Nazione ?", 26, 36, c.nation)) return;

  // 8: serial port; "0" means no packet link.
  bool packet = true;
  for (;;) {
    // A port stored as '-' opens as an empty field, since the field itself takes only '0' to '2'.
    std::string initial = (c.com_port == '1' || c.com_port == '2') ? std::string(1, c.com_port) : "";
    FieldSettings f = field_settings(18, 43, 1, '0', '2', initial);
    auto t = text_step(st,
                       {{15, 22, "Digita il numero della porta seriale."},
                        {16, 22, "(1 o 2 oppure 0 se non usi il packet)"},
                        {18, 37, "COM ?"}},
                       f);
    if (!t) return;
    if (*t == "1" || *t == "2") {
      c.com_port = (*t)[0];
      break;
    }
    if (*t == "0") {
      // Port and speed are both overwritten with dashes, so the summary shows "COM- a ----- baud".
      // Steps 9 and 10 are then skipped and the three packet answers keep their old values.
      fixed::set(c.com_speed, "-----");
      c.com_port = '-';
      packet = false;
      break;
    }
    beep(st);
  }
  if (packet) {
    // 9: speed.
    static constexpr std::string_view kSpeeds[] = {"1200", "1800", "2400", "4800", "9600", "19200"};
    for (;;) {
      std::string speed = fixed::text(c.com_speed);
      // Dashes left by an earlier "0" answer cannot be typed in a digits field, so it opens empty.
      FieldSettings f = field_settings(18, 45, 5, '0', '9', speed == "-----" ? "" : speed);
      auto t = text_step(st,
                         {{15, 22, "Digita la velocità della porta seriale."},
                          {16, 23, "(1200 1800 2400 4800 9600 19200 baud)"},
                          {18, 34, "Velocità ?"}},
                         f);
      if (!t) return;
      bool ok = false;
      // The text must equal a whole entry: "960" is refused. The next round reads the initial text
      // from the record again, so a refused speed is not kept.
      for (auto s : kSpeeds) ok = ok || *t == s;
      if (ok) {
        fixed::set(c.com_speed, *t);
        break;
      }
      beep(st);
    }
    // 10: the packet window's files and the automatic reconnection.
    if (!yes_no_step(st,
                     {{15, 19, "Vuoi inviare al TNC il file START.TNC quando"},
                      {17, 19, "entri nella finestra packet (S/N) ?"}},
                     17, 55, c.start_tnc))
      return;
    if (!yes_no_step(st,
                     {{15, 19, "Vuoi inviare al TNC il file STOP.TNC quando"},
                      {17, 19, "esci dalla finestra packet (S/N) ?"}},
                     17, 54, c.stop_tnc))
      return;
    if (!yes_no_step(st,
                     {{15, 11, "Vuoi che il programma tenti automaticamente la riconnessione"},
                      {16, 11, "in caso di imprevista disconnessione (S/N) ?"},
                      {18, 13, "(se SI ricorda che potrai disconnettere solo tramite F9)"}},
                     16, 56, c.auto_reconnect))
      return;
  }
  // 11: screen type.
  clear_window(st, kTop, kLeft, kBottom, kRight);
  put(st, 16, 20, "Video a Colori o Monocromatico (C/M) ?");
  answer_marker(st, 16, 59);
  for (;;) {
    int k = wait_key(st);
    if (k == key::kEsc) return;
    // Other keys are ignored without a beep.
    if (k == 'C' || k == 'M') {
      c.video_mode = static_cast<char>(k);
      return;
    }
  }
}

void show_config_summary(AppState& st) {
  const ConfigRecord& c = st.config;
  set_colour(st, kBrightWhite, kBlue);
  // Blanks the whole block first, so a shorter value leaves no tail of a longer one.
  for (int r = 12; r <= 22; ++r) put(st, r, 2, std::string(78, ' '));
  // Labels go through put, but values come from the record already in CP437 and are written with
  // put_raw.
  auto row = [&](int r, const char* label, const std::string& value_cp437) {
    put(st, r, 22, label, kLightCyan, kBlue);
    set_colour(st, kYellow, kBlue);
    put_raw(st, r, 43, value_cp437);
  };
  row(13, "Nominativo        :  ", fixed::text(c.own_call));
  row(14, "Nome e cognome    :  ", fixed::text(c.first_name) + " " + fixed::text(c.surname));
  row(15, "Indirizzo         :  ", fixed::text(c.address));
  row(16, "Città             :  ", fixed::text(c.city));
  row(17, "Nazione           :  ", fixed::text(c.nation));
  row(18, "Locator           :  ", fixed::raw(c.own_locator));
  row(19, "File da esaminare :  ", st.log_name + ".LOG");
  row(20, "Porta seriale     :  ",
      std::string("COM") + std::string(1, c.com_port) + " a " + fixed::text(c.com_speed) + " baud");
  // Any mode other than 'C' is shown as monochrome.
  row(21, "Video             :  ", c.video_mode == 'C' ? "COLORE" : "MONOCROMATICO");
}

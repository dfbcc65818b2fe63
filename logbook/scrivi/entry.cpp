/*
 * Leads the operator from the start screen to a run of new QSOs appended to the log. qso_entry
 * checks the log's name and format, sees to its .dx file, then acts on the choice made in
 * entry_options, where F1 and F2 edit the defaults held in st.config. Normal and contest writing
 * share one loop, run_entry_screen, and a non-null tally pointer selects the contest behaviour.
 * Each pass works on st.current_qso: begin_qso prepares it, edit_qso_row completes it and
 * write_qso stores it, so these steps must keep their order.
 */
#include "logbook/scrivi/entry.h"

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/config.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_fields.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"
#include "logbook/scrivi/call_aids.h"
#include "logbook/scrivi/contest.h"

namespace {

// Shared by the display and the edit fields so that a value is edited where it is shown. Twelve
// characters of notes fill columns 52 to 63, inside the box edge at column 65.
constexpr int kValueCol = 52;

// --- Start screen ------------------------------------------------------------

template <size_t N>
std::string value_or(const std::array<char, N>& field, const std::string& none) {
  // Only the first character is tested, so a stored value must not begin with a blank or it would
  // be shown as missing.
  return field[0] == ' ' || field[0] == '\0' ? none : fixed::raw(field);
}

void show_parameter_values(AppState& st) {
  const ConfigRecord& c = st.config;
  set_colour(st, kBrightWhite, kBlue);
  put_raw(st, 5, kValueCol, value_or(c.default_loc, "--"));
  put_raw(st, 6, kValueCol, value_or(c.default_notes, "------------"));
  // The order fixes the rows, 15 to 20, and must match the labels in draw_start_screen and the
  // pointers in edit_contest_options.
  const int16_t options[] = {c.opt_dupe_check,    c.opt_accept_dupe, c.opt_compute_qrb,
                             c.opt_serial_number, c.opt_real_time,   c.opt_set_clock};
  for (int i = 0; i < 6; ++i) put(st, 15 + i, kValueCol, flag(options[i]) ? "SI" : "NO");
  put_raw(st, 21, kValueCol, value_or(c.contest_loc, "--"));
  put_raw(st, 22, kValueCol, value_or(c.contest_notes, "------------"));
}

void draw_box(AppState& st, int top, int bottom) {
  std::string rule, blanks(57, ' ');
  // The line character takes several bytes in UTF-8, so the rule is built by appending strings and
  // not with a fill count as the blanks are.
  for (int k = 0; k < 57; ++k) rule += "═";
  set_colour(st, kYellow, kBlue);
  put(st, top, 7, "╔" + rule + "╗");
  for (int r = top + 1; r < bottom; ++r) put(st, r, 7, "║" + blanks + "║");
  // The gap of 35 cells, columns 19 to 53, takes the 33-character F1 or F2 hint written at column
  // 20, with a blank on each side.
  put(st, bottom, 7, "╚═══════════" + std::string(35, ' ') + "═══════════╝");
}

void draw_start_screen(AppState& st) {
  draw_esc_frame(st);
  put(st, 1, 35, " SCRITTURA ", kYellow, kBlue);
  draw_box(st, 4, 7);
  draw_box(st, 14, 23);
  set_colour(st, kLightCyan, kBlue);
  put(st, 3, 7, "Scrittura del quaderno di stazione.");
  put(st, 10, 7, "Scrittura QSO relativi ad un contest (max. 3000). E` necessario che il");
  put(st, 11, 7, "file impostato contenga  ESCLUSIVAMENTE i QSO relativi a tale  contest");
  put(st, 12, 7, "e su UNA SOLA FREQUENZA. In seguito potrai copiare il file del contest");
  put(st, 13, 7, "in quello principale tramite l'opzione 6 del menú UTILITY.");
  st.colour = st.palette.key_label();
  put(st, 3, 3, " 1 ");
  put(st, 10, 3, " 2 ");
  set_colour(st, kWhite, kBlue);
  put(st, 7, 20, "Premi F1 per cambiare i parametri");
  put(st, 23, 20, "Premi F2 per cambiare i parametri");
  put(st, 25, 20, " Premi 1 o 2 per scrivere o ESC per uscire ", kBrightWhite, kBlue);
  set_colour(st, kLightGreen, kBlue);
  const char* const loc_label = "Locator predefinito (primi 2 caratteri)";
  const char* const notes_label = "Note predefinite (fino a 12 caratteri)";
  put(st, 5, 9, loc_label);
  put(st, 6, 9, notes_label);
  const char* const options[] = {"Controllo dei QSO doppi",  "Immissione del nominativo anche se doppio",
                                 "Calcolo del QRB",          "Numero progressivo",
                                 "Scrittura in tempo reale", "Cambio dell'orario del computer"};
  for (int i = 0; i < 6; ++i) put(st, 15 + i, 9, options[i]);
  put(st, 21, 9, loc_label);
  put(st, 22, 9, notes_label);
  show_parameter_values(st);
}

// The lowest and highest arguments are character codes, the range of keys the field accepts.
FieldSettings value_field(int row, int length, int lowest, int highest) {
  FieldSettings f = field_settings(row, kValueCol, length, lowest, highest);
  f.fg = kBrightWhite;
  f.bg = kBlue;
  f.cursor = kEditCursor;
  return f;
}

// ESC in a default's field: its cells are blanked and the values shown again.
void leave_field(AppState& st, int row, int cells) {
  put(st, row, kValueCol, std::string(static_cast<size_t>(cells), ' '), kBrightWhite, kBlue);
  show_parameter_values(st);
}

// The default locator letters: two letters A-R or none. False on ESC.
bool edit_default_loc(AppState& st, int row, std::array<char, 2>& stored) {
  FieldSettings f = value_field(row, 2, 'A', 'R');
  f.initial = fixed::text(stored);
  for (;;) {
    FieldResult r = edit_field(st, f);
    if (r.outcome == FieldOutcome::kEsc) {
      leave_field(st, row, 3);
      return false;
    }
    // Keeps the typed text for the next round, whether the field was left by another key or a
    // single letter is refused.
    f.initial = r.text;
    if (r.outcome != FieldOutcome::kEnter) continue;
    // An empty text passes and clears the default; "J" alone beeps and is asked again.
    if (r.text.size() == 1) {
      beep(st);
      continue;
    }
    fixed::set(stored, r.text);
    return true;
  }
}

// The default notes, stored without leading blanks. False on ESC.
bool edit_default_notes(AppState& st, int row, std::array<char, 12>& stored) {
  FieldSettings f = value_field(row, 12, ' ', 254);
  f.initial = fixed::text(stored);
  for (;;) {
    FieldResult r = edit_field(st, f);
    if (r.outcome == FieldOutcome::kEsc) {
      leave_field(st, row, 13);
      return false;
    }
    f.initial = r.text;
    if (r.outcome != FieldOutcome::kEnter) continue;
    fixed::set(stored, fixed::trim(r.text));
    return true;
  }
}

void edit_normal_defaults(AppState& st) {
  // ESC in the locator skips the notes. ESC in the notes leaves a locator already accepted in
  // st.config, since each editor stores its own value on Enter.
  if (edit_default_loc(st, 5, st.config.default_loc) && edit_default_notes(st, 6, st.config.default_notes))
    show_parameter_values(st);
}

void edit_contest_options(AppState& st) {
  ConfigRecord& c = st.config;
  // Pointers into st.config, so each answer takes effect at once.
  int16_t* options[] = {&c.opt_dupe_check,    &c.opt_accept_dupe, &c.opt_compute_qrb,
                        &c.opt_serial_number, &c.opt_real_time,   &c.opt_set_clock};
  for (int i = 0; i < 6; ++i) {
    const int row = 15 + i;
    put(st, row, 55, "(S/N)?", kYellow, kBlue);
    st.colour = st.palette.alert_on(kBlue);
    put(st, row, 62, "■");
    YesNo a = ask_yes_no(st);
    // Eight blanks cover columns 55 to 62, both the question and its mark.
    put(st, row, 55, std::string(8, ' '), kBrightWhite, kBlue);
    // Answers already given stay: ESC at the third question keeps the first two and leaves the
    // rest, with the locator and notes, unchanged.
    if (a == YesNo::kEscape) return;
    *options[i] = to_flag(a == YesNo::kYes);
    show_parameter_values(st);
  }
  if (edit_default_loc(st, 21, c.contest_loc) && edit_default_notes(st, 22, c.contest_notes))
    show_parameter_values(st);
}

// --- Entry screen ------------------------------------------------------------

void show_limit_message(AppState& st) {
  wait_ms_or_key(st, 1000);
  open_window(st, 14, 4, 22, 77);
  beep(st);
  put(st, 14, 35, " ATTENZIONE ");
  put(st, 16, 8, "Un file .LOG  può contenere al massimo 30000 QSO.  Questo limite è");
  put(st, 17, 8, "stato raggiunto. Devi creare un nuovo file o togliere QSO dal file");
  put(st, 18, 8, "in  uso  con le funzioni COPIA  o  CANCELLA dal menú UTILITY.  Per");
  put(st, 19, 8, "creare un nuovo file imposta prima il nome con la funzione  FILE e");
  put(st, 20, 8, "quindi premi la lettera S.");
  wait_for_esc(st);
}

void draw_entry_screen(AppState& st) {
  st.live_clock_on = true;
  draw_entry_frame(st);
  put(st, 1, 35, " SCRITTURA ", kYellow, kBlue);
  show_entry_menu_bar(st);
  set_colour(st, kBlack, kWhite);
  put(st, 6, 21, " Ultimo QSO registrato nel file " + st.log_name + ".LOG ");
  put(st, 12, 29, " Nuovo QSO da registrare ");
  clear_lower_screen(st);
}

// Fills current_qso for the next QSO from the last one of the log (n > 0)
// and returns the date text of the edit row.
std::string begin_qso(AppState& st, int n, bool first, const std::string& serial, bool contest) {
  QsoRecord& q = st.current_qso;
  std::string date_text(6, ' ');
  if (n > 0) {
    read_qso(st, n);
    show_qso_row(st, n, kColumnQsl, 4);
    if (!first) date_text = date_text_of(q);
    // Time and callsign are emptied for the new contact; fields not reset in this function keep
    // the values of the last QSO.
    q.utc_time.fill('\0');
    q.callsign.fill('\0');
    set_report_defaults(q, serial);
  } else {
    q = QsoRecord{};
  }
  const ConfigRecord& c = st.config;
  // The configured defaults replace the locator and notes read from the last QSO, which belong to
  // another contact.
  fixed::set(q.locator, fixed::text(contest ? c.contest_loc : c.default_loc));
  fixed::set(q.notes, fixed::text(contest ? c.contest_notes : c.default_notes));
  q.qsl_sent = q.qsl_rcvd = contest ? '-' : '\0';
  return date_text;
}

// QSO after QSO until ESC or the limit; contest writing when tally is given.
void run_entry_screen(AppState& st, ContestTally* tally) {
  draw_entry_screen(st);
  CallAids aids(st);
  aids.show_key();
  const bool serial = tally && flag(st.config.opt_serial_number);
  for (bool first = true;; first = false) {
    // Taken before the number is shown in the row and given back if the write fails: from 7 the
    // pass offers 8, a failure returns to 7 and the next pass offers 8 again.
    if (serial) ++tally->serial;
    // Counted from the file on each pass, so the limit test and the next record number follow what
    // the log holds now.
    const int n = LogFile(st.dir, st.log_name).qso_count();
    st.qso_count = n;
    if (n >= kMaxQsos) {
      show_limit_message(st);
      return;
    }
    const std::string date_text = begin_qso(st, n, first, serial ? serial_text(tally->serial) : "", tally);
    show_entry_line(st, date_text);

    QsoEditRules rules;
    if (tally) {
      rules = contest_rules(st, *tally, first, n);
    } else {
      // The first pass starts at the date, which begin_qso leaves blank; later ones start at the
      // time, as the date of the last logged QSO is carried over.
      rules.start = first ? QsoField::kDate : QsoField::kTime;
      // Reads country_no when called, so a later call shows the country the record has by then.
      rules.panel = [&st] { show_country_panel(st, st.current_qso.country_no); };
      rules.panel();
    }
    aids.clear_history();
    // Must follow the choice of rules above, because the assignment from contest_rules would
    // overwrite anything attached earlier.
    aids.attach(rules);
    // On ESC the unfinished QSO is dropped without a write.
    if (!edit_qso_row(st, rules)) return;

    // The QSO is on disk (flushed) before the next one begins.
    st.console().play({{600, 1}});
    if (tally) st.current_qso.qsl_sent = st.current_qso.qsl_rcvd = '-';
    slot_for_band_mode(st.current_qso);
    // A write the disk refuses keeps the QSO on screen in the storage-fault
    // window; given up, it is not in the log and its serial number goes to
    // the next QSO.
    const int written = write_qso(st, n + 1);
    if (written == 0) {
      if (serial) --tally->serial;
      continue;
    }
    if (tally) {
      // Uses the record number returned by write_qso, not n + 1.
      count_written_qso(st, *tally, written);
      draw_tally_panel(st, *tally);
    }
    update_dx_status(st);
  }
}

}  // namespace

EntryChoice entry_options(AppState& st) {
  draw_start_screen(st);
  for (;;) {
    switch (wait_key(st)) {
      case '1': return EntryChoice::kNormal;
      case '2': return EntryChoice::kContest;
      case key::kEsc: return EntryChoice::kLeave;
      case key::kF1:
        edit_normal_defaults(st);
        // Saved even after ESC, because values accepted before it are already in st.config.
        save_config(st);
        break;
      case key::kF2:
        edit_contest_options(st);
        save_config(st);
        break;
      default: break;
    }
  }
}

void qso_entry(AppState& st) {
  st.contest_entry = false;
  // Current-format records must never be appended to a 2.9 log: open_log
  // names the converter.
  // No usable log name (none chosen, or refused by the name rule): open_log
  // says the log does not exist, and nothing is created.
  if (log_path(st.dir, st.log_name).empty() || classify_log(log_path(st.dir, st.log_name)) == LogFormat::Old) {
    open_log(st);
    return;
  }
  // A new log comes into existence with its first QSO; its .dx file first.
  auto dx_length = file_length(dx_path(st.dir, st.log_name));
  // A missing or short file is created anew, a longer one is left alone. This comes before the
  // start screen, so it happens even if the operator then leaves with ESC.
  if (!dx_length || *dx_length < static_cast<uint64_t>(kDxFileSize)) create_dx_file(st);

  switch (entry_options(st)) {
    case EntryChoice::kLeave: return;
    case EntryChoice::kNormal: run_entry_screen(st, nullptr); return;
    case EntryChoice::kContest: {
      // Lives for one contest session; prepare_contest fills it, and the entry loop updates it
      // through the pointer.
      ContestTally tally;
      if (prepare_contest(st, tally)) run_entry_screen(st, &tally);
      return;
    }
  }
}

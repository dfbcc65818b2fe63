/*
 * Runs the edit row on which a QSO is entered or corrected. edit_qso_row loops over the fields: it
 * prepares the starting text, lets edit_field take the keys and passes a text confirmed with ENTER
 * to accept, which tests it, stores it in current_qso and redraws it. The outcome decides whether
 * another field follows or the same one opens again. Fields are stored one at a time in the shared
 * buffer, so ESC halfway leaves it partly changed; writing the log is the caller's work.
 * QsoEditRules adapts the run through optional hooks.
 */
#include "logbook/core/qso_fields.h"

#include <optional>

#include "common/fixed_text.h"
#include "logbook/core/config.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/radio.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"

namespace {

// length is the most characters the field takes, lowest and highest bound the character codes it
// lets in, and help is the number given to show_help on F1. The bounds are int because the notes
// go up to 255, beyond a signed char.
struct FieldLayout {
  int length, lowest, highest, help;  // the column is in kEntryColumns
};
// In field order: date, time, band, mode, callsign, RST sent, RST received,
// locator, notes, QSL sent, QSL received.
constexpr FieldLayout kLayouts[11] = {
    {6, '0', '9', 8},   {4, '0', '9', 13},  {3, '.', 'K', 18},  {3, '0', 'Z', 37},   {10, '/', 'Z', 48},
    {6, '+', 'Z', 62},  {6, '+', 'Z', 69},  {6, '0', 'Z', 77},  {12, ' ', 255, 94},  {1, 'I', 'S', 211},
    {1, 'R', 'R', 216},
};

// The enum value is the index, so QsoField, kLayouts and kEntryColumns must keep the same order.
// kDone has no entry; the edit loop ends before looking it up.
const FieldLayout& layout(QsoField f) { return kLayouts[static_cast<int>(f)]; }
int column(QsoField f) { return kEntryColumns[static_cast<int>(f)]; }
QsoField step(QsoField f, int by) { return static_cast<QsoField>(static_cast<int>(f) + by); }

// Stored text of an optional field ("-..." means none): empty when none.
template <size_t N>
std::string present_text(const std::array<char, N>& field) {
  std::string t = fixed::text(field);
  return !t.empty() && t[0] == '-' ? std::string() : t;
}

// Stored report as the field opens with it: empty when there is none.
template <size_t N>
std::string report_text(const std::array<char, N>& field) {
  // Testing the first character, as present_text does, would not work here: "-12" is a real
  // report.
  return is_no_report(field) ? std::string() : fixed::text(field);
}

// A typed report: letters and digits as always; the signs of a
// signal-to-noise figure ("-12", "+05": one sign, then digits) only with a
// digital mode code.
bool report_ok(std::string_view text, std::string_view mode_code) {
  // With a digital mode, "-12" passes: the sign is skipped at position 0, the digits pass and the
  // length is at least 2. A lone "-" fails on length, "-1A" on the letter and "5-9" on the inner
  // sign. An empty text passes and is stored as no report.
  const bool signed_figure = !text.empty() && (text[0] == '-' || text[0] == '+');
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 0 && signed_figure) continue;
    // The field's own range, '+' to 'Z', also lets in punctuation, which is refused here.
    if (c < '0' || (c > '9' && c < 'A') || c > 'Z') return false;
    if (signed_figure && (c < '0' || c > '9')) return false;
  }
  return !signed_figure || (text.size() >= 2 && is_digital_code(mode_code));
}

// A zero byte, as in a record not filled in, counts as no mark, just like '-'.
std::string qsl_text(char c) { return c == 0 || c == '-' ? std::string() : std::string(1, c); }

std::string initial_text(const QsoEditRules& rules, const QsoRecord& q, QsoField f) {
  switch (f) {
    case QsoField::kDate:
      // A new QSO's date opens empty. For a correction, rtrim drops the blanks that date_text_of
      // puts in place of zero bytes.
      return rules.kind == QsoEditRules::Kind::kCorrection ? fixed::rtrim(date_text_of(q)) : std::string();
    case QsoField::kTime: return fixed::text(q.utc_time);
    case QsoField::kBand: return fixed::text(q.band_code);
    case QsoField::kMode: return fixed::text(q.mode_code);
    case QsoField::kCallsign: return fixed::text(q.callsign);
    case QsoField::kRstSent: return report_text(q.rst_sent);
    case QsoField::kRstRcvd: return report_text(q.rst_rcvd);
    case QsoField::kLocator: return present_text(q.locator);
    case QsoField::kNotes: return present_text(q.notes);
    case QsoField::kQslSent: return qsl_text(q.qsl_sent);
    case QsoField::kQslRcvd: return qsl_text(q.qsl_rcvd);
    case QsoField::kDone: break;
  }
  return {};
}

void show_at(AppState& st, QsoField f, std::string_view cp437) {
  set_colour(st, kLightCyan, kBlue);
  put_raw(st, 10, column(f), cp437);
}

void show_reports(AppState& st) {
  show_at(st, QsoField::kRstSent, fixed::raw(st.current_qso.rst_sent));
  show_at(st, QsoField::kRstRcvd, fixed::raw(st.current_qso.rst_rcvd));
}

// The result of a field's test: accepted, or refused with the text the
// field re-opens with.
struct Verdict {
  // reopen matters only when ok is false; an empty one opens the field empty.
  bool ok;
  std::string reopen;
};
const Verdict kOk{true, {}};

Verdict refuse(AppState& st, const std::string& text, size_t full_length) {
  beep(st);
  // A full field opens empty, a shorter text comes back to be completed: the time "2561" is
  // cleared, while "12" stays.
  return {false, text.size() == full_length ? std::string() : text};
}

template <size_t N>
void set_or_none(std::array<char, N>& field, const std::string& text) {
  // Dashes over the whole field are the stored form of "none", which opens as an empty field
  // again.
  if (text.empty())
    field.fill('-');
  else
    fixed::set(field, text);
}

// Some tests rest on fields accepted earlier: the reports are judged by the mode in current_qso,
// and the country lookup uses the QSO's date unless a hook supplies one. A rules.next that changes
// the order must keep this in mind.
Verdict accept(AppState& st, const QsoEditRules& rules, QsoField f, const std::string& text, FieldSettings& fs) {
  QsoRecord& q = st.current_qso;
  const bool correction = rules.kind == QsoEditRules::Kind::kCorrection;
  switch (f) {
    case QsoField::kDate: {
      // substr throws when its start lies past the end, so the length is tested before the month
      // is taken. Two-digit texts of digits compare like numbers.
      const std::string day = text.substr(0, 2), month = text.size() >= 4 ? text.substr(2, 2) : "";
      if (text.size() != 6 || day < "01" || day > "31" || month < "01" || month > "12")
        return refuse(st, text, 6);
      // Six digits DDMMYY are stored as DD.MM.YY, but shown again without the dots because the
      // field is six columns wide.
      fixed::set(q.qso_date, day + "." + month + "." + text.substr(4, 2));
      show_at(st, f, text);
      break;
    }
    case QsoField::kTime:
      if (!valid_time_text(text)) return refuse(st, text, 4);
      fixed::set(q.utc_time, text);
      show_at(st, f, fixed::raw(q.utc_time));
      break;
    case QsoField::kBand:
      if (!is_entry_band(text)) return refuse(st, text, 3);
      fixed::set(q.band_code, text);
      show_at(st, f, fixed::raw(q.band_code));
      break;
    case QsoField::kMode:
      if (!is_mode_code(text)) return refuse(st, text, 3);
      fixed::set(q.mode_code, text);
      show_at(st, f, fixed::raw(q.mode_code));
      // Accepting the mode of a new QSO replaces both reports, even ones typed before going back
      // with the left arrow. A correction keeps the stored reports.
      if (!correction) {
        set_report_defaults(q, rules.serial_text);
        show_reports(st);
      }
      break;
    case QsoField::kCallsign: {
      if (text.size() < 2) return refuse(st, text, 10);
      // Must come before the new callsign is stored, as it compares with the old one. A correction
      // that leaves the callsign unchanged skips the lookup and keeps its country number.
      if (!correction || text != fixed::text(q.callsign)) {
        const std::string date = rules.lookup_date ? rules.lookup_date() : fixed::raw(q.qso_date);
        q.country_no = static_cast<int16_t>(find_country(st, text, date, q.country_no));
      }
      fixed::set(q.callsign, text);
      show_at(st, f, fixed::raw(q.callsign));
      if (rules.callsign_stored) rules.callsign_stored();
      // When this hook is set, its answer decides whether the edit moves on; false opens the
      // callsign empty. The panel is then not redrawn here.
      if (rules.callsign_accepted) return {rules.callsign_accepted(), {}};
      if (rules.panel) rules.panel();
      break;
    }
    case QsoField::kRstSent:
      if (!report_ok(text, fixed::raw(q.mode_code))) return refuse(st, text, 6);
      set_or_none(q.rst_sent, text);
      show_at(st, f, fixed::raw(q.rst_sent));
      break;
    case QsoField::kRstRcvd:
      if (!report_ok(text, fixed::raw(q.mode_code))) return refuse(st, text, 6);
      set_or_none(q.rst_rcvd, text);
      show_at(st, f, fixed::raw(q.rst_rcvd));
      break;
    case QsoField::kLocator:
      if (text.empty()) {
        q.locator.fill('-');
      } else {
        auto loc = check_locator(st, text, &fs);  // beeps when refused
        if (!loc) return {false, {}};             // and the field re-opens empty
        // The form returned by the check is stored, which may differ from the text typed.
        fixed::set(q.locator, *loc);
      }
      show_at(st, f, fixed::raw(q.locator));
      break;
    case QsoField::kNotes:
      // A new QSO's notes lose the blanks at both ends; a correction keeps them as typed.
      set_or_none(q.notes, correction ? text : fixed::trim(text));
      show_at(st, f, fixed::raw(q.notes));
      if (rules.notes_accepted) rules.notes_accepted();
      break;
    case QsoField::kQslSent:
      // The key range 'I' to 'S' also admits the letters between, so they are refused here. QSL
      // received needs no such test, since its range is 'R' alone.
      if (!text.empty() && text != "I" && text != "S") return refuse(st, text, 1);
      q.qsl_sent = text.empty() ? '-' : text[0];
      show_at(st, f, std::string(1, q.qsl_sent));
      break;
    case QsoField::kQslRcvd:
      q.qsl_rcvd = text.empty() ? '-' : text[0];
      show_at(st, f, std::string(1, q.qsl_rcvd));
      break;
    case QsoField::kDone: break;
  }
  return kOk;
}

// With a radio, a new QSO's band and mode start from the radio's frequency
// and mode, else from the digital-mode program's; a value the log has no
// code for leaves the field as it was.
void radio_starting_value(AppState& st, QsoField f, std::string& initial) {
  // Only the starting text changes; the value still has to be confirmed with ENTER and pass
  // accept.
  if (f != QsoField::kBand && f != QsoField::kMode) return;
  std::string v = f == QsoField::kBand ? station_band(st) : station_mode(st);
  if (!v.empty()) initial = v;
}

}  // namespace

bool edit_qso_row(AppState& st, const QsoEditRules& rules) {
  QsoField f = rules.start;
  // No value means "start from the record"; an empty string means "open empty". The two must stay
  // distinct, or a refused text would bring back the stored value.
  std::optional<std::string> reopen;  // text to re-open the field with
  auto redraw_panel = [&] {
    if (rules.panel) rules.panel();
  };
  while (f != QsoField::kDone) {
    const FieldLayout& fl = layout(f);
    FieldSettings fs = field_settings(10, column(f), fl.length, fl.lowest, fl.highest);
    fs.fg = kLightCyan;
    fs.bg = kBlue;
    fs.cursor = kEditCursor;
    fs.initial = reopen ? *reopen : initial_text(rules, st.current_qso, f);
    // Skipped on a re-opened field, where the radio's value would overwrite what the operator
    // typed.
    if (!reopen && rules.kind == QsoEditRules::Kind::kEntry) radio_starting_value(st, f, fs.initial);
    // Good for one opening only, so the next field starts from its own stored text.
    reopen.reset();
    if (f == QsoField::kCallsign) fs.on_f3 = rules.callsign_f3;
    if (f == QsoField::kLocator) fs.on_f3 = rules.locator_f3;
    FieldResult r = edit_field(st, fs);
    switch (r.outcome) {
      case FieldOutcome::kEsc:
        return false;
      case FieldOutcome::kLeft:
        // Where going back is not allowed, the field re-opens with the typed text. Otherwise the
        // text is dropped, as it never went through accept.
        if (f == QsoField::kDate || (rules.left_ignored && rules.left_ignored(f)))
          reopen = r.text;
        else
          f = step(f, -1);
        break;
      case FieldOutcome::kF1:
        show_help(st, fl.help, HelpMode::kWindow);
        redraw_panel();
        reopen = r.text;
        break;
      case FieldOutcome::kF2:
        // On the date of a new QSO F2 does nothing and keeps the text. In the other cases the
        // country is picked and the field then starts again from the record, without any
        // half-typed text.
        if (f == QsoField::kDate) {
          if (rules.kind != QsoEditRules::Kind::kCorrection) {
            reopen = r.text;
            break;
          }
          clear_lower_screen(st);
        }
        pick_country(st);
        redraw_panel();
        break;
      case FieldOutcome::kEnter: {
        // After an accepted text rules.next, when set, picks the following field and can skip
        // some; without it the fields run in enum order up to kDone.
        Verdict v = accept(st, rules, f, r.text, fs);
        if (!v.ok)
          reopen = v.reopen;
        else
          f = rules.next ? rules.next(f) : step(f, 1);
        break;
      }
    }
  }
  return true;
}

// The mode must already be in q. The serial text goes only into the report sent: with a default of
// 599 and serial 001, it becomes 599001, filling the six-character field, and the received one is
// 599.
void set_report_defaults(QsoRecord& q, std::string_view serial_text) {
  const std::string base = default_report(fixed::raw(q.mode_code));
  fixed::set(q.rst_sent, base + std::string(serial_text));
  fixed::set(q.rst_rcvd, base);
}

bool valid_time_text(std::string_view t) {
  // Equal-length digit texts compare like numbers, so callers must pass digits only, as their
  // fields ensure. "0001" and "2400" are the limits: "0000", "2401" and "1260" are refused.
  return t.size() == 4 && t.substr(0, 2) <= "24" && t.substr(2, 2) <= "59" && t >= "0001" && t <= "2400";
}

bool ask_new_time(AppState& st, int row) {
  put(st, row, 22, "Digita il nuovo orario");
  put(st, row + 2, 22, "(formato <ore> <minuti> usando 4 cifre)");
  FieldSettings f = field_settings(row, 45, 4, '0', '9');
  for (;;) {
    auto t = read_field(st, f);
    if (!t) return false;
    // Too few digits stay in the field to be completed; four digits that are no valid time are
    // cleared.
    if (t->size() != 4) {
      beep(st);
      f.initial = *t;
      continue;
    }
    if (!valid_time_text(*t)) {
      beep(st);
      f.initial.clear();
      continue;
    }
    // Four digits are certain here, so stoi cannot fail. "2400" is passed on as hour 24, minute 0.
    st.clock().set_time_of_day(std::stoi(t->substr(0, 2)), std::stoi(t->substr(2, 2)));
    return true;
  }
}

std::string date_text_of(const QsoRecord& q) {
  const auto& d = q.qso_date;
  // Takes the digits of DD.MM.YY around the dots at positions 2 and 5.
  std::string s{d[0], d[1], d[3], d[4], d[6], d[7]};
  for (char& c : s)
    if (c == '\0') c = ' ';
  return s;
}


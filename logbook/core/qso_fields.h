// The field-by-field editor of the edit row (row 10), shared by QSO entry,
// contest writing and the correction screen. Each field has its column,
// length, character range, test and stored form; the three screens differ
// only in the rules below.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "logbook/core/app_state.h"

enum class QsoField : int {
  kDate, kTime, kBand, kMode, kCallsign, kRstSent, kRstRcvd, kLocator, kNotes, kQslSent, kQslRcvd, kDone
};

// Colour of the edit row's cursor block: the alert colour.
inline constexpr int kEditCursor = kAlert;

struct QsoEditRules {
  enum class Kind {
    kEntry,       // new QSO: date field opens empty, the mode sets the report
                  // defaults, the callsign is always looked up, notes lose
                  // their leading blanks, F2 is ignored in the date field
    kCorrection,  // every field opens with the stored value, the mode keeps the
                  // reports, the callsign is looked up only when it changed,
                  // notes are stored as typed, F2 works in the date field too
  };
  Kind kind = Kind::kEntry;
  QsoField start = QsoField::kDate;
  // Appended to the sent report default (contest serial number).
  std::string serial_text;
  // Date DD.MM.YY for find_country; empty function: qso_date.
  std::function<std::string()> lookup_date;
  // Field after an accepted one; empty function: the full sequence, the QSO
  // being complete after the QSL received.
  std::function<QsoField(QsoField)> next;
  // Fields besides the date in which Left is ignored.
  std::function<bool(QsoField)> left_ignored;
  // Redraws the lower screen after help, the picker and the callsign
  // (the country panel, or the contest tally).
  std::function<void()> panel;
  // Runs after the callsign is stored instead of panel(); false asks the
  // callsign again, empty (a refused duplicate).
  std::function<bool()> callsign_accepted;
  // Runs when the notes are accepted (real-time date and time).
  std::function<void()> notes_accepted;
  // F3 in the callsign and in the locator field: given the text typed, may
  // replace it (QSO entry's callsign aids). Empty functions: F3 is ignored.
  std::function<void(std::string& text)> callsign_f3, locator_f3;
  // Runs once the callsign is stored, before callsign_accepted or panel
  // (the history line of a station worked before).
  std::function<void()> callsign_stored;
};

// Edits current_qso on row 10 from rules.start until the rules' sequence is
// complete (true) or ESC is pressed in a field (false; current_qso may hold
// the partial edit).
bool edit_qso_row(AppState& st, const QsoEditRules& rules);

// The report defaults of a mode: "599" for CW, RTTY and the digital codes
// (FT8 ... DIG), else "59"; the sent
// one followed by serial_text, cut to the 6 characters of the field.
void set_report_defaults(QsoRecord& q, std::string_view serial_text);
// A time of day HHMM as entry and the clock setting accept it: 4 digits,
// hours 00-24, minutes 00-59, from "0001" to "2400".
bool valid_time_text(std::string_view t);
// "Digita il nuovo orario" with its hint two rows below, the field at
// (row, 45): a 4-digit time accepted by valid_time_text sets the logbook's
// clock to it (the computer's own clock is left alone). false on ESC.
bool ask_new_time(AppState& st, int row);
// qso_date DD.MM.YY as the 6 characters DDMMYY of the edit row.
std::string date_text_of(const QsoRecord& q);

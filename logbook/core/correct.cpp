#include "logbook/core/correct.h"

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_fields.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"

namespace {

// "Correggere il QSO numero ?": the QSO number, or 0 on ESC.
int ask_qso_number(AppState& st) {
  open_window(st, 10, 22, 16, 59);
  put(st, 10, 35, " Correzione ");
  put(st, 13, 25, "Correggere il QSO numero ?");
  FieldSettings f = field_settings(13, 52, 5, '0', '9');
  for (;;) {
    // Any key that ends the field other than ENTER and ESC re-opens it with the digits typed so
    // far.
    FieldResult r = edit_field(st, f);
    if (r.outcome == FieldOutcome::kEsc) return 0;
    if (r.outcome != FieldOutcome::kEnter) {
      f.initial = r.text;
      continue;
    }
    // The field holds at most 5 digits, so stoi stays within 99999. An empty field counts as 0 and
    // is refused by the range test below.
    const int n = r.text.empty() ? 0 : std::stoi(r.text);
    if (n >= 1 && n <= st.qso_count) return n;
    beep(st);
    f.initial.clear();
  }
}

}  // namespace

bool correct_qso(AppState& st) {
  st.qso_count = LogFile(st.dir, st.log_name).qso_count();
  const int n = ask_qso_number(st);
  if (n == 0) return true;

  draw_entry_frame(st);
  put(st, 1, 35, " CORREZIONE ", kYellow, kBlue);
  set_colour(st, kBlack, kWhite);
  put(st, 6, 32, " QSO da correggere ");
  put(st, 12, 26, " Premi INVIO per i dati esatti ");
  show_entry_menu_bar(st);

  read_qso(st, n);
  QsoRecord& q = st.current_qso;
  show_qso_row(st, n, kColumnQsl, 4);
  show_entry_line(st, date_text_of(q));
  st.colour = st.palette.alert_on(kBlue);
  put(st, 16, 36, "ATTENZIONE");
  set_colour(st, kBrightWhite, kBlue);
  put(st, 18, 7, "La correzione non comporta l'automatico aggiornamento dei risultati");
  put(st, 19, 7, "delle RICERCHE, DIPLOMI e CONTEST.");

  const int old_country = q.country_no, old_slot = q.slot_no;
  const char old_sent = q.qsl_sent, old_rcvd = q.qsl_rcvd;

  QsoEditRules rules;
  rules.kind = QsoEditRules::Kind::kCorrection;
  rules.panel = [&st] { show_country_panel(st, st.current_qso.country_no); };
  if (!edit_qso_row(st, rules)) return false;

  slot_for_band_mode(q);
  st.console().play({{600, 1}});
  // Not written (gone or refused by the disk, its window said so): the log
  // and the .dx file stay as they were.
  if (write_qso(st, n) == 0) return false;
  update_dx_status(st);

  // The merge only raises cells: rebuild the old one when the correction may
  // have lowered it or moved the QSO elsewhere.
  const bool moved = q.country_no != old_country || q.slot_no != old_slot;
  const bool no_report = is_no_report(q.rst_sent) || is_no_report(q.rst_rcvd);
  const bool sent_undone = (old_sent == 'I' || old_sent == 'S') && q.qsl_sent == '-' && q.qsl_rcvd == '-';
  const bool rcvd_undone = old_rcvd == 'R' && q.qsl_rcvd == '-';
  if (moved || no_report || sent_undone || rcvd_undone) {
    clear_lower_screen(st);
    rebuild_dx_entry(st, old_country, old_slot);
  }
  return false;
}

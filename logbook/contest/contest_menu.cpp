/*
 * Paints a two-entry menu and hands control to the chosen contest screen, which runs to its end
 * before the menu takes keys again.
 */
#include "logbook/contest/contest_menu.h"

#include "logbook/contest/marathona.h"
#include "logbook/contest/vushf_contest.h"
#include "logbook/core/ui.h"

namespace {
void draw_contest_menu(AppState& st) {
  draw_esc_frame(st);
  put(st, 1, 36, " CONTEST ", kYellow, kBlue);
  st.colour = st.palette.key_label();
  put(st, 5, 3, " 1 ");
  put(st, 7, 3, " 2 ");
  set_colour(st, kLightCyan, kBlue);
  put(st, 5, 7, "- Conteggio punti e stampa log per la MARATHONA ORSA (regolamento 1993).");
  put(st, 7, 7, "- Conteggio punti e stampa log per contest generico V-U-SHF.");
}
}  // namespace

void contests(AppState& st) {
  for (;;) {
    draw_contest_menu(st);
    // Keys other than 1, 2 and ESC leave ran false, so the loop waits again without repainting.
    for (bool ran = false; !ran;) {
      const int k = wait_key(st);
      if (k == key::kEsc) return;
      if (k == '1') run_marathona(st);
      if (k == '2') run_vushf_contest(st);
      ran = k == '1' || k == '2';
    }
  }
}

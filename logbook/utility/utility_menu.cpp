/*
 * Draws the utilities screen and runs the tool whose digit is pressed, until ESC. The key loop
 * hands each other key to the dispatcher, which calls the tool, waits for it to return and reports
 * whether one ran. The menu is then drawn again, since the tools use the same screen. Menu and
 * tools share the one AppState.
 */
#include "logbook/utility/utility_menu.h"

#include "common/fixed_text.h"
#include "logbook/core/tables.h"
#include "logbook/aggpref/prefix_editor.h"
#include "logbook/core/ui.h"
#include "logbook/utility/locator_calc.h"
#include "logbook/utility/maintenance.h"

namespace {

// The order is tied to the switch in run_tool: entry i is drawn with number i + 1 and must
// describe the tool of that digit.
constexpr const char* kEntries[8] = {
    "- Calcola il World Wide locator partendo da longitudine e latitudine.",
    "- Converte il vecchio locator a 5 caratteri nel nuovo World Wide locator.",
    "- Calcola la distanza e la direzione di antenna tra due locators.",
    "- Mostra la situazione QSL (da 1.6 a 1296 MHz) relativa ad un paese DXCC.",
    "- Aggiorna l'elenco dei prefissi e dei paesi DXCC.",
    "- Copia QSO dal file .LOG in esame in un altro file .LOG.",
    "- Cancella QSO nel file .LOG in esame.",
    "- Ordina, per data e ora, i QSO del file .LOG in esame.",
};

void draw_menu(AppState& st) {
  draw_esc_frame(st);
  put(st, 1, 36, " UTILITY ", kYellow, kBlue);
  for (int i = 0; i < 8; ++i) {
    const int row = 5 + 2 * i;
    st.colour = st.palette.key_label();
    put(st, row, 3, " " + std::to_string(i + 1) + " ");
    put(st, row, 7, kEntries[i], kLightCyan, kBlue);
  }
}

// Runs the tool of a menu key; false for a key that is no tool.
bool run_tool(AppState& st, int k) {
  switch (k) {
    case '1': locator_from_coordinates(st); return true;
    case '2': old_locator_screen(st); return true;
    case '3':
      distance_calculator(st);
      st.home = set_home_position(fixed::raw(st.config.own_locator));
      return true;
    case '4': country_lookup(st); return true;
    case '5': prefix_editor(st); return true;
    case '6': copy_qsos(st); return true;
    case '7': delete_qsos(st); return true;
    case '8': sort_log(st); return true;
    // Nothing was drawn, so the caller skips the redraw.
    default: return false;
  }
}

}  // namespace

void utility_menu(AppState& st) {
  draw_menu(st);
  for (;;) {
    int k = wait_key(st);
    if (k == key::kEsc) return;
    if (run_tool(st, k)) draw_menu(st);
  }
}

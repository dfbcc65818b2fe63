/*
 * Shows the menu of the award screens and starts the one whose digit is pressed. The outer loop
 * draws the menu again when a screen returns, since that screen has drawn over it; the inner loop
 * drops other keys without redrawing, and ESC leaves both.
 */
#include "logbook/diplomi/awards.h"

#include "logbook/core/ui.h"
#include "logbook/diplomi/country_awards.h"
#include "logbook/diplomi/region_awards.h"
#include "logbook/diplomi/zone_awards.h"

namespace {
void draw_awards_menu(AppState& st) {
  draw_esc_frame(st);
  put(st, 1, 36, " DIPLOMI ", kYellow, kBlue);
  st.colour = st.palette.key_label();
  // Item 1 lists its awards on rows 5-8, so item 2 stands at row 10 and the rest follow two rows
  // apart.
  for (auto [row, item] : {std::pair{5, " 1 "}, {10, " 2 "}, {12, " 3 "}, {14, " 4 "}, {16, " 5 "}}) put(st, row, 3, item);
  set_colour(st, kLightCyan, kBlue);
  put(st, 5, 7, "- Gestisce il DXCC (DX Century Club).");
  put(st, 6, 21, "5BDXCC (5 Bands DX Century Club).");
  put(st, 7, 21, "WAC (Worked All Continents).");
  put(st, 8, 21, "New One.");
  put(st, 10, 7, "- Gestisce il WAIP (Worked All Italian Provinces).");
  put(st, 12, 7, "- Gestisce l' RSGB Counties Award (diploma delle contee britanniche).");
  put(st, 14, 7, "- Gestisce il WAS (Worked All States).");
  put(st, 16, 7, "- Gestisce il WAZ (Worked All Zones) e le zone ITU.");
}
}  // namespace

void awards(AppState& st) {
  for (;;) {
    draw_awards_menu(st);
    for (;;) {
      const int k = wait_key(st);
      if (k == key::kEsc) return;
      if (k == '1')
        country_award_screen(st);
      else if (k == '2')
        region_award_screen(st, RegionKind::Province);
      else if (k == '3')
        region_award_screen(st, RegionKind::County);
      else if (k == '4')
        region_award_screen(st, RegionKind::State);
      else if (k == '5')
        zone_award_screen(st);
      else
        continue;
      break;
    }
  }
}

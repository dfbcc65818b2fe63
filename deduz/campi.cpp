/*
 * Runs the key loop of the fields map and paints marks and counters from st.tables, which it
 * reloads only on F. Showing the list sets st.map_overwritten, and the next marking or clearing
 * repairs the map by that flag. Marks are painted over the map as it stands, so the world map has
 * to be drawn before them.
 */
#include "deduz/campi.h"

#include "deduz/deduz.h"
#include "deduz/glyphs.h"
#include "deduz/screens.h"
#include "deduz/squares.h"

namespace {
// The world map again; after the list its text cells over the map are
// forgotten first (the counters below it stay).
void redraw_world(DeduzState& st) {
  if (st.map_overwritten) clear_list_rows(st.ms());
  draw_world_map(st);
}
}  // namespace

void draw_worked_fields(DeduzState& st) {
  MapScreen& ms = st.ms();
  const GlyphTable& g = glyph_table();
  for (int i = 0; i < 18; ++i)
    for (int j = 0; j < 18; ++j) {
      // Column letters run left to right, row letters bottom to top: JN has i = 9 and j = 13, so
      // its point is (320, 103).
      ms.fb.point(32 + 32 * i, 324 - 17 * j, vga::kDarkGrey);
      draw(ms, "c8bu9br12" + std::string(g.small(static_cast<char>('A' + i))) +
                   std::string(g.small(static_cast<char>('A' + j))));
    }
  for (const WorkedField& e : st.tables.fields.entries) {
    const int f1 = e.field[0] - 'A' + 1, f2 = e.field[1] - 'A' + 1;
    ms.fb.point(32.0 * f1, 322.0 - 17.0 * f2, vga::kDarkGrey);
    // Two nested rectangles, 25 by 11 and 23 by 9 units; for JN they start from (320, 84) and
    // enclose the label drawn above.
    draw(ms, "c" + std::to_string(qsl_colour(e.qsl_sent, e.qsl_rcvd)) + "bf1br2r25d11l25u11f1r23d9l23u9");
  }
}

void show_field_counters(DeduzState& st) {
  MapScreen& ms = st.ms();
  show_qsl_counters(ms, 23, 27, "FIELDS collegati        ", "---------------------------",
                    st.tables.fields.counts, 3);
  put_map_raw(ms, 23, 1, band_text(st), vga::kLightGreen);
  put_map_raw(ms, 23, 64, file_text(st), vga::kLightGreen);
}

void fields_screen(DeduzState& st) {
  MapScreen& ms = st.ms();
  for (;;) {
    draw_map_menu(ms, {"E", "lenco           ", "G", "rafico            ", "F", "requenza            ", "C",
                       "ancella           ", "ESC", "i"});
    switch (read_map_key(ms)) {
      case 'E':
        st.map_overwritten = true;
        show_worked_list(st, WorkedList::Fields);
        break;
      case 'G':
        if (st.map_overwritten) redraw_world(st);
        draw_worked_fields(st);
        clear_text_rows(ms, 23);
        show_field_counters(st);
        break;
      case 'F':
        // load_worked_tables clears only from row 24, so the first row of the counters is cleared
        // here.
        clear_text_rows(ms, 23);
        load_worked_tables(st);
        redraw_world(st);
        break;
      case 'C': redraw_world(st); break;
      case key::kEsc: clear_text_rows(ms, 23); return;
      default: break;
    }
  }
}

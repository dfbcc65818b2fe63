/*
 * Fills the program state with the prefix, country and award tables and draws the screens that
 * read them. A typed callsign is resolved to a country number by find_country, and
 * show_country_panel turns that number into a warning, a maritime mobile heading or a panel with
 * the .dx cells. The picker works from the country records instead: it redraws its ten rows after
 * a key and stores the chosen number in the current QSO. The tables have to be loaded before these
 * screens have anything to show.
 */
#include "logbook/core/tables.h"

#include <algorithm>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"

void load_prefix_tables(AppState& st) {
  PrefixTablesLoad t = load_prefix_tables(st.dir);
  // Thrown before either move, so a failed load leaves the tables already in the state as they
  // were.
  if (!t.ok()) throw FatalError(kErrTable, t.error);
  st.prefixes = std::move(t.prefixes);
  st.countries = std::move(t.countries);
}

int find_country(AppState& st, std::string_view callsign, std::string_view date, int unchanged) {
  return find_country(st.prefixes, callsign, date, unchanged);
}

void load_award_tables(AppState& st) {
  AwardTables t = load_award_tables(st.dir);
  st.provinces = std::move(t.provinces);
  st.counties = std::move(t.counties);
  st.states = std::move(t.states);
}

// --- Country panel -----------------------------------------------------------

namespace {
constexpr int kGridCol = 10;
constexpr int kTableCol = 17;
constexpr int kListRows = 10;  // picker rows 12..21

template <size_t N>
std::string_view field(const std::array<char, N>& f) {
  // The view covers all N characters, padding included, and points into the record, so it must not
  // outlive it.
  return {f.data(), N};
}

void show_unknown_prefix(AppState& st) {
  beep(st);
  clear_lower_screen(st);
  st.colour = st.palette.alert_on(kBlue);
  put(st, 16, 36, "ATTENZIONE");
  set_colour(st, kBrightWhite, kBlue);
  put(st, 18, 14, "Il nominativo digitato contiene un prefisso sconosciuto.");
  put(st, 19, 14, "Se sei in SCRITTURA o CORREZIONE premi il tasto  F2  per");
  put(st, 20, 14, "assegnare il paese.  L' elenco  dei prefissi e dei paesi");
  put(st, 21, 14, "è aggiornabile dal menú UTILITY.");
}
}  // namespace

void draw_country_grid(AppState& st) {
  static constexpr std::string_view kRows[] = {
      "╔═══════════════╤═══════════════════════════════╤═══════════╗",
      "║               │                               │           ║",
      "╠═══════╤═══╤═══╪═══╤═══╤═══╤═══╤═══╤═══╤═══╤═══╪═══╤═══╤═══╣",
      "║       │   │   │   │   │   │   │   │   │   │   │   │   │   ║",
      "╠═══════╪═══╪═══╪═══╪═══╪═══╪═══╪═══╪═══╪═══╪═══╪═══╪═══╪═══╣",
      "║       │   │   │   │   │   │   │   │   │   │   │   │   │   ║",
      "╟───────┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───╢",
      "║       │   │   │   │   │   │   │   │   │   │   │   │   │   ║",
      "╟───────┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───╢",
      "║       │   │   │   │   │   │   │   │   │   │   │   │   │   ║",
      "╚═══════╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╝",
  };
  set_colour(st, kYellow, kBlue);
  for (int k = 0; k < 11; ++k) put(st, 14 + k, kGridCol, kRows[k]);

  set_colour(st, kLightGreen, kBlue);
  put(st, 15, 12, "PREFISSO");
  put(st, 15, 28, "PAESE");
  put(st, 15, 60, "CONT.");
  put(st, 17, 12, "BANDA");
  static constexpr struct {
    int col;
    std::string_view text;
  } kBands[] = {{19, "1.6"}, {23, "3.5"}, {28, "7"},  {32, "10"},  {36, "14"},  {40, "18"}, {44, "21"},
                {48, "24"},  {52, "28"},  {56, "50"}, {59, "144"}, {63, "432"}, {67, "1K3"}};
  for (const auto& b : kBands) put(st, 17, b.col, b.text);
  put(st, 19, 12, "FONIA");
  put(st, 21, 15, "CW");
  put(st, 23, 13, "RTTY");
}

void show_country_panel(AppState& st, int c) {
  if (c < 0) {
    show_unknown_prefix(st);
    return;
  }
  // Drawn afresh for each country, because the unknown-prefix warning wipes rows 14 to 24 and an
  // earlier, longer name would otherwise show through.
  draw_country_grid(st);
  set_colour(st, kLightCyan, kBlue);
  // Number 0 has no record or .dx cells to look up, so it ends here with its heading alone.
  if (c == 0) {
    put(st, 15, 34, "MOBILE MARITTIMO");
    return;
  }
  put_raw(st, 15, 21, st.countries.primary_prefix(c));
  put_raw(st, 15, 34, st.countries.name(c));
  put_raw(st, 15, 66, st.countries.continent(c));
  // The worked/confirmed state comes from the .dx cells, never from the log.
  const auto cells = read_dx_cells(st.dir, st.log_name, c);
  // The cells lie band by band with three modes to a band: band 2, mode 3 is index (2 - 1) * 3 + 3
  // - 1 = 5 and goes to row 23, column 24, under "3.5" on the RTTY line.
  for (int b = 1; b <= 13; ++b)
    for (int m = 1; m <= 3; ++m) put_raw(st, 17 + 2 * m, 16 + 4 * b, std::string_view(&cells[(b - 1) * 3 + m - 1], 1));
}

// --- Country picker ----------------------------------------------------------

void draw_country_table(AppState& st) {
  set_colour(st, kYellow, kBlue);
  put(st, 9, kTableCol, "╔═════════════════════════════════════════════╗");
  put(st, 10, kTableCol, "║                                             ║");
  put(st, 11, kTableCol, "╠══════╤═══════════════════════╤═════╤════════╣");
  for (int r = 12; r <= 21; ++r) put(st, r, kTableCol, "║      │                       │     │        ║");
  put(st, 22, kTableCol, "╚══════╧═══════════════════════╧═════╧════════╝");
  put(st, 10, 19, "PREF.  PAESE                  CONT.  STATUS", kLightGreen, kBlue);
  st.colour = st.palette.alert_on(kBlue);
  // The arrows stand at columns 16 and 64, just outside the table's 17 to 63, so the row redraws
  // of show_country_list do not erase them.
  put_raw(st, 12, 16, "\x10");
  put_raw(st, 12, 64, "\x11");
}

void show_country_list(AppState& st, int t) {
  const auto& recs = st.countries.records();
  for (int k = 0; k < kListRows; ++k) {
    const int row = 12 + k;
    set_colour(st, kYellow, kBlue);
    // The empty row goes down first: it removes the text of the previous position, and it is what
    // remains when the list ends before row 21.
    put(st, row, kTableCol, "║      │                       │     │        ║");
    const size_t i = static_cast<size_t>(t - 1 + k);
    if (i >= recs.size()) continue;
    const CountryEntry& e = recs[i];
    set_colour(st, e.valid() ? kLightCyan : kLightRed, kBlue);
    put_raw(st, row, 19, field(e.primary_prefix));
    put_raw(st, row, 26, field(e.country_name));
    put_raw(st, row, 50, field(e.continent));
    put(st, row, 56, e.valid() ? "Valido " : "Deleted");
  }
}

// Record t is drawn on row 12 between the arrows, so the keys scroll the list past a fixed mark
// and Enter takes the record standing there. Enter and ESC both put back the screen, the colour
// and the clock setting.
void pick_country(AppState& st) {
  if (fixed::is_nul(st.current_qso.callsign)) return;
  // Held in a local and not through save_screen: a Tab during wait_key can open the packet
  // terminal, which overwrites st.logbook_store.
  const ScreenStore saved = st.screen().memory();
  const uint8_t saved_colour = st.colour;
  const bool clock_was_on = st.live_clock_on;
  // wait_key refreshes the status line, and with the live clock on that would write date and time
  // at row 10 over the picker.
  st.live_clock_on = false;

  draw_esc_frame(st);
  draw_country_table(st);
  const std::string call = fixed::text(st.current_qso.callsign);
  set_colour(st, kLightCyan, kBlue);
  put(st, 4, 13, "Scegli il paese da assegnare al nominativo ");
  set_colour(st, kYellow, kBlue);
  put_raw(st, 4, 56, call);
  put(st, 4, 56 + static_cast<int>(call.size()), " .", kLightCyan, kBlue);
  put(st, 5, 13, "Posiziona, tramite i tasti-direzione, il paese che vuoi");
  put(st, 6, 13, "assegnare tra le due frecce lampeggianti e premi INVIO.");
  put(st, 7, 13, "I paesi sono elencati in ordine di  prefisso  primario.");

  const auto& recs = st.countries.records();
  // At least 1 even for an empty list, since std::clamp needs a lower bound that is not above the
  // upper one.
  const int last = std::max(1, static_cast<int>(recs.size()));
  int t = 1;
  for (bool done = false; !done;) {
    show_country_list(st, t);
    const int k = wait_key(st);
    // Drops the keys that piled up during the redraw, so a held arrow key does not go on scrolling
    // after its release.
    st.console().flush_keys();
    switch (k) {
      case key::kDown: ++t; break;
      case key::kUp: --t; break;
      case key::kPgDn: t += kListRows; break;
      case key::kPgUp: t -= kListRows; break;
      case key::kEnd: t = last; break;
      case key::kHome: t = 1; break;
      case key::kEnter:
        // An empty country file offers no candidate: nothing is assigned.
        if (!recs.empty()) st.current_qso.country_no = recs[static_cast<size_t>(t - 1)].country_number;
        done = true;
        break;
      case key::kEsc: done = true; break;
      default: break;
    }
    // Keeps t a valid 1-based record number for Enter: with 25 records, PgDn from 20 gives 30 and
    // is brought back to 25.
    t = std::clamp(t, 1, last);
  }
  st.screen().load(saved);
  st.colour = saved_colour;
  st.live_clock_on = clock_was_on;
}

// --- Country lookup window ----------------------------------------------------

namespace {
// The callsign input of the lookup window at (12,35): "/".."Z", at most 10.
// Returns false on ESC.
bool read_lookup_text(AppState& st, std::string& text) {
  constexpr int kRow = 12, kCol = 35, kMax = 10;
  const uint8_t text_attr = st.palette.attr(kLightCyan, kBlue);
  const uint8_t cursor_attr = st.palette.alert_on(kBlue);
  text.clear();
  // One place more than the text may have, for the cursor block that follows the tenth character.
  st.screen().write(kRow, kCol, std::string(kMax + 1, ' '), text_attr);
  for (;;) {
    st.screen().write(kRow, kCol, text, text_attr);
    st.screen().write(kRow, kCol + static_cast<int>(text.size()), cp437::from_utf8("■"), cursor_attr);
    const int k = wait_key(st);
    if (k == key::kEsc) return false;
    if (k == key::kEnter) {
      if (!text.empty()) {
        // Wipes the cursor block, which would otherwise stay behind the accepted text.
        st.screen().put(kRow, kCol + static_cast<int>(text.size()), ' ', text_attr);
        return true;
      }
      beep(st);
    } else if (k == key::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        // The shorter text would not cover the old cursor block, so the whole field is blanked
        // before the redraw.
        st.screen().write(kRow, kCol, std::string(kMax + 1, ' '), text_attr);
      }
    } else if (!key::is_extended(k) && k >= '/' && k <= 'Z' && static_cast<int>(text.size()) < kMax) {
      // Digits and the portable "/" lie within the accepted range; a blank or "-" lies below it
      // and is dropped without a beep.
      text += static_cast<char>(k);
    }
  }
}
}  // namespace

// Answers one callsign after another until ESC, and the last panel stays up while the next one is
// typed. The screen is not put back on return, so the caller has to redraw its own.
void country_lookup(AppState& st) {
  if (!open_log(st)) return;
  draw_esc_frame(st);
  // Half the name's length is taken off to centre the title on column 40: a name of 8 starts at
  // column 31 and its 19 characters end at 49.
  put(st, 1, 35 - static_cast<int>(st.log_name.size()) / 2, " File " + st.log_name + ".LOG ", kYellow, kBlue);
  draw_country_grid(st);
  set_colour(st, kLightCyan, kBlue);
  put(st, 3, 4, "I dati che appaiono nella finestra sottostante sono tratti  dal  file .LOG");
  put(st, 4, 4, "indicato al centro della prima riga e sono relativi al paese  DXCC  e  non");
  put(st, 5, 4, "al nominativo specifico.  In caso di stazione portatile  il  prefisso  del");
  put(st, 6, 4, "paese ospitante deve precedere quello personale.");

  std::string text;
  for (;;) {
    set_colour(st, kYellow, kBlue);
    put(st, 12, 11, "Nominativo o prefisso ?");
    put(st, 12, 48, "Dati riferiti a");
    if (!read_lookup_text(st, text)) return;
    set_colour(st, kLightCyan, kBlue);
    // Ten blanks, the longest input, remove what a longer earlier callsign would leave.
    put(st, 12, 64, std::string(10, ' '));
    put_raw(st, 12, 64, text);
    // The text is not empty here, so the -1 given for an empty callsign does not come into play.
    // The country is the one valid for the prefix today, not on the date of some QSO.
    show_country_panel(st, find_country(st, text, today_qso_date(st), -1));
  }
}

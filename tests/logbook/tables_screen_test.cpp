/*
 * Checks the country screens by reading back the text, colours and beeps they leave on a simulated
 * station: the panel with its band and mode grid, the picker that assigns a country to the current
 * contact, and the lookup window for typed callsigns. The fixture writes the country and prefix
 * tables to the station's directory and loads them into the application state. Keys and checks are
 * queued before the function under test is called, and the checks run between the keys, while the
 * window is still up. A check queued after a key therefore sees the screen which that key
 * produced.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/prefix_table.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace {

// The defaults suit a prefix that has had a single country. old_until is written as yymmdd: 261222
// is 22 December 2026, the last day on which old_country still applies.
PrefixEntry prefix(const std::string& text, int country, int old_country = 0, int32_t old_until = 0) {
  PrefixEntry e;
  fixed::set(e.prefix, text);
  e.country_no = static_cast<int16_t>(country);
  e.old_country_no = static_cast<int16_t>(old_country);
  e.old_until_date = old_until;
  return e;
}

// status is 'V' for a valid country and 'D' for a deleted one; the picker shows them as Valido and
// Deleted.
CountryEntry country(const std::string& pfx, int number, const std::string& name, const std::string& cont = "EU",
                     char status = 'V') {
  CountryEntry e;
  fixed::set(e.primary_prefix, pfx);
  e.country_number = static_cast<int16_t>(number);
  fixed::set(e.country_name, name);
  fixed::set(e.continent, cont);
  e.status = status;
  return e;
}

// A data row of the picker table, columns 17-63.
std::string list_row(const std::string& pfx, const std::string& name, const std::string& status) {
  // The pieces add up to 47 cells: 2 + 4 + 3 + 20 + 10 + 7 + 1. That holds only when status has
  // seven characters, which is why callers pass "Valido " with a trailing blank.
  return "║ " + fixed::pad(pfx, 4) + " │ " + fixed::pad(name, 20) + "  │ AF  │ " + status + "║";
}
const std::string kEmptyListRow = "║      │                       │     │        ║";

// The foreground goes in the low four bits and the background above it: attr(12, 1) is 0x1C. The
// constants below have the same layout, and the top bit of 0x9F adds blinking to white on blue.
uint8_t attr(int fg, int bg) { return static_cast<uint8_t>(fg | (bg << 4)); }
constexpr uint8_t kFrame = 0x1E, kHeading = 0x1A, kData = 0x1B, kBlinkWhite = 0x9F;

class CountryScreenTest : public ::testing::Test {
 protected:
  // A failed ASSERT_FALSE leaves only this helper: the tables are then not loaded, but the calling
  // test carries on. Both files must be on disk before the load.
  void tables(const std::vector<CountryEntry>& countries, const std::vector<PrefixEntry>& prefixes = {}) {
    ASSERT_FALSE(write_country_file(ts.dir() / "paesi.dat", countries));
    ASSERT_FALSE(write_prefix_file(ts.dir() / "prefissi.dat", prefixes));
    load_prefix_tables(st);
  }
  // Checks the fixed parts of the panel, on rows 14 to 24 and columns 10 to 70. The widths given
  // to text() count screen cells, not bytes, so a box character counts as one.
  void grid_is_drawn() {
    EXPECT_EQ(ts.text(14, 10, 61), "╔═══════════════╤═══════════════════════════════╤═══════════╗");
    EXPECT_EQ(ts.text(16, 10, 61), "╠═══════╤═══╤═══╪═══╤═══╤═══╤═══╤═══╤═══╤═══╤═══╪═══╤═══╤═══╣");
    EXPECT_EQ(ts.text(20, 10, 61), "╟───────┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───┼───╢");
    EXPECT_EQ(ts.text(24, 10, 61), "╚═══════╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╝");
    EXPECT_EQ(ts.text(15, 10, 1) + ts.text(15, 26, 1) + ts.text(15, 58, 1) + ts.text(15, 70, 1), "║││║");
    EXPECT_EQ(ts.text(15, 12, 8), "PREFISSO");
    EXPECT_EQ(ts.text(15, 28, 5), "PAESE");
    EXPECT_EQ(ts.text(15, 60, 5), "CONT.");
    EXPECT_EQ(ts.text(17, 10, 61), "║ BANDA │1.6│3.5│ 7 │ 10│ 14│ 18│ 21│ 24│ 28│ 50│144│432│1K3║");
    EXPECT_EQ(ts.text(19, 10, 8), "║ FONIA ");
    EXPECT_EQ(ts.text(21, 10, 8), "║    CW ");
    EXPECT_EQ(ts.text(23, 10, 8), "║  RTTY ");
    EXPECT_EQ(ts.screen().attr(14, 10), kFrame);
    EXPECT_EQ(ts.screen().attr(15, 12), kHeading);
    EXPECT_EQ(ts.screen().attr(17, 67), kHeading);
    EXPECT_EQ(ts.screen().attr(23, 13), kHeading);
  }

  TestStation ts;
  AppState& st = ts.st;
};

// --- Country panel -------------------------------------------------------------

TEST_F(CountryScreenTest, PanelForMaritimeMobile) {
  // Number 0 stands for maritime mobile and needs no table, so none is loaded here. The prefix
  // field stays blank and nothing beeps, unlike for -1.
  show_country_panel(st, 0);
  grid_is_drawn();
  EXPECT_EQ(ts.text(15, 34, 16), "MOBILE MARITTIMO");
  EXPECT_EQ(ts.screen().attr(15, 34), kData);
  EXPECT_EQ(ts.text(15, 21, 4), "    ");
  EXPECT_EQ(ts.text(19, 18, 53), "│   │   │   │   │   │   │   │   │   │   │   │   │   ║");
  EXPECT_EQ(ts.console.sounds, 0);
}

TEST_F(CountryScreenTest, PanelShowsTheCountryAndItsDxCells) {
  tables({country("I", 1, "ITALIA"), country("IS", 2, "SARDEGNA", "EU"), country("VK", 3, "AUSTRALIA", "OC")});
  // Neighbouring countries fully worked, so a wrong offset shows up.
  std::string dx(kDxFileSize, '\0');
  for (int s = 1; s <= kSlotCount; ++s) {
    dx[dx_cell_offset(1, s)] = 'X';
    dx[dx_cell_offset(3, s)] = 'X';
  }
  // Slots count modes within bands, (band - 1) * 3 + mode. Slot 5 is band 2, mode 2, so 3.5 CW;
  // slot 33 is band 11, mode 3, so 144 RTTY.
  const std::vector<std::pair<int, char>> worked = {{1, 'R'}, {5, 'I'}, {31, 'R'}, {33, '-'}, {39, 'I'}};
  for (auto [s, v] : worked) dx[dx_cell_offset(2, s)] = v;
  ts.write_file("PROVA.dx", dx);

  // The panel for 0 comes first so that the longer MOBILE MARITTIMO is already in the name field.
  // The 20-cell comparison below then shows that SARDEGNA replaces all of it.
  show_country_panel(st, 0);
  show_country_panel(st, 2);
  grid_is_drawn();
  EXPECT_EQ(ts.text(15, 21, 4), "IS  ");
  EXPECT_EQ(ts.text(15, 34, 20), "SARDEGNA            ");
  EXPECT_EQ(ts.text(15, 66, 2), "EU");
  EXPECT_EQ(ts.screen().attr(15, 34), kData);
  for (int b = 1; b <= 13; ++b)
    for (int m = 1; m <= 3; ++m) {
      // Slots that are not in the worked list hold '\0' in the file and must appear as blanks.
      char want = ' ';
      for (auto [s, v] : worked)
        if (s == (b - 1) * 3 + m) want = v;
      SCOPED_TRACE("band " + std::to_string(b) + " mode " + std::to_string(m));
      // Bands are four columns apart from column 20, and modes two rows apart from row 19. Slot 39
      // is band 13, mode 3, hence row 23, column 68.
      EXPECT_EQ(ts.screen().ch(17 + 2 * m, 16 + 4 * b), static_cast<uint8_t>(want));
      EXPECT_EQ(ts.screen().attr(17 + 2 * m, 16 + 4 * b), kData);
    }
  // Cell 31 is 144 SSB, cell 39 1K3 RTTY.
  EXPECT_EQ(ts.text(19, 60, 1), "R");
  EXPECT_EQ(ts.text(23, 68, 1), "I");
}

TEST_F(CountryScreenTest, PanelWithoutDxFileShowsEmptyCells) {
  tables({country("I", 1, "ITALIA")});
  show_country_panel(st, 1);
  EXPECT_EQ(ts.text(15, 34, 6), "ITALIA");
  EXPECT_EQ(ts.text(19, 18, 53), "│   │   │   │   │   │   │   │   │   │   │   │   │   ║");
  EXPECT_FALSE(ts.exists("PROVA.dx"));
}

TEST_F(CountryScreenTest, PanelForUnknownPrefixBeepsAndWarns) {
  put(st, 24, 5, "resto di una schermata", kLightCyan, kBlue);
  show_country_panel(st, 2);  // some grid to be cleared
  show_country_panel(st, -1);
  EXPECT_EQ(ts.console.sounds, 1);
  EXPECT_EQ(ts.text(16, 36, 10), "ATTENZIONE");
  EXPECT_EQ(ts.screen().attr(16, 36), kBlinkWhite);
  EXPECT_EQ(ts.text(18, 14, 56), "Il nominativo digitato contiene un prefisso sconosciuto.");
  EXPECT_EQ(ts.text(19, 14, 56), "Se sei in SCRITTURA o CORREZIONE premi il tasto  F2  per");
  EXPECT_EQ(ts.text(20, 14, 56), "assegnare il paese.  L' elenco  dei prefissi e dei paesi");
  EXPECT_EQ(ts.text(21, 14, 32), "è aggiornabile dal menú UTILITY.");
  EXPECT_EQ(ts.screen().attr(18, 14), attr(15, 1));
  for (int r : {14, 15, 17, 22, 23, 24}) EXPECT_EQ(ts.text(r, 2, 78), std::string(78, ' ')) << "row " << r;
}

// --- Country picker ------------------------------------------------------------

class CountryScreenPickerTest : public CountryScreenTest {
 protected:
  // Twelve countries CA..CL in file order, numbered from 12 down to 1; the
  // third (CC, number 10) is deleted.
  void SetUp() override {
    std::vector<CountryEntry> list;
    // The numbers run against the file order, so a list position stored in place of the country
    // number would be noticed: CA is 12, CB is 11 and CL is 1.
    for (int i = 1; i <= 12; ++i)
      list.push_back(country(std::string("C") + static_cast<char>('A' + i - 1), 13 - i,
                             std::string("PAESE ") + static_cast<char>('A' + i - 1), "AF", i == 3 ? 'D' : 'V'));
    tables(list);
    st.current_qso = make_qso("22.12.26", "1030", "14", "SSB", "IS0ABC", "59", "59", "------", "------------",
                              '-', '-', -1);
  }
  // The prefix on the arrow row just before the next key.
  void note_candidate(std::string* out) {
    // Only the pointer is captured, so the string must outlive the pick_country() call during
    // which this runs.
    ts.console.then([this, out] { *out = ts.text(12, 19, 4); });
  }
};

TEST_F(CountryScreenPickerTest, KeysMoveTheCandidateWithinTheList) {
  struct Case {
    std::vector<int> keys;
    std::string candidate;
    int assigned;
  };
  // A page is ten countries, and moves stop at the ends of the list. PgDn goes from CA (index 0)
  // to CK (index 10), a second one stops at CL (index 11), and PgUp from there lands on CB (index
  // 1). X and F1 are ignored.
  const Case cases[] = {
      {{}, "CA  ", 12},
      {{key::kEnd, key::kDown}, "CL  ", 1},
      {{key::kEnd, key::kHome}, "CA  ", 12},
      {{key::kUp, key::kPgUp}, "CA  ", 12},
      {{key::kDown, key::kDown, key::kUp, 'X', key::kF1}, "CB  ", 11},
      {{key::kPgDn}, "CK  ", 2},
      {{key::kPgDn, key::kPgDn}, "CL  ", 1},
      {{key::kEnd, key::kPgUp}, "CB  ", 11},
      {{key::kDown, key::kDown}, "CC  ", 10},  // a deleted country can be chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    st.current_qso.country_no = -1;
    for (int k : c.keys) ts.console.press(k);
    std::string seen;
    note_candidate(&seen);
    ts.console.press(key::kEnter);
    pick_country(st);
    EXPECT_EQ(seen, c.candidate);
    EXPECT_EQ(st.current_qso.country_no, c.assigned);
    EXPECT_EQ(ts.console.keys_left(), 0u);
  }
}

TEST_F(CountryScreenPickerTest, ScreenLayoutAndColours) {
  ts.console.then([&] {
    EXPECT_EQ(ts.text(4, 13, 51), "Scegli il paese da assegnare al nominativo IS0ABC .");
    EXPECT_EQ(ts.screen().attr(4, 13), kData);
    EXPECT_EQ(ts.screen().attr(4, 56), kFrame);
    EXPECT_EQ(ts.screen().attr(4, 63), kData);
    EXPECT_EQ(ts.text(7, 13, 55), "I paesi sono elencati in ordine di  prefisso  primario.");
    EXPECT_EQ(ts.text(9, 17, 47), "╔═════════════════════════════════════════════╗");
    EXPECT_EQ(ts.text(10, 17, 47), "║ " + fixed::pad("PREF.  PAESE                  CONT.  STATUS", 44) + "║");
    EXPECT_EQ(ts.screen().attr(10, 19), kHeading);
    EXPECT_EQ(ts.text(12, 16, 49), "►" + list_row("CA", "PAESE A", "Valido ") + "◄");
    EXPECT_EQ(ts.screen().attr(12, 16), kBlinkWhite);
    EXPECT_EQ(ts.screen().attr(12, 64), kBlinkWhite);
    EXPECT_EQ(ts.screen().attr(12, 26), kData);
    EXPECT_EQ(ts.text(14, 17, 47), list_row("CC", "PAESE C", "Deleted"));
    EXPECT_EQ(ts.screen().attr(14, 26), attr(12, 1));
    EXPECT_EQ(ts.screen().attr(14, 56), attr(12, 1));
    EXPECT_EQ(ts.text(21, 17, 47), list_row("CJ", "PAESE J", "Valido "));
    EXPECT_EQ(ts.text(22, 17, 47), "╚══════╧═══════════════════════╧═════╧════════╝");
  });
  ts.console.press(key::kEnd);
  ts.console.then([&] {
    EXPECT_EQ(ts.text(12, 17, 47), list_row("CL", "PAESE L", "Valido "));
    // The candidate stays on row 12 and the list moves past it. With the last country there, the
    // nine rows below have nothing to show.
    for (int r = 13; r <= 21; ++r)
      EXPECT_EQ(ts.text(r, 17, 47), kEmptyListRow) << "row " << r;
  });
  ts.console.press(key::kEsc);
  pick_country(st);
}

TEST_F(CountryScreenPickerTest, EscapeRestoresScreenClockAndCountry) {
  show_country_panel(st, 5);
  st.live_clock_on = true;
  st.current_qso.country_no = 7;
  const ScreenStore before = ts.screen().memory();
  const uint8_t colour = st.colour;
  bool clock_during = true;
  ts.console.press(key::kDown).then([&] { clock_during = st.live_clock_on; }).press(key::kEsc);
  pick_country(st);
  EXPECT_FALSE(clock_during);
  EXPECT_TRUE(st.live_clock_on);
  EXPECT_EQ(st.current_qso.country_no, 7);
  EXPECT_TRUE(ts.screen().memory() == before);
  EXPECT_EQ(st.colour, colour);

  // Enter restores them too.
  ts.console.press(key::kEnter);
  pick_country(st);
  EXPECT_TRUE(st.live_clock_on);
  // The result is 12 although the contact held 7: the picker opens on the first country of the
  // list, not on the one already assigned.
  EXPECT_EQ(st.current_qso.country_no, 12);
  EXPECT_TRUE(ts.screen().memory() == before);
}

TEST_F(CountryScreenPickerTest, DoesNothingBeforeACallsignIsTyped) {
  st.current_qso = QsoRecord{};
  st.current_qso.country_no = 3;
  show_country_panel(st, 0);
  const ScreenStore before = ts.screen().memory();
  ts.console.press(key::kEnter);
  pick_country(st);
  EXPECT_TRUE(ts.screen().memory() == before);
  // The queued Enter is still there, so the picker returned without reading a key.
  EXPECT_EQ(ts.console.keys_left(), 1u);
  EXPECT_EQ(st.current_qso.country_no, 3);
}

TEST_F(CountryScreenTest, PickerWithEmptyCountryFileAssignsNothing) {
  // tables() is not called, so the list is empty. The moving keys and Enter must cope with that,
  // and Enter leaves -1 in place.
  st.current_qso = make_qso("22.12.26", "1030", "14", "SSB", "ZZ9ZZ", "59", "59", "------", "------------", '-',
                            '-', -1);
  ts.console.then([&] {
    EXPECT_EQ(ts.text(12, 17, 47), kEmptyListRow);
  });
  ts.console.press(key::kEnd).press(key::kDown).press(key::kEnter);
  pick_country(st);
  EXPECT_EQ(st.current_qso.country_no, -1);
}

// --- Country lookup window -----------------------------------------------------

TEST_F(CountryScreenTest, LookupShowsTheCountryOfTypedCallsigns) {
  // Y2 named country 3 up to today (22.12.26), country 4 afterwards.
  tables({country("I", 1, "ITALIA"), country("IS", 2, "SARDEGNA"), country("Y2", 3, "GERMANIA EST"),
          country("DL", 4, "GERMANIA")},
         {prefix("I", 1), prefix("IS0", 2), prefix("Y2", 4, 3, 261222), prefix("DL", 4)});
  // A contact on 144 SSB with country 2 belongs to slot 31, which is the R checked at row 19,
  // column 60.
  ts.write_log({make_qso("01.02.26", "1200", "144", "SSB", "IS0XYZ", "59", "59", "------", "------------", '-',
                         'R', 2)});
  auto& k = ts.console;
  k.then([&] {
    EXPECT_EQ(ts.text(1, 33, 16), " File PROVA.LOG ");
    EXPECT_EQ(ts.text(3, 4, 74), "I dati che appaiono nella finestra sottostante sono tratti  dal  file .LOG");
    EXPECT_EQ(ts.text(6, 4, 48), "paese ospitante deve precedere quello personale.");
    EXPECT_EQ(ts.screen().attr(6, 4), kData);
    EXPECT_EQ(ts.text(12, 11, 23), "Nominativo o prefisso ?");
    EXPECT_EQ(ts.text(12, 48, 15), "Dati riferiti a");
    EXPECT_EQ(ts.screen().attr(12, 11), kFrame);
    EXPECT_EQ(ts.text(12, 35, 2), "■ ");
    EXPECT_EQ(ts.screen().attr(12, 35), kBlinkWhite);
    grid_is_drawn();
  });
  k.press(key::kEnter);  // nothing typed: a beep
  // The hyphen is not accepted and the field holds ten characters, so IS0AB/C123 is what remains.
  // Two Backspaces leave IS0AB/C1, and F1 does nothing.
  k.type("is0-ab/c1234567").press(key::kBackspace).press(key::kBackspace).press(key::kF1);
  k.then([&] {
    EXPECT_EQ(ts.console.sounds, 1);
    EXPECT_EQ(ts.text(12, 35, 11), "IS0AB/C1■  ");
    EXPECT_EQ(ts.screen().attr(12, 35), kData);
  });
  k.press(key::kEnter);
  k.then([&] {
    EXPECT_EQ(ts.text(12, 64, 10), "IS0AB/C1  ");
    EXPECT_EQ(ts.text(15, 34, 8), "SARDEGNA");
    EXPECT_EQ(ts.text(19, 60, 1), "R");  // from the .dx file built on opening
    EXPECT_EQ(ts.text(12, 35, 11), "■          ");
  });
  k.type("y2aa").press(key::kEnter);
  k.then([&] {
    EXPECT_EQ(ts.text(12, 64, 10), "Y2AA      ");
    EXPECT_EQ(ts.text(15, 34, 12), "GERMANIA EST");
    // One minute past midnight UTC on the day after 261222. The window stays open across the
    // change, so the date has to be taken anew for each callsign.
    ts.clock.set_utc(2026, 12, 23, 0, 1, 0);
  });
  k.type("Y2AA").press(key::kEnter);
  k.then([&] { EXPECT_EQ(ts.text(15, 34, 20), "GERMANIA            "); });
  k.type("zz").press(key::kEnter);
  k.then([&] {
    EXPECT_EQ(ts.console.sounds, 2);
    EXPECT_EQ(ts.text(12, 64, 10), "ZZ        ");
    EXPECT_EQ(ts.text(16, 36, 10), "ATTENZIONE");
  });
  k.type("mm").press(key::kEnter);
  k.then([&] { EXPECT_EQ(ts.text(15, 34, 16), "MOBILE MARITTIMO"); });
  k.type("I1").press(key::kEsc);
  country_lookup(st);
  EXPECT_EQ(k.keys_left(), 0u);
  EXPECT_TRUE(ts.exists("PROVA.dx"));
}

TEST_F(CountryScreenTest, LookupWithoutLogShowsTheMessageOnly) {
  ts.console.press(key::kEsc);
  country_lookup(st);
  EXPECT_NE(ts.text(1, 33, 16), " File PROVA.LOG ");
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

}  // namespace

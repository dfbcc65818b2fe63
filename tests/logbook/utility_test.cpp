/*
 * Plays scripted keys into the utility menu and its calculators and compares the text, colours and
 * beeps that result. A screen test first queues its keys and checks, then calls the screen
 * function, which works through the queue until it returns; a check placed between keys sees the
 * screen as it stands when the next key is read. What follows the call looks at what the function
 * left on the screen and in the queue. The arithmetic tests call the conversion functions
 * directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/fixed_text.h"
#include "common/locator.h"
#include "logbook/core/ui.h"
#include "logbook/utility/locator_calc.h"
#include "logbook/utility/utility_menu.h"
#include "support/station.h"

namespace {

// PC text attributes: the low four bits are the foreground, the next three the background, and the
// top bit blinks. 0x9F is therefore 0x1F with blinking added.
constexpr uint8_t kFrame = 0x1E, kLabel = 0x1A, kData = 0x1B, kBlinkWhite = 0x9F, kKeyLabel = 0x7F;

// Gives each test its own station. The helpers only append to the console's queue, so the order of
// their calls is the order in which the screen meets the keys and checks.
class UtilityTest : public ::testing::Test {
 protected:
  // Types a field's text and Enter.
  void field(const std::string& text) { ts.console.type(text).press(key::kEnter); }
  // The function runs later, inside the screen call, so whatever it captures by reference must
  // still exist then; locals of the test body do.
  void check(std::function<void()> fn) { ts.console.then(std::move(fn)); }

  // Has to stay above st, which refers to a member of it: members are constructed in the order of
  // their declaration.
  TestStation ts;
  AppState& st = ts.st;
};

// --- Pure arithmetic -------------------------------------------------------------

TEST(UtilityLocatorMaths, LocatorOfCoordinates) {
  // Longitude comes first, east and north positive. For Rome, 12.4978 + 180 = 192.4978 holds 9
  // steps of 20 degrees (J), then 6 of 2 degrees, and the remaining 0.4978 times 12 gives 5 (F).
  // Latitude 41.8931 + 90 = 131.8931 gives 13 (N), 1, and 0.8931 times 24 gives 21 (V).
  struct Case {
    double lon, lat;
    const char* loc;
  } cases[] = {
      {angle_value(12, 29, 52), angle_value(41, 53, 35), "JN61FV"},  // Rome
      {-angle_value(179, 59, 59), angle_value(0, 0, 0), "AJ00AA"},
      {angle_value(179, 59, 59), angle_value(89, 59, 59), "RR99XX"},
      {angle_value(0, 0, 0), -angle_value(89, 59, 59), "JA00AA"},
      // The millionth puts a point on a boundary into the square east of it.
      {angle_value(2, 0, 0), angle_value(1, 0, 0), "JJ11AA"},
  };
  for (const auto& c : cases) EXPECT_EQ(ww_locator(c.lon, c.lat), c.loc) << c.lon << " " << c.lat;
  // This is one millionth as a float, widened to double; the double 1e-6 differs by more than this
  // comparison allows.
  EXPECT_DOUBLE_EQ(angle_value(0, 0, 0), 9.999999974752427e-07);
  EXPECT_GE(angle_value(180, 0, 0), 180.0);
  // One second is about 0.000278 degrees, far more than the added millionth, so 179 59 59 stays
  // below the limit.
  EXPECT_LT(angle_value(179, 59, 59), 180.0);
}

TEST(UtilityLocatorMaths, ReciprocalBearing) {
  // The result wraps to 0 and not to 360, as 180 shows, while 360 is accepted as input and treated
  // like 0.
  const int cases[][2] = {{0, 180}, {1, 181}, {179, 359}, {180, 0}, {270, 90}, {359, 179}, {360, 180}};
  for (auto [qtf, back] : cases) EXPECT_EQ(reciprocal_bearing(qtf), back) << qtf;
}

// --- Menu ------------------------------------------------------------------------

TEST_F(UtilityTest, MenuDrawsEightEntriesAndIgnoresOtherKeys) {
  ts.console.type("X9");
  check([&] {
    EXPECT_EQ(ts.text(1, 36, 9), " UTILITY ");
    EXPECT_EQ(ts.text(5, 3, 3), " 1 ");
    EXPECT_EQ(ts.screen().attr(5, 3), kKeyLabel);
    EXPECT_EQ(ts.text(19, 3, 3), " 8 ");
    EXPECT_EQ(fixed::rtrim(ts.text(5, 7, 72)), "- Calcola il World Wide locator partendo da longitudine e latitudine.");
    EXPECT_EQ(fixed::rtrim(ts.text(11, 7, 73)), "- Mostra la situazione QSL (da 1.6 a 1296 MHz) relativa ad un paese DXCC.");
    EXPECT_EQ(fixed::rtrim(ts.text(19, 7, 72)), "- Ordina, per data e ora, i QSO del file .LOG in esame.");
    EXPECT_EQ(ts.screen().attr(19, 7), kData);
  });
  ts.console.press(key::kEsc);
  utility_menu(st);
  // A key left over would mean that the menu returned before reading the whole script, for
  // instance on X or 9.
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

TEST_F(UtilityTest, MenuEntryFourOpensCountryLookupAndComesBack) {
  ts.write_log({make_qso("01.01.26", "1000", "20", "CW", "DL1AA")});
  ts.console.type("4");
  check([&] { EXPECT_EQ(ts.text(12, 11, 23), "Nominativo o prefisso ?"); });
  ts.console.press(key::kEsc);
  // The first ESC ends the lookup alone: the menu text is back, and it takes the second ESC to
  // leave the menu.
  check([&] { EXPECT_EQ(ts.text(5, 7, 12), "- Calcola il"); });
  ts.console.press(key::kEsc);
  utility_menu(st);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

// The home position of later distances is the station's own locator again,
// whatever origin the calculator used.
TEST_F(UtilityTest, MenuRestoresHomeAfterDistanceCalculator) {
  const HomePosition own = set_home_position(fixed::raw(st.config.own_locator));
  ts.console.type("3");
  // The field opens with the station's own six-character locator, which has to be deleted before
  // another can be typed.
  for (int i = 0; i < 6; ++i) ts.console.press(key::kBackspace);
  field("JO60AA");
  field("JN61FV");
  check([&] {
    EXPECT_DOUBLE_EQ(st.home.home_lon, set_home_position("JO60AA").home_lon);
    // The calculator puts its origin into the shared st.home. JO60AA lies near latitude 50 and the
    // own locator near 42, so the latitudes must differ while it runs.
    EXPECT_NE(st.home.home_lat, own.home_lat);
  });
  ts.console.press(key::kEsc);  // first locator field: back to the menu
  check([&] { EXPECT_EQ(ts.text(9, 7, 12), "- Calcola la"); });
  ts.console.press(key::kEsc);
  utility_menu(st);
  EXPECT_EQ(st.home.home_lon, own.home_lon);
  EXPECT_EQ(st.home.home_lat, own.home_lat);
}

// --- Locator from longitude and latitude ----------------------------------------

TEST_F(UtilityTest, CoordinatesOfRomeGiveJN61FV) {
  field("12");
  field("29");
  field("52");
  check([&] {
    EXPECT_EQ(ts.text(18, 42, 18), "Est-Ovest (E/O)? ■");
    EXPECT_EQ(ts.screen().attr(18, 42), kLabel);
    EXPECT_EQ(ts.screen().attr(18, 59), kBlinkWhite);
  });
  // ESC is ignored at this question, although in a number field it leaves the screen.
  ts.console.type("X").press(key::kEsc).type("E");  // only E or O answers
  field("41");
  field("53");
  field("35");
  ts.console.type("N");
  check([&] {
    EXPECT_EQ(ts.text(18, 32, 6), "JN61FV");
    EXPECT_EQ(ts.screen().attr(18, 32), kData);
    EXPECT_EQ(ts.text(12, 28, 29), "E ║   12    ║   29    ║   52 ");
    EXPECT_EQ(ts.text(14, 28, 29), "N ║   41    ║   53    ║   35 ");
    EXPECT_EQ(ts.text(18, 42, 16), "Ancora (S/N) ? ■");
  });
  ts.console.type("N");
  locator_from_coordinates(st);
  // The screen is not cleared on return, so the fixed frame and labels can be checked after the
  // call.
  EXPECT_EQ(ts.text(1, 36, 9), " UTILITY ");
  EXPECT_EQ(ts.text(9, 30, 31), "╔═════════╦═════════╦═════════╗");
  EXPECT_EQ(ts.text(19, 14, 47), "╚═══════════════╩═════════╩═══════════════════╝");
  EXPECT_EQ(ts.screen().attr(9, 30), kFrame);
  EXPECT_EQ(ts.text(10, 33, 27), "GRADI  ║ MINUTI  ║ SECONDI ");
  EXPECT_EQ(ts.text(12, 16, 11), "LONGITUDINE");
  EXPECT_EQ(ts.text(14, 16, 10), "LATITUDINE");
  EXPECT_EQ(ts.text(18, 16, 12), "W.W. LOCATOR");
  EXPECT_EQ(ts.screen().attr(12, 16), kLabel);
  // The refused X and ESC at the E/O question were silent.
  EXPECT_EQ(ts.console.sounds, 0);
}

// 180 degrees is refused before the E/O question; the row is emptied and the
// three fields are asked again. 179 59 59 west is in field A; empty fields
// show their zeros.
TEST_F(UtilityTest, CoordinatesOutOfRangeEmptyTheRowAndAreAskedAgain) {
  field("180");
  field("");
  field("");
  check([&] {
    EXPECT_EQ(ts.console.sounds, 1);
    EXPECT_EQ(ts.text(12, 30, 31), "║   ■     ║         ║         ║");  // degrees field open again
    EXPECT_EQ(ts.text(18, 42, 16), std::string(16, ' '));
  });
  field("179");
  field("59");
  field("59");
  ts.console.type("O");
  // Latitude has its own limit of 90, tested before the N/S question; the longitude row already
  // accepted is not asked again.
  field("90");
  field("0");
  field("0");
  check([&] {
    EXPECT_EQ(ts.console.sounds, 2);
    EXPECT_EQ(ts.text(14, 30, 31), "║   ■     ║         ║         ║");
  });
  field("89");
  field("59");
  field("59");
  ts.console.type("N");
  check([&] {
    // The longitude lies just above -180, giving A, 0, A. The latitude lies just below 90, giving
    // R, 9, X.
    EXPECT_EQ(ts.text(18, 32, 6), "AR09AX");
    EXPECT_EQ(ts.text(12, 28, 1), "O");
  });
  ts.console.type("S");  // again: the previous values stay until typed over
  // Enter on an untouched field stores zero, even though the old 179 59 59 is still displayed.
  field("");
  field("");
  field("");
  ts.console.type("E");
  check([&] {
    EXPECT_EQ(ts.text(12, 34, 23), "000   ║   00    ║   00 ");
    EXPECT_EQ(ts.text(14, 34, 23), "■     ║   59    ║   59 ");  // degrees field open
  });
  field("");
  field("");
  field("");
  ts.console.type("S");  // south: the millionth goes negative too
  check([&] {
    EXPECT_EQ(ts.text(14, 28, 29), "S ║   00    ║   00    ║   00 ");
    // Latitude -0.000001 + 90 is just under 90, so it falls in the last part of the band below the
    // equator: I, 9, X. Plain zero would give J, 0, A.
    EXPECT_EQ(ts.text(18, 32, 6), "JI09AX");
  });
  ts.console.press(key::kEsc);  // ESC answers "Ancora" as no
  locator_from_coordinates(st);
  EXPECT_EQ(ts.console.sounds, 2);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

TEST_F(UtilityTest, CoordinatesEscInAFieldLeaves) {
  ts.console.type("1").press(key::kLeft).type("2").press(key::kF1).type("3").press(key::kEsc);
  locator_from_coordinates(st);
  EXPECT_EQ(ts.text(12, 34, 3), "123");  // Left and F1 kept the typed text
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

// --- Old QRA locator ---------------------------------------------------------------

TEST_F(UtilityTest, OldLocatorIsConvertedAndBadSectorRefused) {
  // The leading digit chooses one of the four sectors drawn in the sketch at the bottom of the
  // screen, which is why 5 is refused further down.
  field("2GB03E");
  check([&] {
    EXPECT_EQ(ts.text(10, 46, 6), "JN61GV");
    EXPECT_EQ(ts.screen().attr(10, 46), kData);
    EXPECT_EQ(ts.text(12, 34, 16), "Ancora (S/N) ? ■");
  });
  ts.console.type("S");
  field("2GB");
  check([&] {
    // Without its last three characters the old locator yields only the square. The blanks show
    // that GV from the previous result was wiped.
    EXPECT_EQ(ts.text(10, 46, 7), "JN61   ");
    EXPECT_EQ(ts.text(12, 27, 27), std::string(7, ' ') + "Ancora (S/N) ? ■" + "    ");
  });
  // Y is accepted as yes, just like S.
  ts.console.type("Y");
  field("5GB03E");
  check([&] {
    EXPECT_EQ(ts.console.sounds, 1);
    EXPECT_EQ(ts.text(8, 46, 7), "■      ");  // asked again, empty
    EXPECT_EQ(ts.text(10, 46, 6), "      ");
  });
  field("JN45AB");  // a W.W. locator is shown as typed
  check([&] { EXPECT_EQ(ts.text(10, 46, 6), "JN45AB"); });
  ts.console.type("N");
  old_locator_screen(st);
  EXPECT_EQ(ts.text(3, 3, 19), "Digita prima il num");
  EXPECT_EQ(ts.text(5, 3, 52), "vecchio locator GB03E di Roma devi digitare 2GB03E .");
  EXPECT_EQ(ts.text(7, 26, 29), "╔═════════════════╦═════════╗");
  EXPECT_EQ(ts.text(8, 28, 15), "VECCHIO LOCATOR");
  EXPECT_EQ(ts.text(19, 28, 40), "────────────┼────────────  40° Lat. NORD");
  EXPECT_EQ(ts.text(17, 30, 22), "Settore 1 │  Settore 2");
  EXPECT_EQ(ts.text(21, 30, 22), "Settore 4 │  Settore 3");
  EXPECT_EQ(ts.screen().attr(19, 28), 0x17);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

// --- Distance and bearing ------------------------------------------------------------

// The result cells as shown: distance, bearing, reciprocal, points.
struct Shown {
  std::string km, qtf, back, points;
};

class UtilityDistanceTest : public UtilityTest {
 protected:
  // Only trailing blanks are cut, so the expected strings keep the blank that precedes each
  // number.
  Shown shown() {
    return {fixed::rtrim(ts.text(13, 44, 7)), fixed::rtrim(ts.text(15, 44, 7)), fixed::rtrim(ts.text(17, 44, 7)),
            fixed::rtrim(ts.text(19, 48, 5))};
  }
  // Replaces the six-character locator that the first field offers; an empty field() call would
  // keep it.
  void first(const std::string& loc) {
    for (int i = 0; i < 6; ++i) ts.console.press(key::kBackspace);
    field(loc);
  }
  void expect(const std::string& km, const std::string& qtf, const std::string& back, const std::string& points) {
    // Captures by value because the parameters are gone by the time the check runs.
    check([=, this] {
      Shown s = shown();
      EXPECT_EQ(s.km, km);
      EXPECT_EQ(s.qtf, qtf);
      EXPECT_EQ(s.back, back);
      EXPECT_EQ(s.points, points);
    });
  }
};

TEST_F(UtilityDistanceTest, EqualLocatorsShowOneKmAndOnePoint) {
  field("");  // own locator JN61FV kept
  field("JN61FV");
  // Equal locators are a special case: the distance is shown as 1 and not 0, and the reciprocal
  // stays 0 although reciprocal_bearing(0) is 180.
  expect(" 1", " 0", " 0", " 1");
  ts.console.press(key::kEsc);
  distance_calculator(st);
  EXPECT_EQ(ts.text(4, 5, 71), "La formula utilizzata in questo calcolo tiene conto della non sfericità");
  EXPECT_EQ(ts.text(5, 5, 12), "della Terra.");
  EXPECT_EQ(ts.text(20, 25, 29), "╚═══════════════════════════╝");
  EXPECT_EQ(ts.text(19, 28, 20), "MARATHONA ORSA punti");
  EXPECT_EQ(ts.screen().attr(17, 27), kLabel);
}

TEST_F(UtilityDistanceTest, SquaresAreExtendedAndResultsShown) {
  // Four characters are completed with MM, near the middle of the square, and the origin is taken
  // from the completed locator.
  first("JN61");
  check([&] {
    EXPECT_EQ(ts.text(9, 45, 6), "JN61MM");
    EXPECT_DOUBLE_EQ(st.home.home_lon, set_home_position("JN61MM").home_lon);
    EXPECT_DOUBLE_EQ(st.home.home_lat, set_home_position("JN61MM").home_lat);
  });
  field("JN45");
  // The expected values come from compute_qrb itself, so this tests which locators the screen
  // passes on and how it shows the results, not the formula.
  const Qrb q = compute_qrb(set_home_position("JN61MM"), "JN61FV", "JN45MM", 9999, 0);
  check([&] {
    EXPECT_EQ(ts.text(11, 45, 6), "JN45MM");
    Shown s = shown();
    EXPECT_EQ(s.km, " " + std::to_string(q.qrb_km));
    EXPECT_EQ(s.qtf, " " + std::to_string(q.qtf_deg));
    EXPECT_EQ(s.back, " " + std::to_string(reciprocal_bearing(q.qtf_deg)));
    EXPECT_EQ(s.points, " " + std::to_string(q.points));
    EXPECT_EQ(ts.screen().attr(13, 45), kData);
  });
  // Next round: the first field starts with the previous first locator; an
  // invalid second locator beeps and is asked again.
  field("");
  // Field letters end at R, so the S makes this locator invalid.
  field("JS61FW");
  check([&] {
    EXPECT_EQ(ts.console.sounds, 1);
    EXPECT_EQ(ts.text(9, 45, 6), "JN61MM");
    EXPECT_EQ(ts.text(13, 44, 7), std::string(7, ' '));  // results cleared for the new pair
  });
  field("2GB");  // old QRA big square: JN61, then MM
  check([&] { EXPECT_EQ(ts.text(11, 45, 6), "JN61MM"); });
  expect(" 1", " 0", " 0", " 1");
  ts.console.press(key::kEsc);
  distance_calculator(st);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

TEST_F(UtilityDistanceTest, NorthAndSouthBearingsHaveTheirReciprocals) {
  field("");  // JN61FV
  field("JN60FV");
  // The second locator is one degree of latitude due south, about 111 km. The next pair goes
  // north, where bearing 0 does get 180 as its reciprocal, unlike equal locators.
  expect(" 111", " 180", " 0", " 4");
  first("FN30AA");
  field("FN31AA");
  expect(" 111", " 0", " 180", " 4");
  ts.console.press(key::kEsc);
  distance_calculator(st);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

TEST_F(UtilityDistanceTest, EscInSecondFieldLeaves) {
  field("");
  // No Enter follows, so ESC has to leave with the locator half typed.
  ts.console.type("JN4").press(key::kEsc);
  distance_calculator(st);
  EXPECT_EQ(ts.console.keys_left(), 0u);
}

}  // namespace

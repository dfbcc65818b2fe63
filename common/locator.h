// W.W. (Maidenhead) locators, the old QRA locator with area digit, and the
// distance, bearing and MARATHONA points from the home locator to another.
// The arithmetic, its constants and its order of operations are fixed:
// contest scores and statistics are built on the integer kilometres that
// compute_qrb returns, so every program must reproduce them to the bit.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// Home position in radians: the centre of the home sub-square, with the
// sine and cosine of its latitude that every distance from it needs
// (sin_lat and cos_lat hold for trig_lat; compute_qrb works them out again
// for a home_lat set by other means).
struct HomePosition {
  double home_lon = 0, home_lat = 0;
  double trig_lat = 0, sin_lat = 0, cos_lat = 1;
};

// Centre of the 5' x 2.5' sub-square of a 6-character locator, in radians
// with the factor 0.0174532. A 4-character square (trailing blanks ignored)
// is taken as its sub-square MM; a text too short to be a locator gives 0, 0.
HomePosition set_home_position(std::string_view locator6);

// Old QRA locator A L1 L2 N1 N2 S (area digit "1".."4", square 01..80,
// sub-square "A".."J" but not "I") to the 6-character W.W. locator.
// Returns an empty string for a text that is not such a locator.
std::string convert_qra_locator(std::string_view qra6);

// Validity and stored form of a typed locator (trailing blanks ignored):
// a W.W. locator of 6 characters or a square of 4, kept as typed; an old QRA
// locator of 6 characters converted to W.W.; the 3-character old form A L1 L2
// converted to a 4-character square. nullopt when the text is invalid.
std::optional<std::string> check_locator_text(std::string_view text);

struct Qrb {
  int qrb_km;   // distance rounded to whole km
  int qtf_deg;  // bearing from north, 0..360
  int points;   // marathona_points of qrb_km
};

// Distance, bearing and points from `home` to `locator` (a text accepted by
// check_locator_text, as stored: 6 characters, 4 plus blanks, or "------").
// A locator starting with "-" (or blank) gives 0 km with qtf_in and points_in
// passed through. The 6-character own_locator gives 1 km, 0 degrees, 1 point
// unless qtf_in is 9999, which forces the full computation. A 4-character
// square is measured to the centre of its sub-square MM.
Qrb compute_qrb(const HomePosition& home, std::string_view own_locator, std::string_view locator,
                int qtf_in, int points_in);

// MARATHONA ORSA points of a distance in km: 1 below 26 km up to 200 above 1000 km.
int marathona_points(int qrb_km);

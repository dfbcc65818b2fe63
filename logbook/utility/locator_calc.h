// The locator calculators of the utilities menu: the W.W. locator of a point
// given in degrees, minutes and seconds; an old QRA locator with its sector
// digit turned into a W.W. locator; distance, bearing, reciprocal bearing and
// MARATHONA points between two locators. Nothing is stored, no file is touched.
#pragma once
#include <string>

#include "logbook/core/app_state.h"

// The value of degrees, minutes and seconds as the screen takes it: plus one
// millionth (held in single precision) so that a point on a boundary falls
// inside the square east or north of it.
double angle_value(int degrees, int minutes, int seconds);
// The 6-character W.W. locator of a longitude in [-180, 180) and a latitude
// in [-90, 90), degrees, east and north positive.
std::string ww_locator(double lon_deg, double lat_deg);
// The bearing from the other end: 0..179 gives bearing + 180, others - 180.
int reciprocal_bearing(int qtf_deg);

// Each screen returns to the menu on ESC (or "no" to "Ancora (S/N) ?").
void locator_from_coordinates(AppState& st);
void old_locator_screen(AppState& st);
// Leaves the home position at the first locator typed; utility_menu
// restores it from own_locator.
void distance_calculator(AppState& st);

// The time-zone map (main menu O, "Fusi Orari"): the world map cut into the
// 25 nautical time zones of 15 degrees (the two zones at the date line 7.5
// degrees each), painted alternately yellow and white, each labelled above
// the map with its offset from UTC and at the bottom with its local hour at
// 12 UTC. A fixed drawing: nothing comes from the clock or the log.
#pragma once
#include <string>

#include "deduz/outline.h"

// The time-zone drawing in world map coordinates, from the start point
// (32,16): the top edge of the map frame, the top labels and the zone
// boundaries in blue, the paints of every piece of every zone, the bottom
// labels. Built once, on first use, by drawing it over the world outline,
// so every area that the coasts close off gets its own paint.
const OutlineTable& time_zone_outline();

// The labels of zone i (0..24, west to east, offset i - 12): "-12" ... "0"
// ... "+12" (the zero of -10 is drawn with the letter O glyph) and
// the hour "24", "1" ... "23", "24".
std::string time_zone_top_label(int zone);
std::string time_zone_hour_label(int zone);

// The map without the menu row: sea, world outline and time-zone drawing.
struct MapScreen;
void draw_time_zone_map(MapScreen& ms);

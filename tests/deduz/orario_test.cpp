// The time-zone map: its picture, the paints that cover every zone in its
// colour, the labels, and the ESC-only key loop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/fixed_text.h"
#include "deduz/orario.h"
#include "deduz/screens.h"
#include "deduz_station.h"

namespace {
int zone_west(int i) { return i == 0 ? 32 : 44 + 24 * (i - 1); }
int zone_east(int i) { return i == 24 ? 608 : 44 + 24 * i; }
}  // namespace

TEST(DeduzTimeZones, LabelsOfTheZones) {
  EXPECT_EQ(time_zone_top_label(0), "-12");
  EXPECT_EQ(time_zone_top_label(2), "-1O");  // the zero drawn as the letter O
  EXPECT_EQ(time_zone_top_label(11), "-1");
  EXPECT_EQ(time_zone_top_label(12), "0");
  EXPECT_EQ(time_zone_top_label(22), "+10");
  EXPECT_EQ(time_zone_top_label(24), "+12");
  EXPECT_EQ(time_zone_hour_label(0), "24");
  EXPECT_EQ(time_zone_hour_label(1), "1");
  EXPECT_EQ(time_zone_hour_label(12), "12");
  EXPECT_EQ(time_zone_hour_label(23), "23");
  EXPECT_EQ(time_zone_hour_label(24), "24");
}

TEST(DeduzTimeZones, MapPictureZonesPaintedAndEscOnly) {
  DeduzStation s;
  uint64_t shown = 0, after_keys = 0;
  s.device.then([&] { shown = s.fb().hash(); })
      .press('X')
      .press(key::kUp)
      .press(' ')
      .then([&] { after_keys = s.fb().hash(); })
      .press(key::kEsc);
  time_zone_screen(s.st);
  EXPECT_EQ(after_keys, shown);  // any key but ESC leaves the screen as it is
  EXPECT_EQ(s.device.keys_left(), 0u);
  EXPECT_EQ(fixed::rtrim(s.row(30)), std::string(37, ' ') + "ESCi");
  EXPECT_EQ(s.screen.text.colour(30, 38), 14);
  EXPECT_EQ(s.screen.text.colour(30, 41), 3);

  const Framebuffer& fb = s.fb();
  const uint64_t expected = 0xb8fd8e9edacaa31full;
  if (fb.hash() != expected)
    ADD_FAILURE() << "time zones: hash 0x" << std::hex << fb.hash() << " instead of 0x" << expected << "; picture in "
                  << save_snapshot(fb, "time_zones");
  else if (std::getenv("DEDUZ_SNAPSHOTS"))
    save_snapshot(fb, "time_zones");

  // Inside the frame every zone is in its colour (yellow from -12, then
  // white, alternately) except the blue coasts and boundaries and the black
  // hour labels; so every piece the coasts close off has been painted.
  for (int z = 0; z < 25; ++z) {
    const int colour = z % 2 == 0 ? 14 : 15;
    long own = 0, other = 0, labels = 0;
    for (int y = 29; y <= 316; ++y)
      for (int x = zone_west(z) + 1; x < zone_east(z); ++x) {
        int c = fb.at(x, y);
        if (c == colour) ++own;
        else if (c == 0) ++labels;
        else if (c != 1) ++other;
      }
    EXPECT_EQ(other, 0) << "zone " << z;
    EXPECT_GT(own, 2000) << "zone " << z;
    EXPECT_GT(labels, 3) << "zone " << z << ": no hour label";
    // The offset above the map, in yellow on black.
    long top = 0;
    for (int y = 17; y <= 27; ++y)
      for (int x = zone_west(z); x <= zone_east(z); ++x) top += fb.at(x, y) == 14;
    EXPECT_GT(top, 3) << "zone " << z << ": no offset label";
  }
  // Boundaries: the meridians at 7.5 + 15k degrees are blue full height.
  for (int x : {44, 308, 332, 596})
    for (int y : {29, 170, 316}) EXPECT_EQ(fb.at(x, y), 1) << x << "," << y;
}

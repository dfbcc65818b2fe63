// The fixed pictures of DEROV compared by hash of their pixels: a change in
// a primitive, the drawing language, a glyph or the outline data shows here.
// On a mismatch the picture is saved and its path printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "deduz/italy.h"
#include "deduz/outline.h"
#include "deduz/screens.h"
#include "deduz_station.h"

namespace {
// Set DEDUZ_SNAPSHOTS=1 to save every picture (to look at them).
void check_picture(const Framebuffer& fb, const std::string& name, uint64_t expected) {
  bool keep = std::getenv("DEDUZ_SNAPSHOTS") != nullptr;
  if (keep || fb.hash() != expected) {
    std::string path = save_snapshot(fb, name);
    if (fb.hash() != expected)
      ADD_FAILURE() << name << ": hash 0x" << std::hex << fb.hash() << " instead of 0x" << expected
                    << "; picture in " << path;
  }
}

int count_colour(const Framebuffer& fb, int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += fb.at(x, y) == colour;
  return n;
}
}  // namespace

TEST(DeduzPictures, WorldMap) {
  DeduzStation s;
  draw_world_map(s.st);
  check_picture(s.fb(), "world_map", 0x62c19623b993b34full);
  // Land of every continent colour is painted, and the sea stays cyan.
  for (int c : {2, 6, 7, 10, 11, 12, 13, 14})
    EXPECT_GT(count_colour(s.fb(), 32, 28, 608, 317, c), 100) << "colour " << c;
  EXPECT_GT(count_colour(s.fb(), 32, 28, 608, 317, 3), 60000);
}

TEST(DeduzPictures, ItalyMapAndCallAreas) {
  DeduzStation s;
  s.st.tables.squares.entries = {{"JN45", '-', 'R', 1}, {"JN61", 'S', '-', 2}, {"JM78", '-', '-', 3}, {"KN00", '-', '-', 4}};
  ItalyView v;
  draw_italy_map(s.st, v);
  check_picture(s.fb(), "italy_map", 0xa4629c6750c00dc5ull);
  // The 40 N parallel in light red across the map, 308 pixels down.
  EXPECT_EQ(s.fb().at(100, 309), 12);
  EXPECT_EQ(s.fb().at(400, 309), 12);
  draw_italy_squares(s.st, v);
  draw_italy_labels(s.st, v);
  check_picture(s.fb(), "italy_squares", 0xc31982c968cebdb5ull);
  draw_italy_map(s.st, v, true);
  check_picture(s.fb(), "italy_call_areas", 0x2f63b45612337f1eull);
  ItalyView zoom{73, 139, 302, 378, 2};
  s.screen.pen.scale = 2;
  draw_italy_map(s.st, zoom, true);
  check_picture(s.fb(), "italy_call_areas_zoom", 0x7a3cac26c294ef01ull);
}

// The squares-map outline in three windows the squares screen can reach:
// its normal start, the Americas, and zoomed at the east edge of the map.
TEST(DeduzPictures, SquaresMapOutline) {
  struct View {
    const char* name;
    double x1, y1, x2, y2;
    int scale;
    uint64_t hash;
  };
  const View views[] = {
      {"squares_normal", 1152, 210, 1758, 583, 1, 0xe9738f54d5494df1ull},
      {"squares_americas", 384, 420, 990, 793, 1, 0xbccc0ee71125f0f2ull},
      {"squares_zoom_east", 2048, 140, 2351, 326.5, 2, 0xad9505fc2bec2154ull},
  };
  for (const View& v : views) {
    DeduzStation s;
    Framebuffer& fb = s.fb();
    fb.set_window(v.x1, v.y1, v.x2, v.y2);
    fb.set_viewport(16, 17, 622, 358, -1, 12);
    fb.box_fill(v.x1, v.y1, v.x2, v.y2, 3);
    s.screen.pen.scale = v.scale;
    draw_outline(fb, s.screen.pen, squares_outline_1());
    draw_outline(fb, s.screen.pen, squares_outline_2());
    check_picture(fb, v.name, v.hash);
  }
}

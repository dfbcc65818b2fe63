// The Italy screen: the map of fields JM and JN with the worked squares and
// the Italian call areas.
#pragma once
#include <string>

struct DeduzState;

// The view of the Italy map: its window and drawing scale.
struct ItalyView {
  double x1 = 1, y1 = 1, x2 = 460, y2 = 480;
  int scale = 1;  // 1: "S4", 2: "S8"
  std::string scale_string() const { return scale == 1 ? "S4" : "S8"; }
};

// The Italy map of a view: sea, outline, grid and the 40 N line; with
// call_areas the call areas painted over the outline.
void draw_italy_map(DeduzState& st, const ItalyView& view, bool call_areas = false);
// The worked squares of fields JM and JN: listed from row 3, column 60, and
// marked on the map in their QSL colours.
void draw_italy_squares(DeduzState& st, const ItalyView& view);
// The square labels (JN/JM and the two digits) over the map.
void draw_italy_labels(DeduzState& st, const ItalyView& view);

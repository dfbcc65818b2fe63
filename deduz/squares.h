// The squares screen: the worked squares of the chosen band marked in their
// QSL colours on the detailed squares map, which zooms and moves by fields,
// with square and field labels, counters and the list of the representative
// QSOs (the list is shared with the fields screen).
#pragma once
#include <string>

#include "deduz/worked_tables.h"

struct DeduzState;
struct MapScreen;

// Window of the squares map (logical units: x = 128 + 6.4 (lon + 180),
// y = 70 + 7 (90 - lat)) and its drawing scale.
struct SquaresView {
  double x1 = 1152, y1 = 210, x2 = 1758, y2 = 583;
  int scale = 1;  // 1: "S4" (normal), 2: "S8" (zoomed)

  static SquaresView normal() { return {}; }
  static SquaresView zoomed() { return {1152, 280, 1455, 466.5, 2}; }
  // The zoom keys: "+" only from the normal view, "-" only from the zoomed
  // one, each to the fixed window of the other view. False when nothing
  // changes.
  bool zoom_in();
  bool zoom_out();
  // An arrow key moves the window one field (128 units east or west, 70
  // north or south) within the map's limits; false at a limit or for any
  // other key.
  bool move(int key);
};

// North-west corner of a square (two letters A-R, two digits) on the
// squares map. Letters beyond R give corners outside the map: nothing
// checks them.
struct MapPoint {
  double x, y;
};
MapPoint square_corner(const std::string& square);

// The background of a view: sea, squares-map outline, field grid and the red
// frame with the Greenwich meridian and the equator; sets the view's drawing
// scale.
void draw_squares_background(DeduzState& st, const SquaresView& view);
// The square grid over the view, the frame, the marks of every worked
// square in its QSL colour, then the counters (rows 24 to 28).
void draw_worked_squares(DeduzState& st, const SquaresView& view);
void show_square_counters(DeduzState& st);
// A counter block from (row, col): the heading with the number of entries,
// a dashed line and the three QSL lines, the numbers right-aligned in width
// places from col + 24.
void show_qsl_counters(MapScreen& ms, int row, int col, const char* heading, const char* dashes,
                       const WorkedCounts& c, int width);
// Digit labels of every square of the view; field letters of every field.
void draw_square_labels(DeduzState& st, const SquaresView& view);
void draw_field_labels(DeduzState& st);

// The list of the representative QSOs of the squares or fields table, 15
// lines a page (space bar for the next), closed by the " Fine elenco " line.
enum class WorkedList { Squares, Fields };
void show_worked_list(DeduzState& st, WorkedList which);
// Blanks the text cells of rows 2 to 22 that the list left over the map,
// before the map is drawn again there.
void clear_list_rows(MapScreen& ms);

// "Frequenza 144 MHz" and "File PROVA.LOG" as the counters show them.
std::string band_text(const DeduzState& st);
std::string file_text(const DeduzState& st);

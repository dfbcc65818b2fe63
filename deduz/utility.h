// The locator cursor (main menu U): a cursor on the world map that moves
// square by square, showing the locator, latitude and longitude under it,
// the QSO that stands for its square and the worked squares of its field.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// Cursor position in world map coordinates (x = 32 + 1.6 (lon + 180),
// y = 14 + 1.7 (90 - lat)), in single precision as the moves accumulate it.
struct CursorPos {
  float x = 0, y = 0;
};

// The south-west corner of a square: two letters, then up to two digits
// (a missing digit counts as 0).
CursorPos cursor_start(std::string_view square);
// The square (4 characters) under the cursor.
std::string cursor_locator(CursorPos p);
// Latitude of the cursor's square (its southern degree), and the western
// degree of its longitude (the screen shows it and the next one).
int cursor_latitude(CursorPos p);
int cursor_longitude(CursorPos p);
// An arrow key moves the cursor one square (3.2 x 1.7 units) unless that
// would leave the map; true when it moved.
bool move_cursor(CursorPos& p, int key);

// The starting square of a typed answer (already upper case): its first
// four characters, or those of own_locator when fewer than 2 were typed;
// nullopt when that is no square of the map (letters A-R, digits).
std::optional<std::string> starting_square(std::string_view typed, std::string_view own_locator);

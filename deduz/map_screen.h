// The screen of DEROV as its screens use it: the framebuffer, the 30 x 80
// text grid, the drawing pen of the vector strings and the device, with the
// text, menu and keyboard helpers every map screen shares.
#pragma once
#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

#include "deduz/map_device.h"
#include "deduz/text_grid.h"
#include "deduz/vector_draw.h"
#include "platform/framebuffer.h"

// The VGA colour numbers DEROV names.
namespace vga {
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kLightGrey = 7,
              kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
              kLightMagenta = 13, kYellow = 14, kBrightWhite = 15;
}

struct MapScreen {
  MapScreen(const Font8x16* font, MapDevice* dev) : text(font), device(dev) {}

  Framebuffer fb;
  TextGrid text;
  DrawPen pen;
  MapDevice* device;

  // Shows the framebuffer; unless forced, at most every few dozen
  // milliseconds (long scans call it for every record).
  void present(bool force = true);

 private:
  std::chrono::steady_clock::time_point last_show_{};
};

// Text (UTF-8, shown as CP437) at (row, col) from 1, in a VGA colour.
void put_map_text(MapScreen& ms, int row, int col, std::string_view utf8, int colour);
// The same for CP437 bytes (log fields, typed text).
void put_map_raw(MapScreen& ms, int row, int col, std::string_view cp437_bytes, int colour);
// Blanks the text rows from first_row to 29 (80 blanks each).
void clear_text_rows(MapScreen& ms, int first_row);
// Whole viewport reset, screen cleared (pixels and text cells).
void clear_map_screen(MapScreen& ms);
// A menu on row 30 from col: pieces (UTF-8) alternate between the hot keys,
// in yellow, and the rest, in cyan, starting with a hot key.
void draw_map_menu(MapScreen& ms, std::initializer_list<std::string_view> pieces, int col = 1);
// Draws a vector string from the current point with the screen's pen.
void draw(MapScreen& ms, std::string_view commands);

// Waits for a key, upper-casing letters, then empties the keyboard buffer.
int read_map_key(MapScreen& ms);
// A typed line at (row, col), echoed in colour: Enter ends it, Backspace
// takes back a character; no more than fits before column 80. Returns the
// CP437 bytes as typed.
std::string read_map_line(MapScreen& ms, int row, int col, int colour);
// Waits ms milliseconds or until a key is pressed (which is consumed).
void wait_ms_or_key(MapScreen& ms, int ms_to_wait);

// A number as the map screens print it in running text: a blank (or the
// minus sign) before it and a blank after it (" 12 ").
std::string basic_number(long v);
// A number right-aligned in width places ("#####").
std::string picture_number(long v, int width);

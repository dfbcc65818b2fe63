// The map drawing language: turtle-graphics strings drawn from the current
// point of the framebuffer. Commands (either case; blanks and ";" between
// them are ignored; a missing count is 1):
//   U n, D n, L n, R n     line n units up, down, left, right
//   E n, F n, G n, H n     diagonal lines up-right, down-right, down-left,
//                          up-left, n units along each axis
//   B + a move             move without drawing
//   C n                    drawing colour
//   S n                    drawing scale: one unit is n/4 pixels
//   P f,b                  flood fill with colour f up to colour b
// Counts are pixels times the drawing scale; only the start point goes
// through the window mapping. Colour and scale persist in the DrawPen.
#pragma once
#include <string_view>

#include "platform/framebuffer.h"

struct DrawPen {
  int colour = 15;
  double scale = 1.0;  // pixels per unit (S4 = 1)
};

// Draws the commands from the framebuffer's current point and leaves it at
// the end; unknown characters are skipped.
void draw_vector(Framebuffer& fb, DrawPen& pen, std::string_view commands);

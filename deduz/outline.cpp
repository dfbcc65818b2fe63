/*
 * Replays table steps in order; a step without a string repositions the pen.
 */
#include "deduz/outline.h"

void draw_outline(Framebuffer& fb, DrawPen& pen, const OutlineTable& table) {
  for (size_t i = 0; i < table.count; ++i) {
    const OutlineStep& s = table.steps[i];
    if (s.draw)
      draw_vector(fb, pen, s.draw);
    else
      fb.point(s.x, s.y);
  }
}

/*
 * Values the palette for one video mode: 'C' maps the colours to themselves, any other character
 * selects the monochrome set.
 */
#include "logbook/core/palette.h"

Palette Palette::for_mode(char video_mode) {
  Palette p;
  p.colour = video_mode == 'C';
  if (p.colour) {
    for (int k = 0; k < 17; ++k) p.entry[k] = k;
    // The loop ends at entry 16, so the alert entry is set separately.
    p.entry[kAlert] = 31;
    p.shadow_step = 24;
    p.key_bg = 7;
  } else {
    p.entry = {0, 0, 7, 7, 7, 7, 7, 7, 0, 7, 7, 7, 7, 7, 7, 15, 16, 31};
    p.shadow_step = 7;
    p.key_bg = 0;
  }
  p.alert = 31;
  return p;
}

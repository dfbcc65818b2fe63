// The colour palette: 17 named entries and four extra attributes, valued for
// colour or monochrome screens from the configured video mode.
#pragma once
#include <array>
#include <cstdint>

enum Colour : int {
  kBlack = 0, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kWhite, kGrey, kLightBlue,
  kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kBrightWhite, kBlinkBlack,
  kAlert  // the alert colour, blinking bright white, as a foreground entry
};

struct Palette {
  bool colour = false;
  std::array<int, 18> entry{};
  int alert = 31;        // blinking bright white
  int shadow_step = 7;   // used by open_window
  int key_bg = 0;        // background of MenuBar keys and " ESC per uscire "

  static Palette for_mode(char video_mode);
  // The palette of the configured mode, monochrome on a device without
  // colours whatever the configuration says.
  static Palette for_device(char video_mode, bool device_colours) {
    return for_mode(device_colours ? video_mode : 'M');
  }

  // Screen attribute of palette entries fg (0-17) on bg (0-7); foreground
  // values 16-31 blink.
  // On a monochrome screen a blinking foreground of the background's colour
  // (the field cursor and the answer marker over the black areas) would not
  // show: it blinks in reverse video instead.
  uint8_t attr(int fg, int bg) const {
    const int f = entry[fg], b = entry[bg];
    if (!colour && f >= 16 && (f & 7) == (b & 7)) return make_attr(f, (b & 7) == 0 ? 7 : 0);
    return make_attr(f, b);
  }
  // The alert colour on a background entry.
  uint8_t alert_on(int bg) const { return make_attr(alert, entry[bg]); }
  // Bright white on the key background.
  uint8_t key_label() const { return make_attr(entry[kBrightWhite], key_bg); }
  // Black on white, the MenuBar text.
  uint8_t menu_text() const { return make_attr(0, 7); }

  static uint8_t make_attr(int fg_value, int bg_value) {
    return static_cast<uint8_t>((fg_value & 0x0F) | ((bg_value & 0x07) << 4) | (fg_value >= 16 ? 0x80 : 0));
  }
};

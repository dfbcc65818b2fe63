#include "deduz/orario.h"

#include <algorithm>
#include <vector>

#include "deduz/deduz.h"
#include "deduz/glyphs.h"
#include "deduz/screens.h"

namespace {
constexpr int kZones = 25;
constexpr int kMapTop = 28, kMapBottom = 317;  // pixel rows of the map frame
constexpr int kTopBaseline = 23;               // labels above the frame, on black
constexpr int kHourBaseline = 315;             // hours inside the bottom of the map
constexpr int kPaintRun = 200;                 // characters per paint string

// Pixel columns of the zone boundaries: the frame at 32 and 608, the
// meridians 7.5 + 15k degrees at 24-pixel steps.
int zone_west(int i) { return i == 0 ? 32 : 44 + 24 * (i - 1); }
int zone_east(int i) { return i == kZones - 1 ? 608 : 44 + 24 * i; }
int zone_centre(int i) { return (zone_west(i) + zone_east(i)) / 2; }

std::string move_by(int dx, int dy) {
  std::string s;
  if (dx) s += (dx > 0 ? "BR" : "BL") + std::to_string(dx > 0 ? dx : -dx);
  if (dy) s += (dy > 0 ? "BD" : "BU") + std::to_string(dy > 0 ? dy : -dy);
  return s;
}

// Sea, world outline: what lies under the time-zone drawing.
void draw_base(Framebuffer& fb, DrawPen& pen) {
  fb.set_window(1, 1, 638, 342);
  fb.set_viewport(1, 16, 638, 338, -1, vga::kCyan);
  fb.box_fill(32, 14, 608, 320, vga::kCyan);
  draw_outline(fb, pen, world_outline());
}

// Pixel columns a glyph string covers, relative to its start point.
struct Extent {
  int left, right;
};
Extent extent(const std::string& glyphs) {
  Framebuffer f;
  DrawPen pen;
  constexpr int x0 = 100, y0 = 100;
  f.set_pen(x0, y0);
  draw_vector(f, pen, "C15" + glyphs);
  Extent e{kFbWidth, -1};
  for (int y = y0 - 20; y <= y0 + 20; ++y)
    for (int x = 0; x < kFbWidth; ++x)
      if (f.at(x, y) == 15) e.left = std::min(e.left, x - x0), e.right = std::max(e.right, x - x0);
  return e;
}

// Builds the table's strings, drawing each one on its own framebuffer as it
// goes, so the moves follow the pen and the paints see what is drawn.
class TimeZoneBuilder {
 public:
  TimeZoneBuilder() {
    draw_vector(fb_, pen_, "S4");
    draw_base(fb_, pen_);
    fb_.point(32, 16);
  }

  std::vector<std::string> build() {
    const GlyphTable& g = glyph_table();
    // The world outline leaves the top of its frame open.
    emit("C1" + to(32, kMapTop) + "R576");
    for (int i = 0; i < kZones; ++i) {
      label(g.small_text(time_zone_top_label(i)), i, kTopBaseline, "C14");
      if (i < kZones - 1) emit("C1" + to(zone_east(i), kMapTop) + "D" + std::to_string(kMapBottom - kMapTop));
    }
    for (int i = 0; i < kZones; ++i) paint_zone(i, i % 2 == 0 ? vga::kYellow : vga::kBrightWhite);
    flush_paints();
    for (int i = 0; i < kZones; ++i) label(g.small_text(time_zone_hour_label(i)), i, kHourBaseline, "c0");
    return std::move(strings_);
  }

 private:
  std::string to(int x, int y) const {
    return move_by(x - static_cast<int>(fb_.pen_x()), y - static_cast<int>(fb_.pen_y()));
  }
  void emit(const std::string& s) {
    draw_vector(fb_, pen_, s);
    strings_.push_back(s);
  }
  // A label centred over its zone.
  void label(const std::string& glyphs, int zone, int baseline, const char* colour) {
    Extent e = extent(glyphs);
    int left = zone_centre(zone) - (e.right - e.left) / 2;
    emit(colour + to(left - e.left, baseline) + glyphs);
  }
  // One paint for every piece of the zone not yet in its colour: the coasts
  // and boundaries (blue) cut the zone into closed areas.
  void paint_zone(int zone, int colour) {
    const std::string fill = "P" + std::to_string(colour) + ",1";
    for (int y = kMapTop + 1; y < kMapBottom; ++y)
      for (int x = zone_west(zone) + 1; x < zone_east(zone); ++x) {
        int c = fb_.at(x, y);
        if (c == vga::kBlue || c == colour) continue;
        std::string step = to(x, y) + fill;
        draw_vector(fb_, pen_, step);
        if (paint_.size() + step.size() > kPaintRun) flush_paints();
        paint_ += step;
      }
  }
  void flush_paints() {
    if (!paint_.empty()) strings_.push_back(std::move(paint_));
    paint_.clear();
  }

  Framebuffer fb_;
  DrawPen pen_;
  std::vector<std::string> strings_;
  std::string paint_;
};
}  // namespace

std::string time_zone_top_label(int zone) {
  const int offset = zone - 12;
  if (offset == 0) return "0";
  if (offset == -10) return "-1O";
  return (offset > 0 ? "+" : "-") + std::to_string(offset > 0 ? offset : -offset);
}

std::string time_zone_hour_label(int zone) {
  const int hour = zone;  // 12 + (zone - 12)
  return std::to_string(hour == 0 ? 24 : hour);
}

const OutlineTable& time_zone_outline() {
  struct Table {
    std::vector<std::string> strings;
    std::vector<OutlineStep> steps;
    OutlineTable table;
    Table() : strings(TimeZoneBuilder().build()) {
      steps.push_back({32, 16, nullptr});
      for (const std::string& s : strings) steps.push_back({0, 0, s.c_str()});
      table = {steps.data(), steps.size()};
    }
  };
  static const Table t;
  return t.table;
}

void draw_time_zone_map(MapScreen& ms) {
  draw(ms, "S4");
  draw_base(ms.fb, ms.pen);
  draw_outline(ms.fb, ms.pen, time_zone_outline());
}

void time_zone_screen(DeduzState& st) {
  MapScreen& ms = st.ms();
  clear_map_screen(ms);
  draw_time_zone_map(ms);
  put_map_raw(ms, 30, 1, std::string(kTextCols, ' '), vga::kBrightWhite);
  draw_map_menu(ms, {"ESC", "i"}, 38);
  while (read_map_key(ms) != key::kEsc) {
  }
}

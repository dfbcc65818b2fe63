// rivicon: draws the suite's icon, a piece of DEROV's world map (the sea, the
// painted continents, the field grid and the home station's field), and
// writes it as square RGB PNG files of the sizes asked for.
//   rivicon OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/apps/rivanto.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/guarded_main.h"
#include "common/station_files.h"
#include "common/version.h"
#include "deduz/map_screen.h"
#include "deduz/outline.h"
#include "platform/framebuffer.h"

namespace {

// The square of the map the icon shows, in screen pixels: Europe, Africa and
// the Atlantic of the world map.
constexpr int kLeft = 226, kTop = 24, kSide = 256;

void draw_map(Framebuffer& fb) {
  DrawPen pen;
  fb.set_window(1, 1, 638, 342);
  fb.set_viewport(1, 16, 638, 338, -1, vga::kCyan);
  fb.box_fill(32, 14, 608, 320, vga::kCyan);
  draw_outline(fb, pen, world_outline());
  // The field grid of the map, 20 by 10 degrees.
  for (int i = 0; i <= 18; ++i) fb.line(32 + 32 * i, 14, 32 + 32 * i, 320, vga::kDarkGrey);
  for (int j = 0; j <= 18; ++j) fb.line(32, 320 - 17 * j, 608, 320 - 17 * j, vga::kDarkGrey);
  // The field of a station in Rome (JN), filled as a worked field is.
  fb.box_fill(32 + 32 * 9 + 1, 320 - 17 * 14 + 1, 32 + 32 * 10 - 1, 320 - 17 * 13 - 1, vga::kLightRed);
}

void append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void no_flush(png_structp) {}

// The crop scaled to size x size by averaging the pixels each output pixel
// covers, as RGB PNG bytes.
std::string icon_png(const Framebuffer& fb, int size) {
  std::vector<png_byte> rgb(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int x0 = kLeft + x * kSide / size, x1 = kLeft + (x + 1) * kSide / size;
      const int y0 = kTop + y * kSide / size, y1 = kTop + (y + 1) * kSide / size;
      long sum[3] = {0, 0, 0}, n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx, ++n) {
          const uint32_t c = vga_palette()[fb.at(sx, sy)];
          sum[0] += c >> 16, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF;
        }
      for (int k = 0; k < 3; ++k) rgb[(static_cast<size_t>(y) * size + x) * 3 + k] = static_cast<png_byte>(sum[k] / n);
    }
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, &rgb[static_cast<size_t>(y) * size * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

constexpr const char* kHelp =
    "rivicon - draws the icon of the suite from DEROV's world map\n"
    "Uso: rivicon OUTDIR SIZE...\n"
    "Writes OUTDIR/SIZExSIZE/apps/rivanto.png for each size (16 to 256).\n";

int run(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("rivicon (%s) %s\n", suite::kName, suite::kVersion);
    return 0;
  }
  if (argc < 3) {
    std::fputs("rivicon: OUTDIR and at least one SIZE wanted (rivicon --help)\n", stderr);
    return 2;
  }
  Framebuffer fb;
  draw_map(fb);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > kSide) {
      std::fprintf(stderr, "rivicon: size %s outside 16-%d\n", argv[i], kSide);
      return 2;
    }
    const std::string png = icon_png(fb, size);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / (std::to_string(size) + "x" +
                                                                       std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (png.empty() || ec) {
      std::fprintf(stderr, "rivicon: cannot make %s\n", dir.c_str());
      return 1;
    }
    if (auto err = write_file_atomic(dir / "rivanto.png", png)) {
      std::fprintf(stderr, "rivicon: %s\n", err->c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return suite::guarded_main("rivicon", run, argc, argv); }

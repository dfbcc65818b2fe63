/*
 * Encodes the framebuffer as a PNG in memory with libpng, then writes the finished bytes in one
 * go. Pixels are already palette indices, so rows go in unconverted. An empty string from
 * png_bytes means failure, and write_png turns it into an error text.
 */
#include "platform/png_snapshot.h"

#include <png.h>

#include "common/station_files.h"

namespace {
// The I/O pointer is the string that png_bytes registers with png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), n);
}
void no_flush(png_structp) {}
}  // namespace

std::string png_bytes(const Framebuffer& fb) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this must come before the calls that write. The
  // empty result drops a half-written picture.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, kFbWidth, kFbHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (int i = 0; i < 16; ++i) {
    uint32_t c = vga_palette()[i];
    // Splits 0xRRGGBB into its bytes: 0xAA5500 gives AA, 55 and 00.
    pal[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>((c >> 8) & 0xFF), static_cast<png_byte>(c & 0xFF)};
  }
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  for (int y = 0; y < kFbHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(fb.pixels().data() + static_cast<size_t>(y) * kFbWidth));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::optional<std::string> write_png(const std::filesystem::path& path, const Framebuffer& fb) {
  std::string bytes = png_bytes(fb);
  if (bytes.empty()) return "impossibile comporre l'immagine PNG";
  return write_file_atomic(path, bytes);
}

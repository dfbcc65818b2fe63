// PNG pictures of the framebuffer (8-bit palette of the 16 VGA colours),
// for test snapshots and for looking at what DEROV shows.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "platform/framebuffer.h"

// The PNG file bytes of the framebuffer.
std::string png_bytes(const Framebuffer& fb);
// Writes the picture to path (replacing it atomically); error text on failure.
std::optional<std::string> write_png(const std::filesystem::path& path, const Framebuffer& fb);

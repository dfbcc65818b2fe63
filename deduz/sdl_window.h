// DEROV's window: the framebuffer shown scaled to fit (aspect kept), the
// keyboard read as PC key codes. SDL2 is used only inside sdl_window.cpp.
#pragma once
#include <memory>
#include <string>

#include "deduz/map_device.h"

// Opens the window; nullptr with the reason when no display can be used.
std::unique_ptr<MapDevice> open_sdl_window(std::string* why);

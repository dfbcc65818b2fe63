/*
 * Puts the framebuffer on an SDL window and turns SDL events into PC key codes. open has to
 * succeed first, because it creates the texture and the rgb_ buffer that show fills;
 * open_sdl_window returns a window only then. show uploads the colours to the texture and repaint
 * copies that texture, so an exposed window is redrawn without the framebuffer. Keys pass through
 * keys_: handle appends to it, and read_key serves it before waiting for new events.
 */
#include "deduz/sdl_window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "common/cp437.h"

namespace {
// Keys without a character: their PC scan codes.
int extended_key(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: case SDLK_KP_8: return key::kUp;
    case SDLK_DOWN: case SDLK_KP_2: return key::kDown;
    case SDLK_LEFT: case SDLK_KP_4: return key::kLeft;
    case SDLK_RIGHT: case SDLK_KP_6: return key::kRight;
    case SDLK_HOME: return key::kHome;
    case SDLK_END: return key::kEnd;
    case SDLK_PAGEUP: return key::kPgUp;
    case SDLK_PAGEDOWN: return key::kPgDn;
    case SDLK_INSERT: return key::kIns;
    case SDLK_DELETE: return key::kDel;
    default: break;
  }
  // The codes run in sequence on both sides, so F3 becomes kF1 + 2; F11 and above give kNone.
  if (k >= SDLK_F1 && k <= SDLK_F10) return key::kF1 + static_cast<int>(k - SDLK_F1);
  return key::kNone;
}

int control_key(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE: return key::kEsc;
    case SDLK_RETURN: case SDLK_KP_ENTER: return key::kEnter;
    case SDLK_BACKSPACE: return key::kBackspace;
    case SDLK_TAB: return key::kTab;
    default: return key::kNone;
  }
}

// Decodes UTF-8 text input into CP437 key codes.
void push_text(std::deque<int>& keys, const char* utf8) {
  std::string bytes = cp437::from_utf8(utf8);
  for (char c : bytes) keys.push_back(static_cast<unsigned char>(c));
}

class SdlWindow : public MapDevice {
 public:
  // Runs after a failed open too, hence the tests. The texture goes before its renderer and the
  // renderer before its window.
  ~SdlWindow() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool open(std::string* why) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(why);
    // Without a display SDL falls back to drivers that show nothing; a
    // window nobody can see would wait for keys for ever.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A driver named in SDL_VIDEODRIVER is accepted even if it shows nothing, so the program can
    // be run without a display on purpose.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && *asked)) {
      if (why) *why = "nessun display disponibile";
      return false;
    }
    // The largest whole magnification that fits the display.
    int scale = 1;
    SDL_Rect usable;
    // For 640x480 and a usable area of 1920x1040, scale 2 fits (960 + 40 rows) and 3 does not.
    // Without usable bounds the scale stays 1.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
      while (kFbWidth * (scale + 1) <= usable.w && kFbHeight * (scale + 1) + 40 <= usable.h && scale < 4) ++scale;
    window_ = SDL_CreateWindow("DEROV", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFbWidth * scale,
                               kFbHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) return fail(why);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return fail(why);
    // SDL stretches the copy to the resized window with the aspect ratio kept and leaves bars at
    // the sides.
    SDL_RenderSetLogicalSize(renderer_, kFbWidth, kFbHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kFbWidth, kFbHeight);
    if (!texture_) return fail(why);
    rgb_.assign(static_cast<size_t>(kFbWidth) * kFbHeight, 0xFF000000u);
    SDL_StartTextInput();
    return true;
  }

  void show(const Framebuffer& fb) override {
    const auto& pal = vga_palette();
    const auto& px = fb.pixels();
    // The mask keeps the index within the 16 palette colours, and the top byte makes the pixel
    // opaque.
    for (size_t i = 0; i < px.size(); ++i) rgb_[i] = 0xFF000000u | pal[px[i] & 15];
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kFbWidth * 4);
    repaint();
  }

  int read_key(int timeout_ms) override {
    Uint32 until = SDL_GetTicks() + static_cast<Uint32>(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
      if (!keys_.empty()) {
        int k = keys_.front();
        keys_.pop_front();
        return k;
      }
      SDL_Event ev;
      int got;
      if (timeout_ms < 0) {
        got = SDL_WaitEvent(&ev);
      } else {
        // The unsigned difference read as signed survives the wrap of the tick counter: a 50 ms
        // wait begun at 0xFFFFFFF0 ends at 0x22, and at tick 0x10 there are 18 ms left.
        Sint32 left = static_cast<Sint32>(until - SDL_GetTicks());
        if (left <= 0) return key::kNone;
        got = SDL_WaitEventTimeout(&ev, left);
      }
      if (got) handle(ev);
    }
  }

  void flush_keys() override {
    SDL_PumpEvents();
    SDL_Event ev;
    // The range covers key and text events only; a close request or a repaint stays queued for
    // read_key.
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) > 0) {
    }
    keys_.clear();
  }

 private:
  bool fail(std::string* why) {
    if (why) *why = SDL_GetError();
    return false;
  }

  void repaint() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT: throw MapWindowClosed();
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) repaint();
        break;
      case SDL_KEYDOWN: {
        if (ev.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) break;
        // Printable keys match neither table and are queued from SDL_TEXTINPUT instead, with the
        // keyboard layout applied; queueing them here as well would double them.
        int k = control_key(ev.key.keysym.sym);
        if (k == key::kNone) k = extended_key(ev.key.keysym.sym);
        // Keypad digits give characters when Num Lock is on.
        if (k != key::kNone && !(ev.key.keysym.sym >= SDLK_KP_1 && ev.key.keysym.sym <= SDLK_KP_9 &&
                                 (ev.key.keysym.mod & KMOD_NUM)))
          keys_.push_back(k);
        break;
      }
      case SDL_TEXTINPUT: push_text(keys_, ev.text.text); break;
      default: break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> rgb_;
  std::deque<int> keys_;
};
}  // namespace

std::unique_ptr<MapDevice> open_sdl_window(std::string* why) {
  auto w = std::make_unique<SdlWindow>();
  if (!w->open(why)) return nullptr;
  return w;
}

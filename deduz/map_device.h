// Where DEROV's screen goes and its keys come from: the SDL window of the
// program, or the headless device of the tests (a key script).
#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/keys.h"

class TextGrid;

class MapDevice {
 public:
  virtual ~MapDevice() = default;
  // Shows the framebuffer now.
  virtual void show(const Framebuffer& fb) = 0;
  // The next key as a PC key code (characters as CP437 codes, extended keys
  // as key::kExtended + scan code), or key::kNone once timeout_ms have
  // passed; timeout_ms < 0 waits until a key comes. Throws MapWindowClosed
  // when the operator closes the window.
  virtual int read_key(int timeout_ms) = 0;
  // Drops the keys typed so far.
  virtual void flush_keys() = 0;
};

// The window was closed: DEROV leaves as with ESC in its main menu.
class MapWindowClosed : public std::runtime_error {
 public:
  MapWindowClosed() : std::runtime_error("finestra chiusa") {}
};

// The device of the tests. A wait for a key (timeout < 0) that the script
// does not hold throws KeyScriptExhausted (platform/console.h) with the text
// grid in the message; a timed wait on an empty script just times out.
class HeadlessMapDevice : public MapDevice {
 public:
  // Typed characters (UTF-8; accented letters become CP437), single keys,
  // and actions run when the script reaches them.
  HeadlessMapDevice& type(std::string_view utf8);
  HeadlessMapDevice& press(int key);
  HeadlessMapDevice& then(std::function<void()> fn);
  size_t keys_left() const;

  void show(const Framebuffer&) override { ++shows; }
  int read_key(int timeout_ms) override;
  void flush_keys() override {}

  const TextGrid* grid = nullptr;  // dumped when the script runs out
  int shows = 0;

 private:
  struct Item {
    int key;
    std::function<void()> action;
  };
  std::deque<Item> script_;
};

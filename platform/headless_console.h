// The console of the tests: keys come from a script, time from a virtual
// clock, tones are recorded. A wait for a key that the script does not hold
// ends the run with KeyScriptExhausted instead of hanging.
#pragma once
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"

class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(VirtualClock* clock = nullptr) : clock_(clock) {}

  // Script: typed characters (UTF-8, accented letters become CP437), single
  // keys, and pauses that move the virtual clock.
  HeadlessConsole& type(std::string_view utf8);
  HeadlessConsole& press(int key);
  HeadlessConsole& pause(int ms);
  // Runs fn when the script reaches this point (to change files, clocks ...).
  HeadlessConsole& then(std::function<void()> fn);
  size_t keys_left() const { return script_.size(); }

  int read_key(int timeout_ms) override;
  // Takes a scripted ESC only when it is the next item, so a scan never eats
  // keys meant for the screens after it.
  bool escape_pressed() override;
  void flush_keys() override {}
  void play(std::initializer_list<Tone> tones) override;
  void sleep_ms(int ms) override;
  void present() override { ++presents; }
  bool colours() const override { return colour_device; }

  std::vector<Tone> tones;  // every tone played, in order
  int sounds = 0;           // number of sounds (a beep is one sound of two tones)
  int presents = 0;
  bool colour_device = true;  // false: a terminal without colours

 private:
  struct Item {
    int key;        // key::kNone for a pause or an action
    int pause_ms;
    std::function<void()> action;
  };
  VirtualClock* clock_;
  std::deque<Item> script_;
};

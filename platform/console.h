// The console: the text screen, the keyboard and the speaker. The terminal
// backend shows the screen in a real terminal; the headless backend runs the
// same screens under tests from a key script.
#pragma once
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/keys.h"
#include "platform/text_screen.h"

class Console {
 public:
  virtual ~Console() = default;

  TextScreen& screen() { return screen_; }

  // Waits at most timeout_ms for a key and returns its PC code, or
  // key::kNone. timeout 0 is a non-blocking check. The screen is brought up
  // to date on the device before waiting.
  virtual int read_key(int timeout_ms) = 0;
  // Non-blocking check used between the records of a long scan: takes the
  // keys typed meanwhile and tells whether one of them was ESC.
  virtual bool escape_pressed() = 0;
  // Discards keys already typed.
  virtual void flush_keys() = 0;
  // One sound: tones of hz for ticks clock ticks (1/18.2 s each), played in
  // order. The terminal rings its bell once per sound.
  struct Tone {
    int hz;
    int ticks;
  };
  virtual void play(std::initializer_list<Tone> tones) = 0;
  // Waits ms milliseconds (the headless console moves its clock instead).
  virtual void sleep_ms(int ms) = 0;
  // Sends changed cells to the device now (long jobs call it between records;
  // a backend may rate-limit it).
  virtual void present() = 0;
  // Hands the device to another program (the shell) and takes it back.
  virtual void suspend() {}
  virtual void resume() {}
  // Whether the device shows colours; without them the screens use the
  // monochrome palette.
  virtual bool colours() const { return true; }

 protected:
  TextScreen screen_;
};

// Raised by the headless console when a screen waits for a key that the
// test script does not hold.
class KeyScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

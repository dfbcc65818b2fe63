// The console in a real terminal, through ncursesw: CP437 cells become their
// Unicode glyphs, the 16 PC colours the terminal's colours, blink its blink;
// keys become PC key codes. Only cells that changed are sent.
#pragma once
#include <cstdint>

#include "platform/console.h"

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(bool bell = true);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  int read_key(int timeout_ms) override;
  bool escape_pressed() override;
  void flush_keys() override;
  void play(std::initializer_list<Tone> tones) override;
  void sleep_ms(int ms) override;
  void present() override;
  void suspend() override;
  void resume() override;

 private:
  void draw(bool force);
  bool too_small() const;
  int translate(int wch, bool is_keycode) const;
  int64_t now_ms() const;

  ScreenStore shown_{};
  bool shown_valid_ = false;
  bool small_shown_ = false;
  bool bell_;
  bool many_colors_ = false;
  int64_t last_present_ms_ = 0;
  int64_t last_key_poll_ms_ = 0;
};

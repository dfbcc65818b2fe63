// The console in a real terminal, through ncursesw: CP437 cells become their
// glyphs in the terminal's charset (stand-ins and the line-drawing set where
// it lacks them), the 16 PC colours the terminal's colours, blink its blink;
// on a terminal without colours the attributes of a monochrome screen
// (reverse, bold, blink, hidden). Keys become PC key codes. Only cells that
// changed are sent.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/cp437.h"
#include "platform/console.h"

namespace terminal_look {

// How a terminal without colours shows attribute a, as a monochrome adapter
// did: a white background is reverse video, a bright foreground bold, the
// blink bit blink, and a foreground of the background's colour hides the
// character.
struct Mono {
  bool reverse;
  bool bold;
  bool blink;
  bool hidden;
};
Mono mono(uint8_t a);

// Why a full-screen program cannot run here, or nothing. term is $TERM (null
// when unset); term_found and term_moves_cursor say what terminfo knows of it.
std::optional<std::string> refusal(bool stdin_terminal, bool stdout_terminal, const char* term, bool term_found,
                                   bool term_moves_cursor);

}  // namespace terminal_look

class TerminalConsole : public Console {
 public:
  // The reason (one line, UTF-8) why this process cannot show a full screen
  // on its terminal, found without changing the terminal's modes; nothing
  // when it can. Programs ask before building the console.
  static std::optional<std::string> refusal();

  explicit TerminalConsole(bool ring_bell = true);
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
  bool colours() const override { return colours_; }

 private:
  void draw(bool force);
  bool too_small() const;
  int translate(int wch, bool is_keycode) const;
  int64_t now_ms() const;

  ScreenStore shown_{};
  bool shown_valid_ = false;
  bool small_shown_ = false;
  bool bell_;
  bool colours_ = false;
  bool many_colors_ = false;
  bool alternate_screen_ = false;
  cp437::Charset charset_ = cp437::Charset::kUtf8;
  int64_t last_present_ms_ = 0;
  int64_t last_key_poll_ms_ = 0;
};

// The station's radio: its frequency and mode for QSO entry, and tuning it
// to a DX spot. Reached through hamlib (any model it knows, or rigctld on
// the network with model 2); tests use a fake or hamlib's dummy rig. No call
// waits long: each gives up after the radio's timeout.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Clock;

class Radio {
 public:
  virtual ~Radio() = default;
  // Frequency of the current VFO in Hz; nothing when the radio does not answer.
  virtual std::optional<int64_t> frequency_hz() = 0;
  // Mode of the current VFO as hamlib names it ("USB", "CW", "PKTUSB" ...);
  // nothing when the radio does not answer.
  virtual std::optional<std::string> mode() = 0;
  // Tunes the current VFO; false when the radio does not take it.
  virtual bool set_frequency_hz(int64_t hz) = 0;
  // Sets the mode (hamlib's name) keeping the passband; false when refused.
  virtual bool set_mode(std::string_view mode) = 0;
};

struct RigSettings {
  int model = 0;       // hamlib model number; 0 = no radio
  std::string port;    // serial device, or HOST:PORT for model 2; empty: hamlib's default
  int speed = 0;       // baud; 0 = the model's default
  int timeout_ms = 200;  // hamlib may wait it twice (sending and reading)
};

// The radio of settings through hamlib, opened at its first use and opened
// again after it failed. nullptr when settings.model is 0 or hamlib does not
// know the model. Hamlib's own messages are silenced (they would cross the
// text screen).
std::unique_ptr<Radio> open_hamlib_radio(const RigSettings& settings);

// A radio that has stopped answering is left alone: after a failed call the
// next calls fail at once, without asking it, until retry_ms have passed on
// clock; then one call asks it again.
class QuietRadio : public Radio {
 public:
  QuietRadio(std::unique_ptr<Radio> radio, Clock& clock, int retry_ms = 10000)
      : radio_(std::move(radio)), clock_(clock), retry_ms_(retry_ms) {}
  std::optional<int64_t> frequency_hz() override;
  std::optional<std::string> mode() override;
  bool set_frequency_hz(int64_t hz) override;
  bool set_mode(std::string_view mode) override;

  // The radio is not answering (its last call failed).
  bool silent() const { return silent_; }
  // True once after the radio stopped answering, and once after it answered
  // again; the caller reports the change.
  bool take_change() {
    const bool c = changed_;
    changed_ = false;
    return c;
  }

 private:
  bool may_ask();
  void note(bool answered);

  std::unique_ptr<Radio> radio_;
  Clock& clock_;
  int retry_ms_;
  bool silent_ = false;
  bool changed_ = false;
  int64_t silent_since_ms_ = 0;
};

/*
 * Plays a queue of keys, pauses and actions in the order they were added. The script methods
 * append and return the console, so calls can be chained; read_key and escape_pressed take items
 * from the front.
 */
#include "platform/headless_console.h"

#include <functional>

#include "common/cp437.h"

HeadlessConsole& HeadlessConsole::type(std::string_view utf8) {
  for (char c : cp437::from_utf8(utf8)) script_.push_back({static_cast<uint8_t>(c), 0, nullptr});
  return *this;
}

HeadlessConsole& HeadlessConsole::press(int key) {
  script_.push_back({key, 0, nullptr});
  return *this;
}

HeadlessConsole& HeadlessConsole::pause(int ms) {
  script_.push_back({key::kNone, ms, nullptr});
  return *this;
}

HeadlessConsole& HeadlessConsole::then(std::function<void()> fn) {
  script_.push_back({key::kNone, 0, std::move(fn)});
  return *this;
}

int HeadlessConsole::read_key(int timeout_ms) {
  while (!script_.empty() && script_.front().action) {
    // The action leaves the queue before it runs, so it may itself extend the script or read a key
    // without meeting itself again.
    auto fn = std::move(script_.front().action);
    script_.pop_front();
    fn();
  }
  if (script_.empty()) {
    if (timeout_ms == 0) return key::kNone;
    throw KeyScriptExhausted("key script exhausted while waiting for a key; screen:\n" + screen_.dump());
  }
  Item it = script_.front();
  script_.pop_front();
  // One read uses up the whole pause, whatever its timeout, and ends like a wait without a key.
  if (it.key == key::kNone) {
    if (clock_) clock_->advance_ms(it.pause_ms);
    return key::kNone;
  }
  return it.key;
}

void HeadlessConsole::play(std::initializer_list<Tone> t) {
  ++sounds;
  tones.insert(tones.end(), t.begin(), t.end());
}

void HeadlessConsole::sleep_ms(int ms) {
  if (clock_) clock_->advance_ms(ms);
}

bool HeadlessConsole::escape_pressed() {
  if (!script_.empty() && !script_.front().action && script_.front().key == key::kEsc) {
    script_.pop_front();
    return true;
  }
  return false;
}

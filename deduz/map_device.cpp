/*
 * Plays back a key script in place of a keyboard: type, press and then append to one queue, and
 * read_key takes it from the front, running actions on the way until it meets a key. The three
 * builders return the device, so calls can be chained.
 */
#include "deduz/map_device.h"

#include "common/cp437.h"
#include "deduz/text_grid.h"
#include "platform/console.h"

HeadlessMapDevice& HeadlessMapDevice::type(std::string_view utf8) {
  for (char c : cp437::from_utf8(utf8)) script_.push_back({static_cast<unsigned char>(c), {}});
  return *this;
}

HeadlessMapDevice& HeadlessMapDevice::press(int key) {
  script_.push_back({key, {}});
  return *this;
}

HeadlessMapDevice& HeadlessMapDevice::then(std::function<void()> fn) {
  script_.push_back({key::kNone, std::move(fn)});
  return *this;
}

size_t HeadlessMapDevice::keys_left() const {
  size_t n = 0;
  for (const auto& i : script_)
    if (!i.action) ++n;
  return n;
}

int HeadlessMapDevice::read_key(int timeout_ms) {
  while (!script_.empty() && script_.front().action) {
    auto fn = std::move(script_.front().action);
    // The item leaves the queue before fn runs, so an action may itself append to the script.
    script_.pop_front();
    fn();
  }
  if (script_.empty()) {
    if (timeout_ms >= 0) return key::kNone;
    throw KeyScriptExhausted("DEROV aspetta un tasto, ma lo script è finito. Schermo:\n" +
                             (grid ? grid->dump() : std::string()));
  }
  int k = script_.front().key;
  script_.pop_front();
  return k;
}

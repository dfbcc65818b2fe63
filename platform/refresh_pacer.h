// When the running number of a long scan is worth drawing again. A person
// sees at most one screen refresh every few dozen milliseconds, so a step is
// due when about 20 ms have passed since the last due one; the clock is
// looked at once every 64 steps, and the first step is due at once. The
// logbook's and the map's progress numbers both pace themselves here.
#pragma once
#include <cstdint>

#include "platform/clock.h"

class RefreshPacer {
 public:
  static constexpr int kRefreshMs = 20;
  static constexpr int kStepsPerClockLook = 64;

  explicit RefreshPacer(Clock& clock) : clock_(clock) {}
  // One step of the scan: true when its number is to be drawn now.
  bool due() {
    if (--countdown_ > 0) return false;
    countdown_ = kStepsPerClockLook;
    const int64_t now = clock_.monotonic_ms();
    if (any_ && now - due_ms_ < kRefreshMs) return false;
    any_ = true;
    due_ms_ = now;
    return true;
  }

 private:
  Clock& clock_;
  int countdown_ = 1;
  bool any_ = false;
  int64_t due_ms_ = 0;
};

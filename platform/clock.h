// The logbook's clock: UTC, the system's time plus an offset that the
// operator sets from contest writing or the clock-reset offer. The
// computer's own clock is never changed.
#pragma once
#include <cstdint>
#include <string>

struct ClockTime {
  int year, month, day;       // 4-digit year
  int hour, minute, second;
  int weekday;                // 0 Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the epoch on the logbook's clock (system UTC + offset).
  virtual int64_t now_seconds() = 0;
  // Milliseconds on a monotonic scale, for timeouts.
  virtual int64_t monotonic_ms() = 0;
  // Sets the time of day to hh:mm:00 keeping today's date.
  void set_time_of_day(int hh, int mm);
  ClockTime now();
  int64_t offset_seconds() const { return offset_; }
  void set_offset_seconds(int64_t s) { offset_ = s; }

 protected:
  int64_t offset_ = 0;
};

class SystemClock : public Clock {
 public:
  int64_t now_seconds() override;
  int64_t monotonic_ms() override;
};

// Clock of the tests: time stands still until the test moves it.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t epoch_seconds = 0) : base_(epoch_seconds) {}
  int64_t now_seconds() override { return base_ + offset_ + ms_ / 1000; }
  int64_t monotonic_ms() override { return ms_; }
  void set_utc(int year, int month, int day, int hh, int mm, int ss);
  void advance_ms(int64_t ms) { ms_ += ms; }

 private:
  int64_t base_;
  int64_t ms_ = 0;
};

ClockTime to_clock_time(int64_t epoch_seconds);
int64_t from_civil(int year, int month, int day, int hh, int mm, int ss);

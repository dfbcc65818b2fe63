/*
 * Converts between seconds since 1970-01-01 and calendar fields, and keeps a time of day set by
 * the operator as an offset, leaving the machine's clock alone. Both conversions go through day
 * counts in years that start in March.
 */
#include "platform/clock.h"

#include <chrono>

namespace {
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // March is month 0, so a leap day falls at the end of the year; May 1 gives (153 * 2 + 2) / 5 =
  // 61 days, 31 + 30.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
}  // namespace

int64_t from_civil(int year, int month, int day, int hh, int mm, int ss) {
  return days_from_civil(year, month, day) * 86400 + hh * 3600 + mm * 60 + ss;
}

ClockTime to_clock_time(int64_t t) {
  // Rounds down before 1970: t = -1 gives day -1 and second 86399, 23:59:59.
  int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  int64_t secs = t - days * 86400;
  ClockTime c{};
  c.weekday = static_cast<int>((days + 4) % 7 + 7) % 7;
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2));
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.second = static_cast<int>(secs % 60);
  return c;
}

ClockTime Clock::now() { return to_clock_time(now_seconds()); }

void Clock::set_time_of_day(int hh, int mm) {
  int64_t t = now_seconds();
  int64_t day_start = t - ((t % 86400) + 86400) % 86400;
  int64_t wanted = day_start + hh * 3600 + mm * 60;
  // Added, not assigned, since the time read through SystemClock already holds the earlier offset;
  // at 10:15:42, setting 10:20 adds 258 seconds.
  offset_ += wanted - t;
}

int64_t SystemClock::now_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + offset_;
}

// Leaves offset_ out, so setting the time of day does not disturb measured intervals.
int64_t SystemClock::monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void VirtualClock::set_utc(int year, int month, int day, int hh, int mm, int ss) {
  base_ = from_civil(year, month, day, hh, mm, ss) - ms_ / 1000 - offset_;
}

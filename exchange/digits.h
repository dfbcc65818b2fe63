// Digit texts and month lengths, shared by the ADIF reader, writer and
// date conversion of this library (not an entry point of it).
#pragma once
#include <string_view>

namespace exchange {

// True for a text of one or more of the digits 0-9.
inline bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The value of a digit text short enough for an int (checked by the caller).
inline int digit_value(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Days of month m (1-12) of the Gregorian year y.
inline int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace exchange

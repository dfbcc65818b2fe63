/*
 * Checks a stored date and time and turns them into the parts the export formats write. Layout and
 * digits come first, then the calendar, and last the step from 2400 to the next day; each stage
 * relies on the one before.
 */
#include "exchange/qso_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/qso_record.h"

namespace exchange {
namespace {
bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// Needs a text that passed is_digits and is short enough for an int; here it gets two digits at a
// time.
int number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}
std::string digits(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}
}  // namespace

std::optional<UtcDateTime> utc_date_time(std::string_view d, std::string_view t) {
  if (d.size() != 8 || d[2] != '.' || d[5] != '.' || t.size() != 4) return std::nullopt;
  const std::string_view dd = d.substr(0, 2), mm = d.substr(3, 2), yy = d.substr(6, 2);
  if (!is_digits(dd) || !is_digits(mm) || !is_digits(yy) || !is_digits(t)) return std::nullopt;
  using namespace std::chrono;
  year_month_day ymd{year{four_digit_year(number(yy))}, month{static_cast<unsigned>(number(mm))},
                     day{static_cast<unsigned>(number(dd))}};
  const int hh = number(t.substr(0, 2)), mi = number(t.substr(2, 2));
  // The date must be valid before the day is added below. Hour 24 passes only as exactly 2400, so
  // 2401 is refused.
  if (!ymd.ok() || mi > 59 || hh > 24 || (hh == 24 && mi != 0)) return std::nullopt;
  std::string hhmm(t);
  if (hh == 24) {
    // Going through a day count carries over month and year: "31.12.99" with "2400" becomes
    // 2000-01-01 at 0000.
    ymd = year_month_day{sys_days{ymd} + days{1}};
    hhmm = "0000";
  }
  return UtcDateTime{digits(static_cast<int>(ymd.year()), 4), digits(static_cast<int>(static_cast<unsigned>(ymd.month())), 2),
                     digits(static_cast<int>(static_cast<unsigned>(ymd.day())), 2), hhmm};
}

}  // namespace exchange

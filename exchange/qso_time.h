// The date and time of a stored QSO as the outside formats write them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace exchange {

struct UtcDateTime {
  std::string yyyy, mm, dd, hhmm;
};

// "DD.MM.YY" and "HHMM" of a record, years 00-49 in 2000-2049 and 50-99 in
// 1950-1999 (the window of the dated prefixes). The logbook's midnight
// "2400" becomes 0000 of the next day, as the formats want 0000-2359.
// nullopt when they are not a real date and time.
std::optional<UtcDateTime> utc_date_time(std::string_view dd_mm_yy, std::string_view hhmm);

}  // namespace exchange

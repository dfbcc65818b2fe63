#include "exchange/qso_time.h"

#include "exchange/adif.h"

namespace exchange {

// The same reading as ADIF's (adif_date_time_into), held to the exact
// "DD.MM.YY" and "HHMM" of a record field.
std::optional<UtcDateTime> utc_date_time(std::string_view d, std::string_view t) {
  if (d.size() != 8 || d[2] != '.' || d[5] != '.' || t.size() != 4) return std::nullopt;
  char date[8], time[4];
  if (!adif_date_time_into(d, t, date, time)) return std::nullopt;
  return UtcDateTime{std::string(date, 4), std::string(date + 4, 2), std::string(date + 6, 2), std::string(time, 4)};
}

}  // namespace exchange

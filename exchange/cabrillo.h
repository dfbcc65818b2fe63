// Cabrillo 3.0 contest logs, the file most HF contest sponsors take: tagged
// header lines, one "QSO:" line per contact in the column layout of the
// published templates, "END-OF-LOG:". From the log's records: the band as a
// frequency or designator, the mode family, date and time, the reports and
// the exchange (serial number of contest writing, locators for VHF
// contests). A QSO that cannot be written is refused with its number and
// the reason; nothing is written then.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/config_record.h"
#include "common/qso_record.h"

namespace exchange {

// "QSO:" frequency field of a band code of the logbook: the lower edge in
// kHz below 30 MHz ("14" -> "14000"), the designator above ("144" -> "144",
// "1K3" -> "1.2G"); empty for a code without one.
std::string cabrillo_frequency(std::string_view band_code);
// CATEGORY-BAND value of a band code ("14" -> "20M"); empty when the band
// has no category of its own (the WARC bands).
std::string cabrillo_band_category(std::string_view band_code);
// Mode field of a mode code: CW, PH (SSB, AM), FM, RY (RTTY) or DG (the
// digital codes: AMTOR, packet, FT8, FT4, PSK, JT65, DIG); empty for a code
// with no Cabrillo mode (SSTV, unknown codes).
std::string cabrillo_mode(std::string_view mode_code);

// The CATEGORY-* tags in the order they are written, with their allowed
// values; a tag given on the command line as --category-NAME.
struct CategoryTag {
  std::string_view tag;            // "CATEGORY-OPERATOR"
  std::vector<std::string_view> values;
  std::string_view default_value;  // empty: written only when given
};
const std::vector<CategoryTag>& cabrillo_categories();

struct CabrilloOptions {
  std::string contest;  // CONTEST id
  // Values given for CATEGORY-* tags (tag, value); the others take their
  // defaults. Values must be in the tag's list.
  std::vector<std::pair<std::string, std::string>> categories;
  std::string location = "DX";
  std::optional<long long> claimed_score;
  std::string operators;  // empty: the own call
  // Locators in the exchange; unset: when every QSO is on 50 MHz or above.
  std::optional<bool> locators;
  std::string created_by;
};

struct CabrilloRefusal {
  int qso = 0;  // log record number; 0 for a fault of the options
  std::string reason;
};

struct CabrilloResult {
  std::string text;  // empty when anything was refused
  std::vector<CabrilloRefusal> refused;
};

// The Cabrillo log of records, which are QSOs first_number, first_number+1
// ... of the log; header from the configuration and the options.
CabrilloResult cabrillo_log(const ConfigRecord& config, const std::vector<QsoRecord>& records, int first_number,
                            const CabrilloOptions& options);

}  // namespace exchange

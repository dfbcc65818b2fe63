// The regional awards of the awards module: WAIP (Italian provinces,
// province.dat), the RSGB Counties Award (British counties, contee.dat) and
// WAS (US states, stati.dat). The log has no region field: the operator
// writes an identifying text of his choice in the notes, directly followed
// by the region's code, and gives that text when the screen counts. Each
// screen shows the whole region table with the QSO standing for each worked
// region, and prints the list or QSL labels for it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/qso_record.h"
#include "common/region_table.h"
#include "logbook/core/app_state.h"

// The code of q's region: the code_width characters of the notes that follow
// directly the first occurrence of marker (fewer at the end of the notes);
// nullopt when the notes do not contain the marker.
std::optional<std::string> region_code(const QsoRecord& q, std::string_view marker, int code_width);

// The QSO standing for one region; qso 0 = not worked.
struct RegionHolder {
  int qso = 0;
  char qsl_sent = '-';
  char qsl_rcvd = '-';
};

// The standing of a regional-award screen (RegionRun).
class RegionRun {
 public:
  std::string award_mode;
  std::string marker_text;           // CP437, 1 to 4 characters
  std::vector<RegionHolder> region_qso;  // by region number - 1
  int worked_count = 0, confirmed_count = 0, awaiting_count = 0, unsent_count = 0;

  // A new standing over the regions of table, for the QSOs of band (CP437,
  // "───" every band) and mode ("MISTO" every mode) whose notes hold marker.
  void start(const RegionTable& table, std::string band, std::string mode, std::string marker);
  enum class Take { kPassed, kCounted, kUnknownCode };
  // One QSO of the scan, in log order. Passed over: a callsign ending "/B",
  // a report beginning with "-", notes without the marker, band or mode
  // outside the award. kUnknownCode when no region has the code.
  Take add(int n, const QsoRecord& q);
  // After the last QSO: the QSL counts over the worked regions.
  void finish();
  // Forgets every worked region.
  void clear();

 private:
  std::string band_;
  int code_width_ = 2;
  std::unordered_map<std::string, int> index_;  // code -> first region with it, from 0
};

// A regional-award screen (awards menu 2 WAIP, 3 counties, 4 WAS); returns
// when left with ESC, or at once when the log cannot be used.
void region_award_screen(AppState& st, RegionKind kind);

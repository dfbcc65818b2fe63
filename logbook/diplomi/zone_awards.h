// The zone awards of the awards module: WAZ (each of the 40 CQ zones
// worked once), 5BWAZ (each CQ zone on each of 3.5, 7, 14, 21 and 28 MHz)
// and ITU (each of the 90 ITU zones). The zone of a QSO comes from the zone
// table zone.dat through its callsign and date (ZoneIndex). For each zone
// one QSO stands, chosen as for the country awards: a confirmed QSO before
// one whose QSL was sent, and that before one without QSL. The screen
// lists them, re-sorts, corrects, prints, makes QSL labels and shows the
// zones still missing.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/prefix_table.h"
#include "common/qso_record.h"
#include "common/zone_table.h"
#include "logbook/core/app_state.h"
#include "logbook/diplomi/country_awards.h"

enum class ZoneAwardKind { kNone = 0, kWaz = 1, kFiveBandWaz = 2, kItu = 3 };

// "WAZ", "5BWAZ", "ITU" ("" for none).
std::string_view zone_award_name(ZoneAwardKind kind);
// Zones of the award: 40 CQ zones, 90 ITU zones (0 for none).
int zone_award_total(ZoneAwardKind kind);

// The counts of one list: zones worked, and by the QSL of the standing QSO.
struct ZoneCounts {
  int worked = 0, confirmed = 0, awaiting = 0, unsent = 0;
};

// The standing of the zone-award screen.
class ZoneRun {
 public:
  ZoneAwardKind award_kind = ZoneAwardKind::kNone;
  std::string award_mode;                             // a mode code or "MISTO"
  std::vector<AwardEntry> award_entries;              // the list shown and printed
  std::array<std::vector<AwardEntry>, 5> band_lists;  // 5BWAZ, by kFiveBands
  std::array<ZoneCounts, 5> band_counts;
  int confirmed_count = 0, awaiting_count = 0, unsent_count = 0;
  int without_zone = 0;  // QSOs of the award's band and mode whose zone is not known
  bool sort_by_number = false;

  int entry_count() const { return static_cast<int>(award_entries.size()); }
  std::string_view name() const { return zone_award_name(award_kind); }

  // A new standing of kind over the QSOs of band (CP437 without trailing
  // blanks, "───" for every band; 5BWAZ ignores it) and mode.
  void start(ZoneAwardKind kind, std::string band, std::string mode);
  void clear();
  // One QSO of the scan, in log order: passed over as in the country
  // awards (and when it has no zone); kUnknownPrefix for a counted QSO
  // whose country is -1.
  AwardRun::Take add(int n, const QsoRecord& q, const ZoneIndex& zones, const CountryTable& countries);
  // After the last QSO: counts, and sorts by zone (5BWAZ: each band list,
  // then the list rebuilt as 3.5, 7, 14, 21, 28 MHz).
  void finish();
  // "R": switches between zone and QSO-number order.
  void resort();
  // The zones of the award not in the list (5BWAZ: in band list b).
  std::vector<int> missing(size_t band = 0) const;

 private:
  void sort_and_count();
  std::string band_;
  std::array<std::vector<int>, 5> index_;  // per list: zone -> position, -1 none
};

// The zone-award screen (awards menu 5); returns when left with ESC, at
// once when the log cannot be used, and after its message when the
// station has no zone table.
void zone_award_screen(AppState& st);

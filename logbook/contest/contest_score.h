// The scoring of the two contests from the log: which QSOs of a stretch of
// the log make up the contest list, which of them are duplicates, and the
// totals that the screens show and the summary sheets print. No screen here:
// the progress display and the ESC check reach the caller through a
// callback, and every container grows with the log.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/locator.h"
#include "common/log_file.h"
#include "common/qso_record.h"

// One QSO of a contest list: its log record number, and whether it repeats
// a station already in the list (a duplicate scores nothing); whether it is
// the first counted QSO of its square (first four locator characters) and
// of its country, as the scan counted them.
struct ListEntry {
  int qso = 0;
  bool dupe = false;
  bool new_square = false;
  bool new_country = false;
};

// What both contests keep of a scan.
struct ContestList {
  std::vector<ListEntry> entries;  // in log order; list number = index + 1
  int dupes = 0;
  long long total_qrb = 0;  // km, counted QSOs only
  int best_qrb = 0;         // km
  int best_qso = 0;         // log record number of the best DX, 0 none

  int count() const { return static_cast<int>(entries.size()); }
  int valid() const { return count() - dupes; }
  // total_qrb over the counted QSOs, truncated; 0 when none counts.
  long long average_qrb() const { return valid() > 0 ? total_qrb / valid() : 0; }
  // The record numbers of the list, duplicates given as 0 (which the
  // writers skip) unless with_dupes.
  std::vector<int> numbers(bool with_dupes = true) const;
  // List number (from 1) of log record qso, 0 when it is not listed.
  int index_of(int qso) const;
};

// How a scan ended. An interrupted scan and an unknown prefix leave the list
// empty.
enum class ScanEnd { kDone, kNothingFound, kInterrupted, kUnknownPrefix, kReadError };

// Called with each record number just read, before the QSO is looked at;
// returning false interrupts the scan (ESC).
using ScanProgress = std::function<bool(int qso)>;

// Where distances are measured from.
struct HomeStation {
  HomePosition home;
  std::string own_locator;  // 6 characters as configured
  int qrb(const QsoRecord& q) const;
  Qrb qrb_and_points(const QsoRecord& q) const;
};

// --- V-U-SHF contest -------------------------------------------------------

struct ContestQuery {
  int first_qso = 1, last_qso = 0;
  std::string band;         // as current_band: CP437, no trailing blanks
  std::string mode_filter;  // "MISTO" or a mode code without trailing blanks
  bool check_dupes = false;
  bool distance_mode = false;  // QRB computed; only full locators selected
};

struct ContestRun : ContestList {
  ContestQuery query;
  int square_count = 0;   // distinct first four locator characters
  int country_count = 0;  // distinct country numbers above 0
  std::string month, year;  // "MM" and "YY" of the QSO at first_qso
  ScanEnd end = ScanEnd::kNothingFound;
  int stopped_at = 0;  // record of the unknown prefix
  std::string error;   // kReadError: the log's message
};

// True when the QSO belongs to the contest list of q.
bool contest_selects(const QsoRecord& rec, const ContestQuery& q);
// Scans records q.first_qso..q.last_qso once, in order.
ContestRun scan_contest_range(const LogFile& log, const HomeStation& home, const ContestQuery& q,
                              const ScanProgress& progress = {});

// --- MARATHONA ORSA ------------------------------------------------------------

struct MarathonaRun : ContestList {
  std::string year, month;  // two digits each, as typed
  long long total_points = 0;
  // Not shown by the screen; counted by the same rules as the V-U-SHF scan
  // for the claimed totals of the EDI file.
  int square_count = 0, country_count = 0;
  long long final_score() const { return total_points * valid(); }
  ScanEnd end = ScanEnd::kNothingFound;
  std::string error;
};

// "MM.YY" that the last five characters of qso_date must equal.
inline std::string marathona_period(std::string_view month, std::string_view year) {
  return std::string(month) + "." + std::string(year);
}
// The 1993 rules: the month and band, days 10 to 25, numeric reports, a full
// 6-character locator, mode CW, SSB, AM or RTTY.
bool marathona_selects(const QsoRecord& rec, std::string_view period, std::string_view band);
// Scans records 1..qso_count once. A station counts once a day; the
// duplicate check starts afresh whenever the day changes between two
// selected QSOs.
MarathonaRun scan_marathona_month(const LogFile& log, int qso_count, const HomeStation& home, std::string_view band,
                                  std::string_view year, std::string_view month, const ScanProgress& progress = {});

// Month names of "01".."12"; any other text is returned as it is.
std::string english_month(std::string_view mm);
std::string italian_month(std::string_view mm);

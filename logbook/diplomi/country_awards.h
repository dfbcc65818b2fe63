// The country awards of the awards module: DXCC (each country worked once),
// New One (each country with its first QSO), 5BDXCC (each country on each
// of 3.5, 7, 14, 21 and 28 MHz) and WAC (each continent), counted from the
// log. For each country (continent) one QSO stands: a confirmed QSO is
// preferred to one whose QSL was sent, and that to one without QSL. The
// screen lists them, re-sorts, corrects, prints and makes QSL labels.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/prefix_table.h"
#include "common/qso_record.h"
#include "logbook/core/app_state.h"

enum class AwardKind { kNone = 0, kDxcc = 1, kNewOne = 2, kFiveBand = 3, kWac = 4 };

// "DXCC", "New One", "5BDXCC", "WAC" ("" for none).
std::string_view award_name(AwardKind kind);

// The bands of 5BDXCC, in the order of its band lists.
inline constexpr std::array<std::string_view, 5> kFiveBands = {"3.5", "7", "14", "21", "28"};

// A country (or for WAC a continent) of a standing and the QSO standing
// for it.
struct AwardEntry {
  int qso = 0;
  int country = 0;
  std::string prefix;     // the country's primary prefix, 4 characters (CP437)
  char qsl_sent = '-';
  char qsl_rcvd = '-';
  std::string continent;  // the country's continent, 2 characters
  int zone = 0;           // the zone awards: the CQ or ITU zone
};

// The entry of QSO n: its country with the country's primary prefix and
// continent (blanks for a country not in the table), and its QSL fields.
AwardEntry standing_entry(int n, const QsoRecord& q, const CountryTable& countries);

// The counts of one band list of 5BDXCC.
struct BandCounts {
  int worked = 0, deleted = 0, confirmed = 0, awaiting = 0, unsent = 0;
};

// The standing of the country-award screen (AwardRun).
class AwardRun {
 public:
  AwardKind award_kind = AwardKind::kNone;
  std::string award_mode;                          // a mode code or "MISTO"
  std::vector<AwardEntry> award_entries;           // the list shown and printed
  std::array<std::vector<AwardEntry>, 5> band_lists;  // 5BDXCC, by kFiveBands
  std::array<BandCounts, 5> band_counts;
  int deleted_count = 0, confirmed_count = 0, awaiting_count = 0, unsent_count = 0;
  bool sort_by_number = false;

  int entry_count() const { return static_cast<int>(award_entries.size()); }
  std::string_view name() const { return award_name(award_kind); }

  // A new standing of `kind` over the QSOs of band (CP437 without trailing
  // blanks, "───" for every band; 5BDXCC ignores it) and mode.
  void start(AwardKind kind, std::string band, std::string mode);
  // Empties the list (the kind and mode stay).
  void clear();

  enum class Take { kPassed, kCounted, kUnknownPrefix };
  // One QSO of the scan, in log order. Passed over: a report beginning with
  // "-", a callsign beginning "MM" or ending "/B", or band/mode outside the
  // award. kUnknownPrefix for any other QSO whose country is -1.
  Take add(int n, const QsoRecord& q, const CountryTable& countries);
  // After the last QSO: counts and sorts in prefix order (5BDXCC: each band
  // list, then the list rebuilt as 3.5, 7, 14, 21, 28 MHz).
  void finish(const CountryTable& countries);
  // "R": switches between prefix and QSO-number order and sorts again; the
  // counters stay (5BDXCC counts its band lists again).
  void resort(const CountryTable& countries);

 private:
  void sort_and_count(const CountryTable& countries);

  // Position of each country's entry in its list: a flat table by country
  // number (-1 none), since every QSO of the scan looks it up; numbers
  // below 0 (never in a sound log) in a map beside it.
  struct CountryIndex {
    std::vector<int> at;
    std::unordered_map<int, size_t> negative;
    void clear() {
      at.clear();
      negative.clear();
    }
  };

  std::string band_;
  CountryIndex by_country_;
  std::unordered_map<std::string, size_t> by_continent_;
  std::array<CountryIndex, 5> band_index_;
};

// The diminishing-increment insertion sort of the lists (increments n/2,
// n/4 ... 1): by prefix in text order, by QSO number, or by zone.
enum class EntryOrder { kPrefix, kNumber, kZone };
void sort_award_entries(std::vector<AwardEntry>& entries, EntryOrder order);
inline void sort_award_entries(std::vector<AwardEntry>& entries, bool by_number) {
  sort_award_entries(entries, by_number ? EntryOrder::kNumber : EntryOrder::kPrefix);
}

// The country-award screen (awards menu 1); returns when left with ESC, or
// at once when the log cannot be used.
void country_award_screen(AppState& st);

// --- What the zone-award screen shares with this one ---------------------------

struct AwardTable;

// The one-shot messages of the list screen, in their order of precedence.
enum class AwardMessage { kNone, kInterrupted, kUnknownPrefix, kNothingFiveBand, kNothing, kNothingToPrint };
// The message, after a beep, over the emptied list and summary.
void show_award_message(AppState& st, const AwardTable& table, AwardMessage m, int unknown_qso);
// Down, Up, PgDn, PgUp, End and Home on scroll_pos; false for other keys.
bool award_scroll_key(int k, int entry_count, int* scroll_pos);
// The first entry a page shows for scroll_pos, kept within 1..count.
int first_shown_entry(int scroll_pos, int count);
// Columns 45-72 of a list row: the country's prefix, name and continent.
void show_entry_country(AppState& st, int row, const AwardEntry& e);
// The 80 columns of a printed entry line, `last` (6 characters) at column 75.
std::string award_entry_line(const AppState& st, const AwardEntry& e, const QsoRecord& q, std::string_view last);
// The box of "R" with its progress message: to_number is the order the
// list goes to; other names the other order ("Riordino per " other).
void show_resort_box(AppState& st, std::string_view name, bool to_number, std::string_view other);
// The message after a scan: interrupted, stopped at an unknown prefix, or
// nothing found (for a five-band award its own text); kNone otherwise.
enum class ScanEnd;
AwardMessage scan_message(ScanEnd end, int entry_count, bool five_band);
// "E": the labels of the list's QSOs; the QSOs newly marked as QSL sent
// move from *unsent to *awaiting. kNothingToPrint for an empty list.
AwardMessage print_award_labels(AppState& st, const std::vector<AwardEntry>& entries, int* awaiting, int* unsent);
// "S": the output choice and the printer question, then the pages (forty
// entries each, the summary and the footer on the last). kNothingToPrint
// for an empty list.
AwardMessage print_award_list(AppState& st, std::string_view name, std::string_view header,
                              const std::vector<AwardEntry>& entries,
                              const std::function<std::string(const AwardEntry&, const QsoRecord&)>& line,
                              const std::vector<std::string>& summary);

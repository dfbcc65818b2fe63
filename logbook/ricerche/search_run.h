// The state of the search screen and the matching of QSOs against its
// criterion: date parts, mode, callsign, locator or notes (at the start of
// the field or anywhere), every QSO of the band, a distance range, the best
// DX, a country, and the distinct squares or fields worked with their QSL
// state. Texts are CP437.
#pragma once
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/locator.h"
#include "common/qso_record.h"
#include "logbook/core/app_state.h"

// Search kinds: 1-7 date (1 day + 2 month + 4 year given), 8 mode,
// 9/10 callsign, 11/12 locator, 13/14 notes (start of the field / anywhere),
// 15 every QSO of the band, 16 distance range, 17 best DX, 18 country,
// 19 squares, 20 fields.
enum SearchKind : int {
  kSearchMode = 8,
  kSearchCallStart = 9,
  kSearchCallAnywhere = 10,
  kSearchLocatorStart = 11,
  kSearchLocatorAnywhere = 12,
  kSearchNotesStart = 13,
  kSearchNotesAnywhere = 14,
  kSearchBand = 15,
  kSearchQrbRange = 16,
  kSearchBestDx = 17,
  kSearchCountry = 18,
  kSearchSquares = 19,
  kSearchFields = 20,
};

inline bool is_grid_search(int kind) { return kind == kSearchSquares || kind == kSearchFields; }

struct SearchRun {
  int search_kind = 0;
  std::string search_value;    // as shown in messages ("**.02.25", "K0" ...)
  std::string criterion_name;  // "data", "modo" ...
  std::string search_title;    // title of the progress window

  std::vector<int> found;  // QSO numbers: log order, or one per square/field sorted by it
  int scroll_pos = 1;      // first shown entry + 15 once a page is drawn
  int qrb_mode = 0;        // last table column: 0 QSL fields, 1 QRB

  // Squares and fields: parallel to found.
  std::vector<std::string> grid_text;
  std::vector<char> grid_sent, grid_rcvd;
  int grid_length = 4;
  int confirmed_count = 0, awaiting_count = 0, unrequested_count = 0;

  int qrb_min = 0, qrb_max = 0;
  int best_qrb = 0;
  int chosen_country = 0;

  int found_count() const { return static_cast<int>(found.size()); }
  // Forgets the QSOs found (and their squares or fields).
  void clear_found();
};

// What every QSO is measured against besides the criterion: the band in use
// ("───" for all bands) and the home position for distances.
struct ScanContext {
  std::string band;  // CP437, no trailing blanks
  HomePosition home;
  std::string own_locator;  // 6 characters as stored
};

// Collects the QSOs of one scan into a SearchRun whose criterion is set.
// add() is called for every QSO in log order, finish() after the last.
class SearchScanner {
 public:
  SearchScanner(SearchRun& run, ScanContext context);
  void add(int n, const QsoRecord& q);
  // Squares and fields: sorted by their text, then counted.
  void finish();

 private:
  bool matches(const QsoRecord& q) const;
  int qrb(const QsoRecord& q) const;
  void add_grid(int n, const QsoRecord& q);

  SearchRun& run_;
  ScanContext ctx_;
  bool all_bands_;
  std::unordered_map<std::string, size_t> grid_index_;
};

// The QSOs of the given numbers (each between 1 and the log's count): one
// block read when the numbers lie close together (a page of a band or date
// search), record by record otherwise. A failed read ends the program.
std::vector<QsoRecord> read_qsos(AppState& st, std::span<const int> numbers);

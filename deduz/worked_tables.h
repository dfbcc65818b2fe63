// WorkedSquareTable and WorkedFieldTable: the distinct squares and fields
// worked on one band of a log, each with the QSO that stands for it and its
// QSL state, and the counters of the map screens.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/qso_record.h"

struct WorkedSquare {
  std::string square;    // first 4 characters of the locator (CP437)
  char qsl_sent = '-';   // of the representative QSO: "-", "I" or "S"
  char qsl_rcvd = '-';   // "-" or "R"
  int qso_number = 0;    // its record number in the log, from 1
};

struct WorkedField {
  std::string field;     // first 2 characters of the square
  char qsl_sent = '-';
  char qsl_rcvd = '-';
  int qso_number = 0;
};

struct WorkedCounts {
  int worked = 0;             // entries (squares or fields worked)
  int confirmed_count = 0;    // qsl_rcvd "R"
  int sent_count = 0;         // qsl_sent "I" or "S", qsl_rcvd "-"
  int unrequested_count = 0;  // qsl_sent "-", qsl_rcvd "-"
};

struct WorkedSquareTable {
  std::vector<WorkedSquare> entries;  // ascending byte order of square
  WorkedCounts counts;
  // The entry of a square (4 characters), or null.
  const WorkedSquare* find(std::string_view square) const;
};

struct WorkedFieldTable {
  std::vector<WorkedField> entries;  // at most 324, in order of first square
  WorkedCounts counts;
};

struct WorkedTables {
  WorkedSquareTable squares;
  WorkedFieldTable fields;
};

// True when a QSO with (sent, rcvd) replaces an entry holding
// (entry_sent, entry_rcvd): a QSL received where the entry has none, or a
// QSL sent where the entry has neither.
bool improves_entry(char entry_sent, char entry_rcvd, char qso_sent, char qso_rcvd);

// True when the QSO counts for the tables of band map_band: its band code
// (trailing blanks removed, no case folding) is map_band, it has a locator
// and both reports, and it is no beacon (callsign ending in "/B").
bool qso_enters_tables(const QsoRecord& rec, std::string_view map_band);

// Colour of an entry on the maps: 0 (black) QSL received, 4 (red) QSL sent,
// 9 (light blue) none.
int qsl_colour(char qsl_sent, char qsl_rcvd);

// Builds the tables from the QSOs of a log, given in record order.
class WorkedTableBuilder {
 public:
  WorkedTableBuilder(std::string map_band, int qso_count);
  // Takes QSO number k (skipped unless it enters the tables).
  void add(int k, const QsoRecord& rec);
  // Sorts the squares, derives the fields and counts both tables.
  WorkedTables finish();

 private:
  static constexpr int kGridSquares = 18 * 18 * 100;
  int* slot_of(const std::array<char, 6>& locator);

  std::string band_;
  std::vector<WorkedSquare> squares_;
  std::vector<int> grid_;                       // entry of each grid square, -1 none
  std::unordered_map<uint32_t, int> other_;     // entry of any other four bytes
};

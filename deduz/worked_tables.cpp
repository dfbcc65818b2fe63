/*
 * Reduces a log's QSOs on one band to one entry per distinct square, then one per field. A QSO
 * that passes the filter is led to its square's slot, where it opens an entry or replaces the
 * present one if its QSL state is better. Finishing sorts the squares, which both the binary
 * search and the grouping into fields rely on, and leaves the builder empty for another run on the
 * same band.
 */
#include "deduz/worked_tables.h"

#include <algorithm>

#include "common/fixed_text.h"

namespace {
bool is_sent(char c) { return c == 'I' || c == 'S'; }

template <class Entry>
void merge(Entry& e, char sent, char rcvd, int qso_number) {
  // On a tie the earlier entry stays. The three values change together, so they describe a single
  // QSO.
  if (!improves_entry(e.qsl_sent, e.qsl_rcvd, sent, rcvd)) return;
  e.qsl_sent = sent;
  e.qsl_rcvd = rcvd;
  e.qso_number = qso_number;
}

template <class Entry>
WorkedCounts count(const std::vector<Entry>& entries) {
  // An entry raises at most one of the three QSL counters; one with other letters raises none, so
  // their sum can fall short of worked.
  WorkedCounts c;
  c.worked = static_cast<int>(entries.size());
  for (const Entry& e : entries) {
    if (e.qsl_rcvd == 'R') ++c.confirmed_count;
    if (is_sent(e.qsl_sent) && e.qsl_rcvd == '-') ++c.sent_count;
    if (e.qsl_sent == '-' && e.qsl_rcvd == '-') ++c.unrequested_count;
  }
  return c;
}
}  // namespace

bool improves_entry(char entry_sent, char entry_rcvd, char qso_sent, char qso_rcvd) {
  // An entry only climbs: from "-","-" a QSO with "S","-" replaces it, then one with "-","R";
  // after that nothing does.
  return (qso_rcvd == 'R' && entry_rcvd == '-') || (is_sent(qso_sent) && entry_sent == '-' && entry_rcvd == '-');
}

bool qso_enters_tables(const QsoRecord& rec, std::string_view map_band) {
  // Byte by byte: a library compare of three bytes costs more than the bytes.
  const std::string_view band = fixed::trimmed(rec.band_code);
  // Equal lengths let the loop below index both texts.
  if (band.size() != map_band.size()) return false;
  for (size_t i = 0; i < band.size(); ++i)
    if (band[i] != map_band[i]) return false;
  if (rec.locator[0] == '-' || is_no_report(rec.rst_sent) || is_no_report(rec.rst_rcvd)) return false;
  return !is_beacon(rec.callsign);
}

int qsl_colour(char qsl_sent, char qsl_rcvd) {
  // Received is tested first, so it wins over sent.
  if (qsl_rcvd == 'R') return 0;
  if (is_sent(qsl_sent)) return 4;
  return 9;
}

const WorkedSquare* WorkedSquareTable::find(std::string_view square) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), square,
                             [](const WorkedSquare& e, std::string_view s) { return e.square < s; });
  // The search yields the first entry not below the square, which may be a different one or the
  // end.
  return it != entries.end() && it->square == square ? &*it : nullptr;
}

WorkedTableBuilder::WorkedTableBuilder(std::string map_band, int qso_count)
    : band_(std::move(map_band)), grid_(kGridSquares, -1) {
  // The clamp keeps a negative count from turning into a huge size; the vector can still grow past
  // it.
  squares_.reserve(static_cast<size_t>(std::min(std::max(qso_count, 0), kGridSquares)));
}

// Position of a square's entry: squares of the grid (two letters A-R, two
// digits) by their number in a flat table, any other four bytes in a map.
int* WorkedTableBuilder::slot_of(const std::array<char, 6>& loc) {
  // Characters below 'A' or '0' wrap to large unsigned values, so a single upper test rejects both
  // sides.
  const unsigned f1 = static_cast<unsigned char>(loc[0]) - 'A', f2 = static_cast<unsigned char>(loc[1]) - 'A';
  const unsigned d1 = static_cast<unsigned char>(loc[2]) - '0', d2 = static_cast<unsigned char>(loc[3]) - '0';
  // JN45 gives ((9 * 18 + 13) * 10 + 4) * 10 + 5 = 17545; the last square, RR99, gives 32399.
  if (f1 < 18 && f2 < 18 && d1 < 10 && d2 < 10) return &grid_[((f1 * 18 + f2) * 10 + d1) * 10 + d2];
  uint32_t key = 0;
  for (int i = 0; i < 4; ++i) key |= static_cast<uint32_t>(static_cast<unsigned char>(loc[i])) << (8 * i);
  return &other_.try_emplace(key, -1).first->second;
}

void WorkedTableBuilder::add(int k, const QsoRecord& rec) {
  if (!qso_enters_tables(rec, band_)) return;
  // Slots hold positions in squares_, not pointers, so they stay valid when the vector
  // reallocates.
  int* at = slot_of(rec.locator);
  if (*at < 0) {
    *at = static_cast<int>(squares_.size());
    squares_.push_back({std::string(rec.locator.data(), 4), rec.qsl_sent, rec.qsl_rcvd, k});
  } else {
    merge(squares_[static_cast<size_t>(*at)], rec.qsl_sent, rec.qsl_rcvd, k);
  }
}

WorkedTables WorkedTableBuilder::finish() {
  WorkedTables t;
  // Squares are distinct, so any sort gives the one ascending order.
  std::sort(squares_.begin(), squares_.end(), [](const WorkedSquare& a, const WorkedSquare& b) { return a.square < b.square; });
  // Sorting puts the squares of a field side by side, so comparing with the last field is enough.
  // On equal QSL states the lowest square supplies the QSO, even if its number is higher.
  for (const WorkedSquare& sq : squares_) {
    std::string f = sq.square.substr(0, 2);
    if (t.fields.entries.empty() || t.fields.entries.back().field != f)
      t.fields.entries.push_back({f, sq.qsl_sent, sq.qsl_rcvd, sq.qso_number});
    else
      merge(t.fields.entries.back(), sq.qsl_sent, sq.qsl_rcvd, sq.qso_number);
  }
  t.squares.entries = std::move(squares_);
  t.squares.counts = count(t.squares.entries);
  t.fields.counts = count(t.fields.entries);
  squares_.clear();
  // The sort made the stored positions meaningless, so the slots are reset along with the entries.
  grid_.assign(kGridSquares, -1);
  other_.clear();
  return t;
}

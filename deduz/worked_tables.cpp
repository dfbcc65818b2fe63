#include "deduz/worked_tables.h"

#include <algorithm>

#include "common/fixed_text.h"

namespace {
bool is_sent(char c) { return c == 'I' || c == 'S'; }

template <class Entry>
void merge(Entry& e, char sent, char rcvd, int qso_number) {
  if (!improves_entry(e.qsl_sent, e.qsl_rcvd, sent, rcvd)) return;
  e.qsl_sent = sent;
  e.qsl_rcvd = rcvd;
  e.qso_number = qso_number;
}

template <class Entry>
WorkedCounts count(const std::vector<Entry>& entries) {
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
  return (qso_rcvd == 'R' && entry_rcvd == '-') || (is_sent(qso_sent) && entry_sent == '-' && entry_rcvd == '-');
}

bool qso_enters_tables(const QsoRecord& rec, std::string_view map_band) {
  if (fixed::text(rec.band_code) != map_band) return false;
  if (rec.locator[0] == '-' || is_no_report(fixed::raw(rec.rst_sent)) || is_no_report(fixed::raw(rec.rst_rcvd))) return false;
  std::string call = fixed::text(rec.callsign);
  return !(call.size() >= 2 && call.compare(call.size() - 2, 2, "/B") == 0);
}

int qsl_colour(char qsl_sent, char qsl_rcvd) {
  if (qsl_rcvd == 'R') return 0;
  if (is_sent(qsl_sent)) return 4;
  return 9;
}

const WorkedSquare* WorkedSquareTable::find(std::string_view square) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), square,
                             [](const WorkedSquare& e, std::string_view s) { return e.square < s; });
  return it != entries.end() && it->square == square ? &*it : nullptr;
}

WorkedTableBuilder::WorkedTableBuilder(std::string map_band, int qso_count) : band_(std::move(map_band)) {
  squares_.reserve(static_cast<size_t>(std::max(qso_count, 0)));
}

void WorkedTableBuilder::add(int k, const QsoRecord& rec) {
  if (!qso_enters_tables(rec, band_)) return;
  std::string s(rec.locator.data(), 4);
  auto [it, fresh] = index_.try_emplace(s, squares_.size());
  if (fresh)
    squares_.push_back({s, rec.qsl_sent, rec.qsl_rcvd, k});
  else
    merge(squares_[it->second], rec.qsl_sent, rec.qsl_rcvd, k);
}

WorkedTables WorkedTableBuilder::finish() {
  WorkedTables t;
  // Squares are distinct, so any sort gives the one ascending order.
  std::sort(squares_.begin(), squares_.end(), [](const WorkedSquare& a, const WorkedSquare& b) { return a.square < b.square; });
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
  index_.clear();
  return t;
}

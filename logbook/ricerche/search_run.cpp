/*
 * Collects the QSOs that meet a search criterion and reads chosen QSOs back from the log.
 * SearchScanner empties the results of the SearchRun it refers to, then add() filters by band and
 * sends the record to the grid, best-DX or plain matching path. For squares and fields, parallel
 * vectors hold one entry per grid text, and finish() sorts them and counts their QSL states.
 * read_qsos is independent of the scan and turns QSO numbers into records.
 */
#include "logbook/ricerche/search_run.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/rivanto.h"

namespace {
bool is_sent(char c) { return c == 'I' || c == 'S'; }

// Covers the whole fixed-width field, trailing blanks included, and points into the record, so it
// must not outlive it.
template <size_t N>
std::string_view view(const std::array<char, N>& f) {
  return std::string_view(f.data(), N);
}

// Positions of qso_date compared by each date kind: (offset, length) pairs.
struct Span {
  size_t pos, len;
};
// Day, month and year sit at offsets 0, 3 and 6 of an 8-character date. Kind 6, month and year,
// compares the five characters from offset 3, so "**.02.25" is tested on "02.25" alone; kind 5
// needs two spans because the month lies between.
std::vector<Span> date_spans(int kind) {
  switch (kind) {
    case 1: return {{0, 2}};
    case 2: return {{3, 2}};
    case 3: return {{0, 5}};
    case 4: return {{6, 2}};
    case 5: return {{0, 2}, {6, 2}};
    case 6: return {{3, 5}};
    default: return {{0, 8}};
  }
}
}  // namespace

void SearchRun::clear_found() {
  found.clear();
  grid_text.clear();
  grid_sent.clear();
  grid_rcvd.clear();
}

// The band test reads ctx_, not context, which has already been moved from. The criterion in run
// is kept; only the earlier results are cleared.
SearchScanner::SearchScanner(SearchRun& run, ScanContext context)
    : run_(run), ctx_(std::move(context)), all_bands_(ctx_.band == std::string(kNoBand)) {
  run_.clear_found();
  run_.best_qrb = 0;
  run_.confirmed_count = run_.awaiting_count = run_.unrequested_count = 0;
}

int SearchScanner::qrb(const QsoRecord& q) const {
  return compute_qrb(ctx_.home, ctx_.own_locator, view(q.locator), 0, 0).qrb_km;
}

bool SearchScanner::matches(const QsoRecord& q) const {
  const int kind = run_.search_kind;
  const std::string& value = run_.search_value;
  auto starts = [&](std::string_view field) { return field.substr(0, value.size()) == value; };
  auto contains = [&](std::string_view field) { return field.find(value) != std::string_view::npos; };
  switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
      const std::string_view date = view(q.qso_date);
      // The spans reach up to offset 8, so a shorter value cannot be compared and matches nothing.
      if (value.size() < 8) return false;
      for (const Span& s : date_spans(kind))
        if (date.substr(s.pos, s.len) != std::string_view(value).substr(s.pos, s.len)) return false;
      return true;
    }
    case kSearchMode: return fixed::trimmed(q.mode_code) == value;
    case kSearchCallStart: return starts(view(q.callsign));
    case kSearchCallAnywhere: return contains(view(q.callsign));
    case kSearchLocatorStart: return starts(view(q.locator));
    case kSearchLocatorAnywhere: return contains(view(q.locator));
    case kSearchNotesStart: return starts(view(q.notes));
    case kSearchNotesAnywhere: return contains(view(q.notes));
    // add() has already dropped the QSOs of other bands, so nothing is left to test.
    case kSearchBand: return true;
    case kSearchQrbRange: {
      const int d = qrb(q);
      return d >= run_.qrb_min && d <= run_.qrb_max;
    }
    case kSearchCountry: return q.country_no == run_.chosen_country;
    default: return false;
  }
}

void SearchScanner::add(int n, const QsoRecord& q) {
  if (!all_bands_ && fixed::trimmed(q.band_code) != ctx_.band) return;
  const int kind = run_.search_kind;
  if (is_grid_search(kind)) {
    add_grid(n, q);
  } else if (kind == kSearchBestDx) {
    // Strictly greater: of two QSOs at the same distance the earlier stays.
    const int d = qrb(q);
    // best_qrb starts at 0, so a QSO at distance 0 is not taken and the result can stay empty.
    if (d > run_.best_qrb) {
      run_.best_qrb = d;
      run_.found.assign(1, n);
    }
  } else if (matches(q)) {
    run_.found.push_back(n);
  }
}

void SearchScanner::add_grid(int n, const QsoRecord& q) {
  if (q.locator[0] == '-' || is_beacon(q.callsign) || is_no_report(q.rst_sent) || is_no_report(q.rst_rcvd)) return;
  std::string grid(view(q.locator).substr(0, static_cast<size_t>(run_.grid_length)));
  // The index stored is the place the new entry is about to get in found. For a grid already known
  // try_emplace changes nothing and returns the existing place.
  auto [it, is_new] = grid_index_.try_emplace(grid, run_.found.size());
  if (is_new) {
    run_.found.push_back(n);
    run_.grid_text.push_back(std::move(grid));
    run_.grid_sent.push_back(q.qsl_sent);
    run_.grid_rcvd.push_back(q.qsl_rcvd);
    return;
  }
  // Each square stands for its first confirmed QSO, failing that its first
  // QSO with the QSL sent, failing that its first QSO.
  const size_t k = it->second;
  // For one square, an entry with '-' in both fields gives way to a later sent 'I', and that to a
  // received 'R'. Once 'R' is held, neither test can pass again.
  const bool better = (q.qsl_rcvd == 'R' && run_.grid_rcvd[k] == '-') ||
                      (is_sent(q.qsl_sent) && run_.grid_sent[k] == '-' && run_.grid_rcvd[k] == '-');
  if (!better) return;
  run_.found[k] = n;
  run_.grid_sent[k] = q.qsl_sent;
  run_.grid_rcvd[k] = q.qsl_rcvd;
}

void SearchScanner::finish() {
  // Sorting makes the places held in grid_index_ stale, so add() must not be called after this.
  if (!is_grid_search(run_.search_kind)) return;
  // The squares are distinct, so any sort gives the one ascending order.
  std::vector<size_t> order(run_.found.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Sorts indices instead of the texts, so that the four parallel vectors can be rearranged in the
  // same order.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return run_.grid_text[a] < run_.grid_text[b]; });
  SearchRun sorted;
  for (size_t i : order) {
    sorted.found.push_back(run_.found[i]);
    sorted.grid_text.push_back(std::move(run_.grid_text[i]));
    sorted.grid_sent.push_back(run_.grid_sent[i]);
    sorted.grid_rcvd.push_back(run_.grid_rcvd[i]);
  }
  run_.found = std::move(sorted.found);
  run_.grid_text = std::move(sorted.grid_text);
  run_.grid_sent = std::move(sorted.grid_sent);
  run_.grid_rcvd = std::move(sorted.grid_rcvd);
  for (size_t k = 0; k < run_.found.size(); ++k) {
    const char s = run_.grid_sent[k], r = run_.grid_rcvd[k];
    // The test on r keeps the three states apart: a square both sent and received counts as
    // confirmed only.
    if (r == 'R') ++run_.confirmed_count;
    if (is_sent(s) && r == '-') ++run_.awaiting_count;
    if (s == '-' && r == '-') ++run_.unrequested_count;
  }
}

std::vector<QsoRecord> read_qsos(AppState& st, std::span<const int> numbers) {
  std::vector<QsoRecord> out;
  // Needed before minmax_element, whose results could not be dereferenced for an empty list.
  if (numbers.empty()) return out;
  LogFile log(st.dir, st.log_name);
  auto fail = [&]() -> std::vector<QsoRecord> {
    throw FatalError(kErrDiskRead, log.error().empty() ? log.path().string() : log.error());
  };
  const auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
  const size_t span = static_cast<size_t>(*hi - *lo + 1);
  out.reserve(numbers.size());
  // Forty numbers may spread over 4 * 40 + 64 = 224 records and still be read as one block; beyond
  // that, reading the gaps is avoided.
  if (span <= 4 * numbers.size() + 64) {
    const std::vector<QsoRecord> block = log.read_range(*lo, static_cast<int>(span));
    if (block.size() != span) return fail();
    // Follows the caller's list, so its order and any repeated numbers are preserved.
    for (int n : numbers) out.push_back(block[static_cast<size_t>(n - *lo)]);
    return out;
  }
  for (int n : numbers) {
    auto rec = log.read(n);
    if (!rec) return fail();
    out.push_back(*rec);
  }
  return out;
}

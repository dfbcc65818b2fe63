/*
 * Helps the operator with callsigns during QSO entry, drawing on the log and on MASTER.SCP. A map
 * from call to last QSO is brought up to date from the log before each lookup, reading just the
 * records added since the last time. The history line and the locator key look up one call in that
 * map. The search window needs calls by fragment, so it uses an index built from the keys of the
 * map, renewed when the map has changed, and a second index loaded once from MASTER.SCP.
 */
#include "logbook/scrivi/call_aids.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/ui.h"

namespace {

// The window: rows 13-24, centred round column 40 like every window; the
// line of counts (or of the missing MASTER.SCP) on row 14, the calls on
// rows 15-23, the scroll marks in the bottom border.
constexpr int kTop = 13, kLeft = 12, kBottom = 24, kRight = 69;
constexpr int kTextCol = 15, kWidth = 52;
constexpr int kFirstRow = 15, kListRows = 9;
constexpr int kUpMarkCol = 15, kDownMarkCol = 64;

// Row 12 around the binding " Nuovo QSO da registrare " (columns 29-53).
constexpr int kHistoryRow = 12;
// The left text takes 19 columns and the number 5, so it ends at column 26. The right one has 8 +
// 3 + 3 + 6 characters and three blanks, 23 in all, and ends at column 77. Both leave the binding
// and the borders free.
constexpr int kHistoryLeft = 3, kHistoryRight = 55;

std::string scp_note(ScpFile::State s) {
  switch (s) {
    case ScpFile::State::kMissing: return "MASTER.SCP non trovato: solo i nominativi del log.";
    case ScpFile::State::kUnreadable: return "MASTER.SCP illeggibile: solo i nominativi del log.";
    case ScpFile::State::kTooLarge: return "MASTER.SCP troppo grande: solo i nominativi del log.";
    case ScpFile::State::kLoaded: break;
  }
  return {};
}

}  // namespace

// The hooks keep a pointer to this object, so it must outlive the rules that hold them.
void CallAids::attach(QsoEditRules& rules) {
  rules.callsign_f3 = [this](std::string& text) { choose_call(text); };
  rules.locator_f3 = [this](std::string& text) { fill_locator(text); };
  rules.callsign_stored = [this] { show_history(); };
}

void CallAids::show_key() {
  // The colour is put back because the entry screen goes on writing with the one it had set.
  const uint8_t saved = st_.colour;
  menu_entry(st_, 25, 55, "F3", "CercaNominativo");
  st_.colour = saved;
}

// indexed_ is both the count of QSOs read and the number of the last one. With 100 read and 103 in
// the log, the loop asks for 3 records from number 101; with nothing new it reads no record.
void CallAids::sync_log() {
  LogFile log(st_.dir, st_.log_name);
  const int n = log.qso_count();
  if (n < indexed_) {  // the log was replaced (sorted, compacted): read it again
    last_.clear();
    indexed_ = 0;
    log_index_stale_ = true;
  }
  while (indexed_ < n) {
    const auto batch = log.read_range(indexed_ + 1, std::min(LogFile::kScanBlock, n - indexed_));
    if (batch.empty()) return;  // an unreadable record: the aids make do with what they hold
    for (const QsoRecord& q : batch) {
      // Counted before the record can be skipped, since indexed_ must stay equal to the QSO number
      // for those left out too.
      ++indexed_;
      const std::string call = fixed::text(q.callsign);
      if (call.empty() || q.qso_date[0] == '*') continue;  // no call, or marked for deletion
      // Records come in ascending order, so a later QSO overwrites an earlier one: a call worked
      // as 12 and 40 ends up with 40.
      LastQso& l = last_[call];
      l = LastQso{indexed_, q.qso_date, q.band_code, q.mode_code, q.locator};
      log_index_stale_ = true;
    }
  }
}

// The state is kept whatever the outcome, so a missing or unreadable file is not tried again
// during the life of this object.
void CallAids::load_scp() {
  if (scp_state_) return;
  ScpFile f = read_scp_file(st_.io.settings.scp_file);
  scp_state_ = f.state;
  scp_index_ = CallIndex(std::move(f.calls));
}

// The pointer leads into last_. Use it before the next call that syncs the log, which can
// overwrite the entry or clear the map.
const LastQso* CallAids::last_qso(std::string_view call) {
  sync_log();
  auto it = last_.find(fixed::rtrim(call));
  return it == last_.end() ? nullptr : &it->second;
}

void CallAids::clear_history() {
  const uint8_t saved = st_.colour;
  set_colour(st_, kYellow, kBlue);
  put(st_, kHistoryRow, 2, std::string(27, ' '));
  put(st_, kHistoryRow, 54, std::string(26, ' '));
  st_.colour = saved;
}

void CallAids::show_history() {
  // Cleared first, so a call not worked before does not leave the QSO of the previous one on the
  // row.
  clear_history();
  const LastQso* l = last_qso(fixed::raw(st_.current_qso.callsign));
  if (!l) return;
  const uint8_t saved = st_.colour;
  put(st_, kHistoryRow, kHistoryLeft, "Collegato al QSO n.", kLightGreen, kBlue);
  set_colour(st_, kBrightWhite, kBlue);
  put(st_, kHistoryRow, kHistoryLeft + 19, right_aligned(l->number, 5));
  put_raw(st_, kHistoryRow, kHistoryRight,
          fixed::raw(l->date) + " " + fixed::raw(l->band) + " " + fixed::raw(l->mode) + " " + fixed::raw(l->locator));
  st_.colour = saved;
}

void CallAids::fill_locator(std::string& text) {
  const LastQso* l = last_qso(fixed::raw(st_.current_qso.callsign));
  const std::string loc = l ? fixed::text(l->locator) : std::string();
  // A locator starting with '-' counts as none. The field then keeps what was typed.
  if (loc.empty() || loc[0] == '-') {
    beep(st_);
    return;
  }
  text = loc;
}

// Needs scp_state_ set and log_index_ built from the present last_; choose_call sees to both
// before opening the window. The log's calls come first in entries, so the size minus log_count is
// the number found in MASTER.SCP alone.
void CallAids::draw_window(const std::string& fragment, const std::vector<Entry>& entries, size_t log_count,
                           size_t top, size_t selected) {
  clear_window(st_, kTop, kLeft, kBottom, kRight);
  const std::string title = " Nominativi con " + fragment + " ";
  put_raw(st_, kTop, 41 - static_cast<int>(title.size()) / 2, title);
  if (*scp_state_ != ScpFile::State::kLoaded)
    put(st_, 14, kTextCol, scp_note(*scp_state_));
  else
    put(st_, 14, kTextCol,
        "Nel log:" + spaced(static_cast<long long>(log_count)) + "  in MASTER.SCP:" +
            spaced(static_cast<long long>(entries.size() - log_count)));
  if (entries.empty()) put_raw(st_, kFirstRow, kTextCol, "Nessun nominativo contiene " + fragment + ".");
  for (int r = 0; r < kListRows && top + r < entries.size(); ++r) {
    const Entry& e = entries[top + r];
    std::string line;
    if (e.in_log) {
      const std::string call(log_index_.call(e.id));
      // at() finds the call because the index was built from the keys of this map and neither
      // changes while the window is open.
      const LastQso& l = last_.at(call);
      line = fixed::pad(call, 10) + "  QSO n." + right_aligned(l.number, 5) + "  " + fixed::raw(l.date);
    } else {
      line = std::string(scp_index_.call(e.id));
    }
    if (top + r == selected)
      set_colour(st_, kBrightWhite, kBlue);
    else
      set_colour(st_, kBlack, kWhite);
    put_raw(st_, kFirstRow + r, kTextCol, " " + fixed::pad(line, kWidth - 1));
  }
  // Scroll marks as in the help window: "═══" when nothing more lies that way.
  auto mark = [&](int col, bool none, std::string_view arrow) {
    if (none) {
      put(st_, kBottom, col, "═══", kBlack, kWhite);
    } else {
      st_.colour = Palette::make_attr(st_.palette.entry[kBrightWhite] | 16, st_.palette.entry[kWhite]);
      put(st_, kBottom, col, " " + std::string(arrow) + " ");
    }
  };
  mark(kUpMarkCol, top == 0, "↑");
  // With 10 entries the mark shows while top is 0, as 9 is less than 10, and goes once top is 1.
  mark(kDownMarkCol, top + kListRows >= entries.size(), "↓");
  set_colour(st_, kBlack, kWhite);
}

void CallAids::choose_call(std::string& text) {
  const std::string fragment = fixed::rtrim(text);
  if (fragment.empty()) {
    beep(st_);
    return;
  }
  sync_log();
  load_scp();
  // Storing a QSO just sets the flag; the index is rebuilt here, when a search needs it. The sync
  // above must come first, or the newest calls would be missing.
  if (log_index_stale_) {
    std::vector<std::string> calls;
    calls.reserve(last_.size());
    for (const auto& [call, l] : last_) calls.push_back(call);
    log_index_ = CallIndex(std::move(calls));
    log_index_stale_ = false;
  }
  std::vector<Entry> entries;
  for (uint32_t id : log_index_.containing(fragment)) entries.push_back({true, id});
  const size_t log_count = entries.size();
  // A call in both sources is listed once, as a log entry, because that line also gives the QSO
  // number and date.
  for (uint32_t id : scp_index_.containing(fragment))
    if (!log_index_.find(scp_index_.call(id))) entries.push_back({false, id});

  const ScreenStore under = st_.screen().memory();
  const uint8_t colour = st_.colour;
  open_window(st_, kTop, kLeft, kBottom, kRight);
  size_t top = 0, selected = 0;
  // The test for an empty list keeps the unsigned size from wrapping round to a huge index.
  const size_t last = entries.empty() ? 0 : entries.size() - 1;
  for (;;) {
    // Moves the page just enough to keep the selection in its nine rows: from top 0, selecting
    // entry 9 makes top 1.
    if (selected < top) top = selected;
    if (selected >= top + kListRows) top = selected - kListRows + 1;
    draw_window(fragment, entries, log_count, top, selected);
    const int k = wait_key(st_);
    if (k == key::kEsc) break;
    if (k == key::kEnter) {
      if (!entries.empty()) {
        const Entry& e = entries[selected];
        text = std::string(e.in_log ? log_index_.call(e.id) : scp_index_.call(e.id));
      }
      break;
    }
    if (entries.empty()) continue;
    if (k == key::kUp && selected > 0) --selected;
    if (k == key::kDown && selected < last) ++selected;
    // Compared before subtracting because the index is unsigned: 12 becomes 3, while 5 becomes 0.
    if (k == key::kPgUp) selected = selected > kListRows ? selected - kListRows : 0;
    if (k == key::kPgDn) selected = std::min(last, selected + kListRows);
    if (k == key::kHome) selected = 0;
    if (k == key::kEnd) selected = last;
  }
  // Both ESC and Enter end here, so the entry screen returns as it was; text has changed only if a
  // call was chosen.
  st_.screen().load(under);
  st_.colour = colour;
}

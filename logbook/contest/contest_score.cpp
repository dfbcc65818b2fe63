/*
 * Turns log records into the lists and totals of the two contests. Each scan walks the log in
 * record order, puts the records through a selection test, marks repeated callsigns as duplicates
 * and adds up distance, squares and countries over the entries that are not duplicates. The sets
 * of calls, squares and countries live inside one scan, so nothing carries over to the next. The
 * result comes back by value with an end state, which the caller must look at before using the
 * list.
 */
#include "logbook/contest/contest_score.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "common/fixed_text.h"
#include "common/prefix_table.h"

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const std::array<std::string_view, 12> kEnglishMonths = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                                         "MAY",     "JUNE",     "JULY",      "AUGUST",
                                                         "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const std::array<std::string_view, 12> kItalianMonths = {"GENNAIO", "FEBBRAIO", "MARZO",     "APRILE",
                                                         "MAGGIO",  "GIUGNO",   "LUGLIO",    "AGOSTO",
                                                         "SETTEMBRE", "OTTOBRE", "NOVEMBRE", "DICEMBRE"};

// "08" gives 0 * 10 + 8 = 8 and so index 7, AUGUST or AGOSTO. "00" and "13" pass the digit test
// but fail the range test, which keeps the index inside the table.
std::string month_name(const std::array<std::string_view, 12>& names, std::string_view mm) {
  if (mm.size() == 2 && is_digit(mm[0]) && is_digit(mm[1])) {
    const int m = (mm[0] - '0') * 10 + (mm[1] - '0');
    if (m >= 1 && m <= 12) return std::string(names[static_cast<size_t>(m - 1)]);
  }
  return std::string(mm);
}

// Adds the distance of counted QSO n to the totals of list.
void add_distance(ContestList& list, int n, int km) {
  list.total_qrb += km;
  // Strictly greater, so among QSOs at the same distance the first one stays the best. If no
  // counted QSO is above 0 km, best_qso stays 0.
  if (km > list.best_qrb) {
    list.best_qrb = km;
    list.best_qso = n;
  }
}
}  // namespace

std::vector<int> ContestList::numbers(bool with_dupes) const {
  std::vector<int> out;
  out.reserve(entries.size());
  // A skipped duplicate still takes its place as 0, so positions keep matching the list numbers:
  // records 12, 15 (duplicate) and 20 give 12, 0, 20.
  for (const ListEntry& e : entries) out.push_back(e.dupe && !with_dupes ? 0 : e.qso);
  return out;
}

int ContestList::index_of(int qso) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].qso == qso) return static_cast<int>(i) + 1;
  return 0;
}

Qrb HomeStation::qrb_and_points(const QsoRecord& q) const {
  return compute_qrb(home, own_locator, fixed::raw(q.locator), 0, 0);
}

int HomeStation::qrb(const QsoRecord& q) const { return qrb_and_points(q).qrb_km; }

std::string english_month(std::string_view mm) { return month_name(kEnglishMonths, mm); }
std::string italian_month(std::string_view mm) { return month_name(kItalianMonths, mm); }

// --- V-U-SHF contest -------------------------------------------------------

bool contest_selects(const QsoRecord& rec, const ContestQuery& q) {
  // Outside distance mode this test is not made, so a list may then hold QSOs whose locator is
  // short or starts with '-'.
  if (q.distance_mode && (fixed::trimmed(rec.locator).size() <= 5 || rec.locator[0] == '-')) return false;
  if (fixed::trimmed(rec.band_code) != q.band) return false;
  if (q.mode_filter != "MISTO" && fixed::trimmed(rec.mode_code) != q.mode_filter) return false;
  if (is_no_report(rec.rst_rcvd) || is_no_report(rec.rst_sent)) return false;
  return !is_beacon(rec.callsign);
}

ContestRun scan_contest_range(const LogFile& log, const HomeStation& home, const ContestQuery& q,
                              const ScanProgress& progress) {
  ContestRun run;
  run.query = q;
  std::unordered_set<std::string> calls, squares;
  std::unordered_set<int> countries;
  // Ends the scan early. It returns a copy of run, so error or stopped_at must be set before the
  // call.
  auto stop = [&run](ScanEnd end) {
    run.end = end;
    run.entries.clear();
    return run;
  };

  for (int n = q.first_qso; n <= q.last_qso;) {
    // The last block is cut to the records left: from n = 95 with last_qso = 100, at most 100 - 95
    // + 1 = 6 are asked for.
    const int want = std::min(LogFile::kScanBlock, q.last_qso - n + 1);
    const std::vector<QsoRecord> block = log.read_range(n, want);
    // At least one record was asked for, so an empty block counts as a read error and not as the
    // end of the log.
    if (block.empty()) {
      run.error = log.error();
      return stop(ScanEnd::kReadError);
    }
    for (const QsoRecord& rec : block) {
      if (progress && !progress(n)) return stop(ScanEnd::kInterrupted);
      // Month and year come from the first record of the range even if it is not selected:
      // "14.06.93" gives "06" and "93".
      if (n == q.first_qso) {
        const std::string date = fixed::raw(rec.qso_date);
        run.month = date.substr(3, 2);
        run.year = date.substr(6, 2);
      }
      if (contest_selects(rec, q)) {
        const std::string call = fixed::raw(rec.callsign);
        ListEntry e{n, false};
        if (q.check_dupes && calls.count(call)) {
          e.dupe = true;
          ++run.dupes;
        }
        if (!e.dupe) {
          calls.insert(call);
          // JN61FW and JN61AA share the square JN61, so only the first of them sets new_square.
          if (rec.locator[0] != '-') e.new_square = squares.insert(fixed::raw(rec.locator).substr(0, 4)).second;
          if (q.distance_mode) add_distance(run, n, home.qrb(rec));
          const std::string_view trimmed = fixed::trimmed(rec.callsign);
          if (!is_maritime_mobile(trimmed) && !is_beacon(trimmed)) {
            // An unresolved country ends the whole scan, but only for a counted QSO: a duplicate
            // or a maritime mobile call does not reach this test.
            if (rec.country_no == -1) {
              run.stopped_at = n;
              return stop(ScanEnd::kUnknownPrefix);
            }
            // Country 0 is maritime mobile: no country to count.
            if (rec.country_no > 0) e.new_country = countries.insert(rec.country_no).second;
          }
        }
        run.entries.push_back(e);
      }
      ++n;
    }
    if (static_cast<int>(block.size()) < want) break;  // the log got shorter
  }
  run.square_count = static_cast<int>(squares.size());
  run.country_count = static_cast<int>(countries.size());
  run.end = run.entries.empty() ? ScanEnd::kNothingFound : ScanEnd::kDone;
  return run;
}

// --- MARATHONA ORSA ------------------------------------------------------------

bool marathona_selects(const QsoRecord& rec, std::string_view period, std::string_view band) {
  const std::string date = fixed::raw(rec.qso_date);
  if (std::string_view(date).substr(3) != period) return false;
  const std::string day = date.substr(0, 2);
  // Comparing as text works because both sides have two digits; days 10 and 25 themselves are
  // accepted.
  if (day < "10" || day > "25") return false;
  if (!is_digit(rec.rst_sent[0]) || !is_digit(rec.rst_rcvd[0])) return false;
  if (fixed::trimmed(rec.band_code) != band) return false;
  if (rec.locator[0] == '-' || fixed::trimmed(rec.locator).size() != 6) return false;
  // The field is compared with its padding, hence the blank after CW and AM.
  const std::string mode = fixed::raw(rec.mode_code);
  return mode == "CW " || mode == "SSB" || mode == "AM " || mode == "RTY";
}

MarathonaRun scan_marathona_month(const LogFile& log, int qso_count, const HomeStation& home, std::string_view band,
                                  std::string_view year, std::string_view month, const ScanProgress& progress) {
  MarathonaRun run;
  run.year = std::string(year);
  run.month = std::string(month);
  const std::string period = marathona_period(month, year);
  std::unordered_set<std::string> calls;  // stations of the day
  std::unordered_set<std::string> squares;
  std::unordered_set<int> countries;
  std::string last_day;
  bool interrupted = false;

  const LogFile::Scan scan = log.for_each([&](int n, const QsoRecord& rec) {
    if (n > qso_count) return false;
    if (progress && !progress(n)) {
      interrupted = true;
      return false;
    }
    if (!marathona_selects(rec, period, band)) return true;
    const std::string call = fixed::raw(rec.callsign);
    const std::string day = fixed::raw(rec.qso_date).substr(0, 2);
    ListEntry e{n, false};
    // The first selected QSO comes here too, as last_day starts empty. A station worked on day 12
    // and again on day 13 counts on both days, while squares and countries are kept for the whole
    // month.
    if (day != last_day) {
      calls.clear();
      last_day = day;
    } else if (calls.count(call)) {
      e.dupe = true;
      ++run.dupes;
    }
    if (!e.dupe) {
      calls.insert(call);
      const Qrb r = home.qrb_and_points(rec);
      run.total_points += r.points;
      add_distance(run, n, r.qrb_km);
      e.new_square = squares.insert(fixed::raw(rec.locator).substr(0, 4)).second;
      const std::string_view trimmed = fixed::trimmed(rec.callsign);
      // Unlike the V-U-SHF scan, a country number of -1 is just left out of the country count and
      // the scan goes on.
      if (rec.country_no > 0 && !is_maritime_mobile(trimmed) && !is_beacon(trimmed))
        e.new_country = countries.insert(rec.country_no).second;
    }
    run.entries.push_back(e);
    return true;
  });
  // The callback returns false both for ESC and for passing qso_count, so this flag is what tells
  // an interruption from the normal end.
  if (interrupted) {
    run.entries.clear();
    run.end = ScanEnd::kInterrupted;
  } else if (scan == LogFile::Scan::Failed) {
    run.entries.clear();
    run.error = log.error();
    run.end = ScanEnd::kReadError;
  } else {
    run.square_count = static_cast<int>(squares.size());
    run.country_count = static_cast<int>(countries.size());
    run.end = run.entries.empty() ? ScanEnd::kNothingFound : ScanEnd::kDone;
  }
  return run;
}

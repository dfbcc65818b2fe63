/*
 * Builds the standing of a zone award from a scan of the log and shows it on a screen.
 * ZoneRun::add takes one QSO at a time, keeps one standing entry per zone (5BWAZ: per band and
 * zone) and notes its position in index_. The order start, add, finish matters: finish sorts the
 * entries, after which the positions in index_ no longer fit and only their sign still tells
 * worked from missing. ZoneAwardScreen gives its base AwardListScreen the award's own steps: keys,
 * summary, 5BWAZ matrix and missing zones. zone_award_screen first needs a usable log and a zone
 * table that is not empty.
 */
#include "logbook/diplomi/zone_awards.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"
#include "logbook/diplomi/award_common.h"
#include "logbook/diplomi/award_screen.h"

// --- The standing ------------------------------------------------------------

std::string_view zone_award_name(ZoneAwardKind kind) {
  switch (kind) {
    case ZoneAwardKind::kWaz: return "WAZ";
    case ZoneAwardKind::kFiveBandWaz: return "5BWAZ";
    case ZoneAwardKind::kItu: return "ITU";
    case ZoneAwardKind::kNone: break;
  }
  return "";
}

// The 0 for kNone makes the loop of ZoneRun::missing end before its first turn, so a run without
// an award reports no missing zones.
int zone_award_total(ZoneAwardKind kind) {
  switch (kind) {
    case ZoneAwardKind::kWaz:
    case ZoneAwardKind::kFiveBandWaz: return kCqZones;
    case ZoneAwardKind::kItu: return kItuZones;
    case ZoneAwardKind::kNone: break;
  }
  return 0;
}

namespace {
AwardEntry zone_entry(int n, const QsoRecord& q, int zone, const CountryTable& countries) {
  AwardEntry e = standing_entry(n, q, countries);
  e.zone = zone;
  return e;
}

// The list size serves as the number of zones worked because add never puts a zone twice into the
// same list.
ZoneCounts count_zones(const std::vector<AwardEntry>& list) {
  QslCounts q;
  for (const AwardEntry& e : list) q.add(e.qsl_sent, e.qsl_rcvd);
  return {static_cast<int>(list.size()), q.confirmed, q.awaiting, q.unsent};
}
}  // namespace

void ZoneRun::start(ZoneAwardKind kind, std::string band, std::string mode) {
  award_kind = kind;
  band_ = std::move(band);
  award_mode = std::move(mode);
  sort_by_number = false;
  clear();
}

// Empties the standing but keeps the award, band, mode and sort order. Each index_ list gets
// kItuZones + 1 places whatever the award, so that a zone number of either kind is its own
// subscript; place 0 is not used.
void ZoneRun::clear() {
  award_entries.clear();
  for (auto& l : band_lists) l.clear();
  for (auto& i : index_) i.assign(static_cast<size_t>(kItuZones) + 1, -1);
  band_counts = {};
  confirmed_count = awaiting_count = unsent_count = without_zone = 0;
}

// The checks run from the QSO's own fields to the zone lookup, so without_zone counts just the
// QSOs that passed the award's band and mode.
AwardRun::Take ZoneRun::add(int n, const QsoRecord& q, const ZoneIndex& zones, const CountryTable& countries) {
  if (!counts_for_awards(q)) return AwardRun::Take::kPassed;
  // This test comes before the mode and band tests, so an unknown prefix is reported even for a
  // QSO that the award would pass over for its mode or band.
  if (q.country_no == -1) return AwardRun::Take::kUnknownPrefix;
  if (!mode_matches(q, award_mode)) return AwardRun::Take::kPassed;

  size_t list = 0;
  std::vector<AwardEntry>* entries = &award_entries;
  if (award_kind == ZoneAwardKind::kFiveBandWaz) {
    const std::string_view band = fixed::trimmed(q.band_code);
    const auto at = std::find(kFiveBands.begin(), kFiveBands.end(), band);
    if (at == kFiveBands.end()) return AwardRun::Take::kPassed;
    // The place of the band in kFiveBands picks both the entry list and the index_ list. The other
    // awards leave list at 0 and write straight to award_entries.
    list = static_cast<size_t>(at - kFiveBands.begin());
    entries = &band_lists[list];
  } else if (!band_matches(q, band_)) {
    return AwardRun::Take::kPassed;
  }
  const Zones z = zones.of(std::string_view(q.callsign.data(), q.callsign.size()),
                           std::string_view(q.qso_date.data(), q.qso_date.size()), q.country_no);
  const int zone = award_kind == ZoneAwardKind::kItu ? z.itu : z.cq;
  // Must stay ahead of the index_ access below, where zone is used as a subscript without a
  // further check.
  if (!z.known()) {
    ++without_zone;
    return AwardRun::Take::kPassed;
  }
  // The reference lets the first QSO of a zone record its place at once: with 3 entries in the
  // list, a QSO from a new zone 14 sets place 14 to 3 and becomes the fourth entry.
  int& at = index_[list][static_cast<size_t>(zone)];
  if (at < 0) {
    at = static_cast<int>(entries->size());
    entries->push_back(zone_entry(n, q, zone, countries));
  } else if (AwardEntry& e = (*entries)[static_cast<size_t>(at)]; takes_over(e.qsl_sent, e.qsl_rcvd, q.qsl_sent, q.qsl_rcvd)) {
    // The better QSO overwrites the entry where it stands, so the positions held in index_ for
    // this and the other zones remain right during the scan.
    e = zone_entry(n, q, zone, countries);
  }
  return AwardRun::Take::kCounted;
}

void ZoneRun::finish() {
  sort_by_number = false;
  sort_and_count();
}

// Flips the order and sorts again through sort_and_count, which also recounts from the entries;
// the counts are therefore saved before and put back after.
void ZoneRun::resort() {
  sort_by_number = !sort_by_number;
  // The counters stay (labels may have moved QSOs to awaiting).
  const int confirmed = confirmed_count, awaiting = awaiting_count, unsent = unsent_count;
  const auto bands = band_counts;
  sort_and_count();
  confirmed_count = confirmed;
  awaiting_count = awaiting;
  unsent_count = unsent;
  band_counts = bands;
}

// Shared by finish and resort. The single-list awards are sorted in place; for 5BWAZ the band
// lists are the source and award_entries is only their joined copy.
void ZoneRun::sort_and_count() {
  const EntryOrder order = sort_by_number ? EntryOrder::kNumber : EntryOrder::kZone;
  if (award_kind != ZoneAwardKind::kFiveBandWaz) {
    const ZoneCounts c = count_zones(award_entries);
    confirmed_count = c.confirmed;
    awaiting_count = c.awaiting;
    unsent_count = c.unsent;
    sort_award_entries(award_entries, order);
    return;
  }
  // Without this clear, each change of order would append the five band lists once more. Sorting
  // happens within a band, so the joined list keeps its bands together in either order.
  award_entries.clear();
  confirmed_count = awaiting_count = unsent_count = 0;
  for (size_t b = 0; b < band_lists.size(); ++b) {
    sort_award_entries(band_lists[b], order);
    band_counts[b] = count_zones(band_lists[b]);
    award_entries.insert(award_entries.end(), band_lists[b].begin(), band_lists[b].end());
    confirmed_count += band_counts[b].confirmed;
    awaiting_count += band_counts[b].awaiting;
    unsent_count += band_counts[b].unsent;
  }
}

std::vector<int> ZoneRun::missing(size_t band) const {
  // Awards other than 5BWAZ have a single list and ignore band; for 5BWAZ a band above 4 falls
  // back to the last list.
  const size_t list = award_kind == ZoneAwardKind::kFiveBandWaz ? std::min<size_t>(band, 4) : 0;
  std::vector<int> out;
  // Reads only whether a place is negative, so it gives the same answer before and after sorting.
  // With CQ zones 1 to 38 worked, the result is 39 and 40.
  for (int z = 1; z <= zone_award_total(award_kind); ++z)
    if (index_[list][static_cast<size_t>(z)] < 0) out.push_back(z);
  return out;
}

// --- The screen --------------------------------------------------------------

namespace {
constexpr std::string_view kPrintHeader =
    "  DATA   UTC  MHz   MODO   NOMINATIVO  QSL  PREF.        PAESE             ZONA";

const AwardScreenLook kLook{
    award_list_table("QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL PREF.        PAESE           ZONA"), kPrintHeader,
    780, "zona.", 38, " WAZ "};

// The zone column of a row, 6 characters: "CQ  14", "ITU 73".
std::string zone_text(ZoneAwardKind kind, int zone) {
  return (kind == ZoneAwardKind::kItu ? "ITU" : "CQ ") + right_aligned(zone, 3);
}

// The base is given this class as a template argument and calls its private functions directly,
// which is why it is a friend.
class ZoneAwardScreen : public AwardListScreen<ZoneAwardScreen, ZoneRun> {
 public:
  ZoneAwardScreen(AppState& st, const ZoneTable& zones) : AwardListScreen(st, kLook), index_(st.prefixes, zones) {}

 private:
  friend AwardListScreen;

  void draw_first_menu_row();
  void own_key(int k);
  AwardRun::Take take(int n, const QsoRecord& q) { return run_.add(n, q, index_, st_.countries); }
  void finish_run() { run_.finish(); }
  void resort_run() { run_.resort(); }
  bool five_band() const { return run_.award_kind == ZoneAwardKind::kFiveBandWaz; }
  void show_status(int row, const AwardEntry& e) { put(st_, row, 74, status_text(e)); }
  std::string status_text(const AwardEntry& e) const { return zone_text(run_.award_kind, e.zone); }
  void show_summary();
  void show_matrix();
  std::vector<std::string> summary_lines() const;
  void show_missing();

  ZoneIndex index_;
};

void ZoneAwardScreen::draw_first_menu_row() {
  ::draw_menu_bar(st_, 24,
                  {{"F1", "Help         "},
                   {"C", "orreggi         "},
                   {"W", "AZ         "},
                   {"5", "BWAZ         "},
                   {"I", "TU         "},
                   {"M", "ancanti "}});
}

// The 5BWAZ title starts one column further left because it is two characters longer: 7 characters
// from column 37 and 5 from column 38 are both centred on column 40.
void ZoneAwardScreen::own_key(int k) {
  switch (k) {
    case 'W': select(ZoneAwardKind::kWaz, 38, " WAZ "); break;
    case '5': select(ZoneAwardKind::kFiveBandWaz, 37, " 5BWAZ "); break;
    case 'I': select(ZoneAwardKind::kItu, 38, " ITU "); break;
    case 'M': show_missing(); break;
    default: break;
  }
}

void ZoneAwardScreen::show_summary() {
  const int total = zone_award_total(run_.award_kind);
  show_summary_value(st_, 19, 3, "Zone collegate  ", run_.entry_count());
  // Holds for a list with one entry per zone; the joined 5BWAZ list can have a zone up to five
  // times, and show_matrix counts its missing zones band by band.
  show_summary_value(st_, 20, 3, "Zone mancanti   ", total - run_.entry_count());
  show_summary_value(st_, 21, 3, "Zone in tutto   ", total);
  show_summary_value(st_, 19, 59, "Zone confermate  ", run_.confirmed_count);
  show_summary_value(st_, 20, 59, "In attesa di QSL ", run_.awaiting_count);
  show_summary_value(st_, 21, 59, "QSL non inviate  ", run_.unsent_count);
  if (run_.without_zone > 0) show_summary_value(st_, 22, 3, "QSO senza zona  ", run_.without_zone);
  show_award_band_mode(st_, run_.name(), run_.award_mode);
}

// The left rows of the 5BWAZ matrix: worked and missing CQ zones.
std::vector<BandRow> matrix_left_rows(const std::array<ZoneCounts, 5>& counts) {
  std::vector<BandRow> rows(2);
  for (size_t b = 0; b < 5; ++b) {
    rows[0][b] = counts[b].worked;
    // A band with 12 zones worked shows 28 missing. The screen matrix and the printed summary both
    // take their left rows from here.
    rows[1][b] = kCqZones - counts[b].worked;
  }
  return rows;
}

void ZoneAwardScreen::show_matrix() {
  show_band_matrix(st_,
                   {{20, 28, "Collegate"}, {21, 28, "Mancanti"}, {20, 45, "Confermate"}, {21, 46, "In attesa"},
                    {22, 44, "Non inviate"}},
                   "5BWAZ Modo " + run_.award_mode, matrix_left_rows(run_.band_counts),
                   qsl_rows(run_.band_counts));
}

// The zones still missing, in a window of their own until ESC: one line of
// numbers (5BWAZ: one per band, each after its band).
void ZoneAwardScreen::show_missing() {
  // With no entry in the list, the key M does nothing.
  if (run_.entry_count() == 0) return;
  constexpr int kWinTop = 6, kWinLeft = 3, kWinBottom = 20, kWinRight = 78;
  // 23 numbers of 3 characters make 69; with the 4-character band label a line has 73 and runs
  // from column 5 to 77, just inside the right border at 78.
  constexpr int kPerLine = 23;
  open_window(st_, kWinTop, kWinLeft, kWinBottom, kWinRight);
  put(st_, kWinTop, 33, " Zone mancanti ");
  int row = kWinTop + 2;
  // Writes one list of zones, moving row down with each line. A full line is put out only when
  // another number follows, so 23 zones take one line and 24 take two; the later lines are
  // indented by the width of the label.
  auto numbers = [&](const std::string& label, const std::vector<int>& zones) {
    std::string line = label;
    if (zones.empty()) line += " nessuna";
    for (size_t i = 0; i < zones.size(); ++i) {
      if (i > 0 && i % kPerLine == 0) {
        put(st_, row++, kWinLeft + 2, line);
        line = std::string(label.size(), ' ');
      }
      line += right_aligned(zones[i], 3);
    }
    put(st_, row++, kWinLeft + 2, line);
  };
  if (run_.award_kind == ZoneAwardKind::kFiveBandWaz) {
    for (size_t b = 0; b < kFiveBands.size(); ++b) numbers(fixed::pad(std::string(kFiveBands[b]), 4), run_.missing(b));
  } else {
    const std::vector<int> zones = run_.missing();
    put(st_, row++, kWinLeft + 2,
        std::string(run_.name()) + ": " + std::to_string(zones.size()) + " zone mancanti su " +
            std::to_string(zone_award_total(run_.award_kind)) + ".");
    ++row;
    numbers("", zones);
  }
  wait_for_esc(st_);
  draw_screen();
}

std::vector<std::string> ZoneAwardScreen::summary_lines() const {
  // The 5BWAZ summary uses only the mode of this, since its bands are fixed.
  const BandModeLong bm = expand_band_mode(st_.current_band, run_.award_mode);
  if (run_.award_kind == ZoneAwardKind::kFiveBandWaz) {
    return band_matrix_lines("5BWAZ Modo " + bm.mode_long,
                             {"  Collegate           Confermate", "  Mancanti             In attesa",
                              "                     Non inviate"},
                             matrix_left_rows(run_.band_counts), qsl_rows(run_.band_counts));
  }
  return award_summary_lines(bm, "Zone collegate      n.", run_.entry_count(), "Zone confermate     n.",
                             run_.confirmed_count, run_.awaiting_count, run_.unsent_count);
}

// A station without zone.dat (its own tables, from before the zones): the
// zones are unknown, and the message says how to build them.
void show_zones_unknown(AppState& st) {
  beep(st);
  open_window(st, 8, 8, 17, 73);
  put(st, 8, 32, " Zone sconosciute ");
  put(st, 10, 11, "Le zone CQ e ITU di questa stazione non sono note: manca la");
  put(st, 11, 11, "tabella delle zone (zone.dat). La costruisce il comando");
  put(st, 13, 17, "rivtables countries --import-into . --out .");
  put(st, 15, 11, "dato nella directory della stazione: tiene i suoi paesi e");
  put(st, 16, 11, "aggiunge prefissi e zone dal file cty.dat.");
  wait_for_esc(st);
}
}  // namespace

void zone_award_screen(AppState& st) {
  if (!open_log(st)) return;
  const ZoneTableLoad zones = load_zone_table(st.dir);
  if (zones.table.empty()) {
    show_zones_unknown(st);
    return;
  }
  // The screen lives only for this statement, so the zone table loaded above outlasts it.
  ZoneAwardScreen(st, zones.table).run();
}

#include "logbook/diplomi/zone_awards.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"
#include "logbook/diplomi/award_common.h"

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
  AwardEntry e;
  e.qso = n;
  e.country = q.country_no;
  e.zone = zone;
  const CountryEntry* c = countries.find(q.country_no);
  e.prefix = c ? fixed::raw(c->primary_prefix) : std::string(4, ' ');
  e.continent = c ? fixed::raw(c->continent) : std::string(2, ' ');
  e.qsl_sent = q.qsl_sent;
  e.qsl_rcvd = q.qsl_rcvd;
  return e;
}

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

void ZoneRun::clear() {
  award_entries.clear();
  for (auto& l : band_lists) l.clear();
  for (auto& i : index_) i.assign(static_cast<size_t>(kItuZones) + 1, -1);
  band_counts = {};
  confirmed_count = awaiting_count = unsent_count = without_zone = 0;
}

AwardRun::Take ZoneRun::add(int n, const QsoRecord& q, const ZoneIndex& zones, const CountryTable& countries) {
  if (!counts_for_awards(q)) return AwardRun::Take::kPassed;
  if (q.country_no == -1) return AwardRun::Take::kUnknownPrefix;
  if (!mode_matches(q, award_mode)) return AwardRun::Take::kPassed;

  size_t list = 0;
  std::vector<AwardEntry>* entries = &award_entries;
  if (award_kind == ZoneAwardKind::kFiveBandWaz) {
    const std::string_view band = fixed::trimmed(q.band_code);
    const auto at = std::find(kFiveBands.begin(), kFiveBands.end(), band);
    if (at == kFiveBands.end()) return AwardRun::Take::kPassed;
    list = static_cast<size_t>(at - kFiveBands.begin());
    entries = &band_lists[list];
  } else if (!band_matches(q, band_)) {
    return AwardRun::Take::kPassed;
  }
  const Zones z = zones.of(std::string_view(q.callsign.data(), q.callsign.size()),
                           std::string_view(q.qso_date.data(), q.qso_date.size()), q.country_no);
  const int zone = award_kind == ZoneAwardKind::kItu ? z.itu : z.cq;
  if (!z.known()) {
    ++without_zone;
    return AwardRun::Take::kPassed;
  }
  int& at = index_[list][static_cast<size_t>(zone)];
  if (at < 0) {
    at = static_cast<int>(entries->size());
    entries->push_back(zone_entry(n, q, zone, countries));
  } else if (AwardEntry& e = (*entries)[static_cast<size_t>(at)]; takes_over(e.qsl_sent, e.qsl_rcvd, q.qsl_sent, q.qsl_rcvd)) {
    e = zone_entry(n, q, zone, countries);
  }
  return AwardRun::Take::kCounted;
}

void ZoneRun::finish() {
  sort_by_number = false;
  sort_and_count();
}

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
  const size_t list = award_kind == ZoneAwardKind::kFiveBandWaz ? std::min<size_t>(band, 4) : 0;
  std::vector<int> out;
  for (int z = 1; z <= zone_award_total(award_kind); ++z)
    if (index_[list][static_cast<size_t>(z)] < 0) out.push_back(z);
  return out;
}

// --- The screen --------------------------------------------------------------

namespace {
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;
constexpr int kHelpTopic = 780;

const AwardTable kTable{{1, 7, 16, 21, 25, 29, 40, 44, 49, 70, 73, 80},
                        14,
                        "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL PREF.        PAESE           ZONA"};

constexpr std::string_view kPrintHeader =
    "  DATA   UTC  MHz   MODO   NOMINATIVO  QSL  PREF.        PAESE             ZONA";

constexpr int kMatrixLeft[5] = {3, 8, 13, 18, 23};
constexpr int kMatrixRight[5] = {56, 61, 66, 71, 76};

// The zone column of a row, 6 characters: "CQ  14", "ITU 73".
std::string zone_text(ZoneAwardKind kind, int zone) {
  return (kind == ZoneAwardKind::kItu ? "ITU" : "CQ ") + right_aligned(zone, 3);
}

class ZoneAwardScreen {
 public:
  ZoneAwardScreen(AppState& st, const ZoneTable& zones) : st_(st), index_(st.prefixes, zones) {}
  void run();

 private:
  void draw_screen();
  void show();
  void show_page();
  void show_summary();
  void show_matrix();
  void handle(int k);
  void select(ZoneAwardKind kind);
  void scan();
  void resort();
  void change_band();
  void labels();
  void print();
  void show_missing();
  std::vector<std::string> summary_lines() const;

  AppState& st_;
  ZoneIndex index_;
  ZoneRun run_;
  int scroll_pos_ = 1;
  AwardMessage pending_ = AwardMessage::kNone;
  int unknown_qso_ = 0;
  bool leave_ = false;
};

void ZoneAwardScreen::run() {
  draw_screen();
  while (!leave_) {
    st_.device_aborted = false;
    show();
    handle(award_key(st_));
  }
}

void ZoneAwardScreen::draw_screen() {
  ::draw_menu_bar(st_, 24,
                  {{"F1", "Help         "},
                   {"C", "orreggi         "},
                   {"W", "AZ         "},
                   {"5", "BWAZ         "},
                   {"I", "TU         "},
                   {"M", "ancanti "}});
  ::draw_menu_bar(st_, 25,
                  {{"R", "iordina       "},
                   {"F", "requenza        "},
                   {"E", "tichette    "},
                   {"S", "tampa                     "},
                   {"ESC", "i   "}});
  draw_award_table(st_, kTable);
}

void ZoneAwardScreen::show() {
  if (pending_ != AwardMessage::kNone || run_.entry_count() == 0) {
    show_award_message(st_, kTable, pending_, unknown_qso_);
    pending_ = AwardMessage::kNone;
    return;
  }
  show_page();
}

void ZoneAwardScreen::show_page() {
  const int count = run_.entry_count();
  const int first = first_shown_entry(scroll_pos_, count);
  blank_list_and_summary(st_, kTable);
  for (int i = 0; i < kTable.data_rows && first + i <= count; ++i) {
    const int row = kTable.first_row() + i;
    const AwardEntry& e = run_.award_entries[static_cast<size_t>(first + i - 1)];
    show_entry_country(st_, row, e);
    put(st_, row, 74, zone_text(run_.award_kind, e.zone));
  }
  scroll_pos_ = first + 14;
  if (run_.award_kind == ZoneAwardKind::kFiveBandWaz)
    show_matrix();
  else
    show_summary();
}

void ZoneAwardScreen::show_summary() {
  auto line = [this](int row, int col, std::string_view label, int value) {
    put(st_, row, col, label, kLightCyan, kBlue);
    put(st_, row, col + static_cast<int>(label.size()), right_aligned(value, 3), kBrightWhite, kBlue);
  };
  const int total = zone_award_total(run_.award_kind);
  line(19, 3, "Zone collegate  ", run_.entry_count());
  line(20, 3, "Zone mancanti   ", total - run_.entry_count());
  line(21, 3, "Zone in tutto   ", total);
  line(19, 59, "Zone confermate  ", run_.confirmed_count);
  line(20, 59, "In attesa di QSL ", run_.awaiting_count);
  line(21, 59, "QSL non inviate  ", run_.unsent_count);
  if (run_.without_zone > 0) line(22, 3, "QSO senza zona  ", run_.without_zone);
  put_cp437(st_, 19, 35, std::string(run_.name()) + " " + st_.current_band + " MHz", kYellow, kBlue);
  put(st_, 20, 35, "Modo " + run_.award_mode);
}

void ZoneAwardScreen::show_matrix() {
  set_colour(st_, kLightCyan, kBlue);
  put(st_, 20, 28, "Collegate");
  put(st_, 21, 28, "Mancanti");
  put(st_, 20, 45, "Confermate");
  put(st_, 21, 46, "In attesa");
  put(st_, 22, 44, "Non inviate");
  put(st_, 19, 34, "5BWAZ Modo " + run_.award_mode, kYellow, kBlue);
  put(st_, 19, 3, "3.5    7   14   21   28", kLightGreen, kBlue);
  put(st_, 19, 56, "3.5    7   14   21   28");
  set_colour(st_, kBrightWhite, kBlue);
  for (size_t b = 0; b < 5; ++b) {
    const ZoneCounts& c = run_.band_counts[b];
    put(st_, 20, kMatrixLeft[b], right_aligned(c.worked, 3));
    put(st_, 21, kMatrixLeft[b], right_aligned(kCqZones - c.worked, 3));
    put(st_, 20, kMatrixRight[b], right_aligned(c.confirmed, 3));
    put(st_, 21, kMatrixRight[b], right_aligned(c.awaiting, 3));
    put(st_, 22, kMatrixRight[b], right_aligned(c.unsent, 3));
  }
}

void ZoneAwardScreen::handle(int k) {
  if (award_scroll_key(k, run_.entry_count(), &scroll_pos_)) return;
  if (help_or_correction_key(st_, k, kHelpTopic, [this] { draw_screen(); })) return;
  switch (k) {
    case 'W': select(ZoneAwardKind::kWaz); break;
    case '5': select(ZoneAwardKind::kFiveBandWaz); break;
    case 'I': select(ZoneAwardKind::kItu); break;
    case 'M': show_missing(); break;
    case 'R': resort(); break;
    case 'F': change_band(); break;
    case 'E': labels(); break;
    case 'S': print(); break;
    case key::kEsc: leave_ = true; break;
    default: break;
  }
}

void ZoneAwardScreen::select(ZoneAwardKind kind) {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  switch (kind) {
    case ZoneAwardKind::kWaz: put(st_, 10, 38, " WAZ "); break;
    case ZoneAwardKind::kFiveBandWaz: put(st_, 10, 37, " 5BWAZ "); break;
    default: put(st_, 10, 38, " ITU "); break;
  }
  bool escaped = false;
  std::string mode = ask_mode(st_, &escaped);
  if (escaped) return;
  run_.start(kind, st_.current_band, std::move(mode));
  scan();
}

void ZoneAwardScreen::scan() {
  scroll_pos_ = 1;
  const ScanEnd end = scan_log(st_, [this](int n, const QsoRecord& q) {
    if (run_.add(n, q, index_, st_.countries) != AwardRun::Take::kUnknownPrefix) return true;
    unknown_qso_ = n;
    return false;
  });
  if (end == ScanEnd::kDone)
    run_.finish();
  else
    run_.clear();
  pending_ = scan_message(end, run_.entry_count(), run_.award_kind == ZoneAwardKind::kFiveBandWaz);
}

void ZoneAwardScreen::resort() {
  if (run_.entry_count() == 0) return;
  show_resort_box(st_, run_.name(), !run_.sort_by_number, "zona.");
  run_.resort();
}

void ZoneAwardScreen::change_band() {
  open_window(st_, kTop, kLeft, kBottom, kRight);
  put(st_, 10, 38, " WAZ ");
  bool escaped = false;
  if (ask_band(st_, &escaped)) run_.clear();
}

// The zones still missing, in a window of their own until ESC: one line of
// numbers (5BWAZ: one per band, each after its band).
void ZoneAwardScreen::show_missing() {
  if (run_.entry_count() == 0) return;
  constexpr int kWinTop = 6, kWinLeft = 3, kWinBottom = 20, kWinRight = 78;
  constexpr int kPerLine = 23;
  open_window(st_, kWinTop, kWinLeft, kWinBottom, kWinRight);
  put(st_, kWinTop, 33, " Zone mancanti ");
  int row = kWinTop + 2;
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

void ZoneAwardScreen::labels() {
  pending_ = print_award_labels(st_, run_.award_entries, &run_.awaiting_count, &run_.unsent_count);
}

void ZoneAwardScreen::print() {
  pending_ = print_award_list(st_, run_.name(), kPrintHeader, run_.award_entries,
                   [this](const AwardEntry& e, const QsoRecord& q) {
                     return award_entry_line(st_, e, q, zone_text(run_.award_kind, e.zone));
                   },
                   summary_lines());
}

std::vector<std::string> ZoneAwardScreen::summary_lines() const {
  const BandModeLong bm = expand_band_mode(st_.current_band, run_.award_mode);
  const std::string& mode = bm.mode_long;
  std::vector<std::string> lines(4);
  if (run_.award_kind == ZoneAwardKind::kFiveBandWaz) {
    const std::string titles = "3.5    7   14   21   28";
    lines[0] = titles + std::string(10, ' ') + "5BWAZ Modo " + mode;
    put_at(lines[0], 58, titles);
    const char* middle[3] = {"  Collegate           Confermate", "  Mancanti             In attesa",
                             "                     Non inviate"};
    for (int r = 0; r < 3; ++r) {
      std::string& l = lines[static_cast<size_t>(r) + 1];
      for (size_t b = 0; b < 5; ++b) {
        const ZoneCounts& c = run_.band_counts[b];
        const int right[3] = {c.confirmed, c.awaiting, c.unsent};
        if (r < 2) put_at(l, 1 + 5 * static_cast<int>(b), right_aligned(r == 0 ? c.worked : kCqZones - c.worked, 3));
        put_at(l, 58 + 5 * static_cast<int>(b), right_aligned(right[r], 3));
      }
      put_at(l, 24, middle[r]);
    }
    return lines;
  }
  const std::string band = fixed::rtrim(bm.band_long);
  lines[0] = band + " MHz";
  put_at(lines[0], 27, "Zone collegate      n." + spaced(run_.entry_count()));
  put_at(lines[0], 70, band + " MHz");
  lines[1] = "Modo " + mode;
  put_at(lines[1], 27, "Zone confermate     n." + spaced(run_.confirmed_count));
  put_at(lines[1], 70, "Modo " + mode);
  put_at(lines[2], 27, "In attesa della QSL n." + spaced(run_.awaiting_count));
  put_at(lines[3], 27, "QSL non richieste   n." + spaced(run_.unsent_count));
  return lines;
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
  ZoneAwardScreen(st, zones.table).run();
}

/*
 * Keeps the standing of the country awards and runs their screen, along with the message,
 * scrolling and print routines shared with the zone awards. A scan hands each QSO to
 * AwardRun::add, which files it under its country or continent, for 5BDXCC in a list of its band,
 * and lets one QSO stand for each. finish then counts and sorts the entries, and resort switches
 * between prefix and number order. An entry holds the QSO's number and a few fields, so drawing
 * and printing read the QSO again from the log.
 */
#include "logbook/diplomi/country_awards.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "common/prefix_table.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"
#include "logbook/diplomi/award_common.h"
#include "logbook/diplomi/award_screen.h"

// --- The standing ------------------------------------------------------------

std::string_view award_name(AwardKind kind) {
  switch (kind) {
    case AwardKind::kDxcc: return "DXCC";
    case AwardKind::kNewOne: return "New One";
    case AwardKind::kFiveBand: return "5BDXCC";
    case AwardKind::kWac: return "WAC";
    case AwardKind::kNone: break;
  }
  return "";
}

// A country that is not in the table gives blanks as wide as the prefix and continent fields, so
// the list and the print-out keep their columns.
AwardEntry standing_entry(int n, const QsoRecord& q, const CountryTable& countries) {
  AwardEntry e;
  e.qso = n;
  e.country = q.country_no;
  const CountryEntry* c = countries.find(q.country_no);
  e.prefix = c ? fixed::raw(c->primary_prefix) : std::string(4, ' ');
  e.continent = c ? fixed::raw(c->continent) : std::string(2, ' ');
  e.qsl_sent = q.qsl_sent;
  e.qsl_rcvd = q.qsl_rcvd;
  return e;
}

namespace {
bool deleted(const CountryTable& countries, int c) { return countries.status(c) == 'D'; }

// The QSO takes over the entry when the representative rule says so. The
// entry then names the QSO's own country: for WAC another country of the
// same continent may take over, and its row must not show the callsign
// beside the name of the country it replaced.
[[gnu::always_inline]] inline void consider(AwardEntry& e, int n, const QsoRecord& q, const CountryTable& countries) {
  // An entry with both QSL fields "-" gives way to a QSO with "I" sent, and that one to a QSO with
  // "R" received, but not to another that was merely sent. Once confirmed, an entry stays.
  if (takes_over(e.qsl_sent, e.qsl_rcvd, q.qsl_sent, q.qsl_rcvd)) e = standing_entry(n, q, countries);
}

// Position of key's entry, or (the next position, true) after recording it there.
std::pair<size_t, bool> find_or_add(std::unordered_map<std::string, size_t>& index, const std::string& key,
                                    size_t next) {
  // try_emplace leaves an existing key alone, so one lookup both finds and adds: "EU" with next 3
  // gives (3, true), and each later "EU" gives (3, false) whatever next is.
  auto [it, added] = index.try_emplace(key, next);
  return {it->second, added};
}

// The same for country numbers, with a vector indexed by the number instead of a hash lookup. A
// negative number cannot index the vector and goes to the map beside it.
template <typename CountryIndex>
[[gnu::always_inline]] inline std::pair<size_t, bool> find_or_add(CountryIndex& index, int country, size_t next) {
  if (country < 0) {
    auto [it, added] = index.negative.try_emplace(country, next);
    return {it->second, added};
  }
  const size_t c = static_cast<size_t>(country);
  // The slots added by the growth hold -1, the mark of a country not met yet; those already there
  // keep their positions. The first growth makes at least 512 slots, so later ones are rare.
  if (c >= index.at.size()) index.at.resize(std::max<size_t>(c + 1, 512), -1);
  if (index.at[c] >= 0) return {static_cast<size_t>(index.at[c]), false};
  index.at[c] = static_cast<int>(next);
  return {next, true};
}

// Adds the QSO to list under key, or lets it compete with the entry there
// (inlined: once per QSO of the scan).
template <typename Key, typename Index>
[[gnu::always_inline]] inline void merge(std::vector<AwardEntry>& list, Index& index, const Key& key, int n, const QsoRecord& q,
           const CountryTable& countries, bool keep_first) {
  // A new key is recorded with list.size() as its position, so the push_back must follow before
  // anything else is added, or the index would point at the wrong entry. With keep_first the
  // standing entry is left as it is.
  auto [at, added] = find_or_add(index, key, list.size());
  if (added)
    list.push_back(standing_entry(n, q, countries));
  else if (!keep_first)
    consider(list[at], n, q, countries);
}

// worked counts every entry, deleted countries included. The three QSL counts may add up to less,
// since QslCounts passes over fields with other values.
BandCounts count_entries(const std::vector<AwardEntry>& list, const CountryTable& countries) {
  BandCounts b;
  b.worked = static_cast<int>(list.size());
  QslCounts q;
  for (const AwardEntry& e : list) {
    if (deleted(countries, e.country)) ++b.deleted;
    q.add(e.qsl_sent, e.qsl_rcvd);
  }
  b.confirmed = q.confirmed;
  b.awaiting = q.awaiting;
  b.unsent = q.unsent;
  return b;
}
}  // namespace

// A Shell sort with the gap halved each time: 10 entries are sorted with gaps 5, 2 and 1, and
// lists of none or one skip the loop. Entries with equal keys may change places, because the wide
// gaps move them past each other.
void sort_award_entries(std::vector<AwardEntry>& v, EntryOrder order) {
  auto after = [order](const AwardEntry& a, const AwardEntry& b) {
    switch (order) {
      case EntryOrder::kNumber: return a.qso > b.qso;
      case EntryOrder::kZone: return a.zone > b.zone;
      case EntryOrder::kPrefix: break;
    }
    return a.prefix > b.prefix;
  };
  const size_t n = v.size();
  for (size_t gap = n / 2; gap > 0; gap /= 2)
    for (size_t i = gap; i < n; ++i) {
      // The entry is lifted out, larger ones move up by gap into the hole, and it drops in where
      // the hole ends. j >= gap has to be tested first: j is unsigned, and j - gap would wrap
      // round below zero.
      AwardEntry e = std::move(v[i]);
      size_t j = i;
      for (; j >= gap && after(v[j - gap], e); j -= gap) v[j] = std::move(v[j - gap]);
      v[j] = std::move(e);
    }
}

void AwardRun::start(AwardKind kind, std::string band, std::string mode) {
  award_kind = kind;
  band_ = std::move(band);
  award_mode = std::move(mode);
  sort_by_number = false;
  clear();
}

// Lists and indexes are emptied together, since an index holds positions in its list and a
// leftover one would point at an entry that is gone. Kind, band and mode stay as start set them.
void AwardRun::clear() {
  award_entries.clear();
  for (auto& l : band_lists) l.clear();
  for (auto& i : band_index_) i.clear();
  band_counts = {};
  by_country_.clear();
  by_continent_.clear();
  deleted_count = confirmed_count = awaiting_count = unsent_count = 0;
}

// Files one QSO of the scan. Both kPassed and kCounted let the scan go on; kUnknownPrefix makes
// the screen stop it and name the QSO.
AwardRun::Take AwardRun::add(int n, const QsoRecord& q, const CountryTable& countries) {
  if (!counts_for_awards(q)) return Take::kPassed;
  // The place of this test matters: a beacon or maritime mobile without a country has already been
  // passed over, while a QSO in another mode or band still stops the scan, as those filters come
  // later.
  if (q.country_no == -1) return Take::kUnknownPrefix;
  if (!mode_matches(q, award_mode)) return Take::kPassed;

  if (award_kind == AwardKind::kFiveBand) {
    // The band's position in kFiveBands also picks its list, its index and later its column in the
    // matrix. A country worked on two of the bands therefore has two entries, one in each list,
    // and band_ is not asked.
    const std::string_view band = fixed::trimmed(q.band_code);
    const auto at = std::find(kFiveBands.begin(), kFiveBands.end(), band);
    if (at == kFiveBands.end()) return Take::kPassed;
    const size_t b = static_cast<size_t>(at - kFiveBands.begin());
    merge<int>(band_lists[b], band_index_[b], q.country_no, n, q, countries, false);
    return Take::kCounted;
  }
  if (!band_matches(q, band_)) return Take::kPassed;
  if (award_kind == AwardKind::kWac) {
    // WAC has one entry for each continent, whatever the country. Countries missing from the table
    // share the key of two blanks and so make a single entry.
    const CountryEntry* c = countries.find(q.country_no);
    merge<std::string>(award_entries, by_continent_, c ? fixed::raw(c->continent) : "  ", n, q, countries, false);
  } else {
    // New One keeps the first QSO the scan meets for a country, even if a later one is confirmed;
    // DXCC lets them compete.
    merge<int>(award_entries, by_country_, q.country_no, n, q, countries, award_kind == AwardKind::kNewOne);
  }
  return Take::kCounted;
}

// Call it once the scan is through: sorting moves the entries, so the positions in the indexes no
// longer hold and no QSO can be added until clear.
void AwardRun::finish(const CountryTable& countries) {
  sort_by_number = false;
  sort_and_count(countries);
}

void AwardRun::resort(const CountryTable& countries) {
  sort_by_number = !sort_by_number;
  // The counters stay as they are (labels may have moved QSOs to awaiting);
  // 5BDXCC rebuilds its list from the band lists and counts them again.
  if (award_kind == AwardKind::kFiveBand)
    sort_and_count(countries);
  else
    sort_award_entries(award_entries, sort_by_number);
}

void AwardRun::sort_and_count(const CountryTable& countries) {
  if (award_kind != AwardKind::kFiveBand) {
    const BandCounts c = count_entries(award_entries, countries);
    deleted_count = c.deleted;
    confirmed_count = c.confirmed;
    awaiting_count = c.awaiting;
    unsent_count = c.unsent;
    sort_award_entries(award_entries, sort_by_number);
    return;
  }
  // For 5BDXCC award_entries is only a copy, the band lists joined in the order of kFiveBands and
  // each sorted by itself. With 3 and 2 entries in the first two bands, the second band begins at
  // position 3. It is emptied first because every resort builds it again.
  award_entries.clear();
  for (size_t b = 0; b < band_lists.size(); ++b) {
    sort_award_entries(band_lists[b], sort_by_number);
    band_counts[b] = count_entries(band_lists[b], countries);
    award_entries.insert(award_entries.end(), band_lists[b].begin(), band_lists[b].end());
  }
  // Labels add to these, as for the other awards.
  confirmed_count = awaiting_count = unsent_count = deleted_count = 0;
  for (const BandCounts& c : band_counts) {
    deleted_count += c.deleted;
    confirmed_count += c.confirmed;
    awaiting_count += c.awaiting;
    unsent_count += c.unsent;
  }
}

// --- The screen --------------------------------------------------------------

namespace {
// The titles stand over the columns that award_entry_line fills, with UTC at 10, MHz at 15, PREF.
// at 45 and STATUS at 75, so the two have to change together.
constexpr std::string_view kPrintHeader =
    "  DATA   UTC  MHz   MODO   NOMINATIVO  QSL  PREF.        PAESE            STATUS";

// AwardListScreen keeps a reference to this and no copy, so it must outlive the screen.
const AwardScreenLook kLook{
    award_list_table("QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL PREF.        PAESE          STATUS"),
    kPrintHeader, 329, "prefisso.", 37, " DXCC "};

// Gives AwardListScreen the hooks of the country awards; the counting is left to run_, which gets
// the country table from st_ with each call.
class CountryAwardScreen : public AwardListScreen<CountryAwardScreen, AwardRun> {
 public:
  explicit CountryAwardScreen(AppState& st) : AwardListScreen(st, kLook) {}

 private:
  // The base calls the private hooks below through self(), which needs this.
  friend AwardListScreen;

  void draw_first_menu_row();
  void own_key(int k);
  AwardRun::Take take(int n, const QsoRecord& q) { return run_.add(n, q, st_.countries); }
  void finish_run() { run_.finish(st_.countries); }
  void resort_run() { run_.resort(st_.countries); }
  bool five_band() const { return run_.award_kind == AwardKind::kFiveBand; }
  void show_status(int row, const AwardEntry& e);
  // Both words have six letters and fill the status column exactly, on the screen from column 74
  // and in print from 75.
  std::string status_text(const AwardEntry& e) const { return deleted(st_.countries, e.country) ? "Delet." : "Valido"; }
  void show_summary();
  void show_matrix();
  std::vector<std::string> summary_lines() const;
};

void CountryAwardScreen::draw_first_menu_row() {
  ::draw_menu_bar(st_, 24,
                      {{"F1", "Help         "},
                       {"C", "orreggi         "},
                       {"D", "XCC         "},
                       {"5", "BDXCC         "},
                       {"W", "AC         "},
                       {"N", "ewOne "}});
}

// Gets the keys the shared handler has not used, already upper-cased by award_key. The number is
// the column that centres the title in the box of columns 22-59: " DXCC " at 38 fills 38-43, with
// 16 columns free on either side.
void CountryAwardScreen::own_key(int k) {
  switch (k) {
    case 'D': select(AwardKind::kDxcc, 38, " DXCC "); break;
    case 'N': select(AwardKind::kNewOne, 37, " New One "); break;
    case '5': select(AwardKind::kFiveBand, 37, " 5BDXCC "); break;
    case 'W': select(AwardKind::kWac, 38, " WAC "); break;
    default: break;
  }
}

// Only a deleted country sets a colour; the others take the light cyan left by show_entry_country,
// which must therefore run just before.
void CountryAwardScreen::show_status(int row, const AwardEntry& e) {
  if (deleted(st_.countries, e.country)) st_.colour = st_.palette.alert_on(kBlue);
  put(st_, row, 74, status_text(e));
}

void CountryAwardScreen::show_summary() {
  // Deleted countries are part of the first number and taken out of the second: 120 entries with 4
  // deleted show 120, 116 and 4.
  show_summary_value(st_, 19, 3, "Paesi collegati ", run_.entry_count());
  show_summary_value(st_, 20, 3, "Paesi validi    ", run_.entry_count() - run_.deleted_count);
  show_summary_value(st_, 21, 3, "Paesi deleted   ", run_.deleted_count);
  show_summary_value(st_, 19, 59, "Paesi confermati ", run_.confirmed_count);
  show_summary_value(st_, 20, 59, "In attesa di QSL ", run_.awaiting_count);
  show_summary_value(st_, 21, 59, "QSL non inviate  ", run_.unsent_count);
  show_award_band_mode(st_, run_.name(), run_.award_mode);
}

// The left rows of the 5BDXCC matrix: worked, valid and deleted countries.
std::vector<BandRow> matrix_left_rows(const std::array<BandCounts, 5>& counts) {
  std::vector<BandRow> rows(3);
  for (size_t b = 0; b < 5; ++b) {
    rows[0][b] = counts[b].worked;
    rows[1][b] = counts[b].worked - counts[b].deleted;
    rows[2][b] = counts[b].deleted;
  }
  return rows;
}

void CountryAwardScreen::show_matrix() {
  // The labels on the right start at different columns so that all three end at 54, next to the
  // numbers from 56.
  show_band_matrix(st_,
                   {{20, 28, "Collegati"}, {21, 28, "Validi"}, {22, 28, "Deleted"},
                    {20, 45, "Confermati"}, {21, 46, "In attesa"}, {22, 44, "Non inviate"}},
                   "5BDXCC Modo " + run_.award_mode, matrix_left_rows(run_.band_counts),
                   qsl_rows(run_.band_counts));
}

std::vector<std::string> CountryAwardScreen::summary_lines() const {
  const BandModeLong bm = expand_band_mode(st_.current_band, run_.award_mode);
  if (run_.award_kind == AwardKind::kFiveBand) {
    // Each middle text is 32 characters long and fills columns 24-55, between the left numbers,
    // which end at 23, and the right ones, which begin at 58.
    return band_matrix_lines("5BDXCC Modo " + bm.mode_long,
                             {"  Collegati           Confermati", "  Validi               In attesa",
                              "  Deleted            Non inviate"},
                             matrix_left_rows(run_.band_counts), qsl_rows(run_.band_counts));
  }
  return award_summary_lines(bm, "Paesi collegati     n.", run_.entry_count(), "Paesi confermati    n.",
                             run_.confirmed_count, run_.awaiting_count, run_.unsent_count);
}

}  // namespace

void country_award_screen(AppState& st) {
  if (!open_log(st)) return;
  CountryAwardScreen(st).run();
}

// --- Shared with the zone-award screen -----------------------------------------

void show_award_message(AppState& st, const AwardTable& table, AwardMessage m, int unknown_qso) {
  // Also runs with kNone whenever the list is empty, so the prompt and its beep come back after
  // each key until a scan finds something. Over a filled list a message stays for one key, then
  // the list returns.
  beep(st);
  blank_list_and_summary(st, table);
  set_colour(st, kLightCyan, kBlue);
  switch (m) {
    case AwardMessage::kInterrupted:
      put(st, 21, 7, "Ricerca interrotta. Effettua una scelta usando i tasti sottoelencati.");
      break;
    case AwardMessage::kUnknownPrefix:
      put(st, 20, 8, "Il QSO numero" + spaced(unknown_qso) + "contiene un nominativo con prefisso sconosciuto.");
      put(st, 21, 8, "Premi C per correggere il nominativo o per assegnare il paese.");
      break;
    case AwardMessage::kNothingFiveBand:
      put(st, 21, 14, "Il modo è sbagliato o non ci sono QSO nelle 5 bande HF.");
      break;
    case AwardMessage::kNothing: put(st, 21, 21, "Modo e/o frequenza di ricerca sbagliata."); break;
    case AwardMessage::kNothingToPrint: put(st, 21, 28, "Non ci sono QSO da stampare."); break;
    case AwardMessage::kNone: put(st, 21, 17, "Effettua una scelta usando i tasti sottoelencati."); break;
  }
}

// Moves the position without checking its limits; first_shown_entry does that when the page is
// drawn. False means the key is not one of these and goes on to the other handlers.
bool award_scroll_key(int k, int entry_count, int* scroll_pos) {
  switch (k) {
    case key::kDown: ++*scroll_pos; return true;
    case key::kUp: --*scroll_pos; return true;
    case key::kPgDn: *scroll_pos += 14; return true;
    case key::kPgUp: *scroll_pos -= 14; return true;
    case key::kEnd: *scroll_pos = entry_count + 14; return true;
    case key::kHome: *scroll_pos = 1; return true;
    default: return false;
  }
}

// After a page is drawn the position is 14 more than its first entry. From entry 1 it is 15: Down
// makes 16 and shows from 2, PgDn makes 29 and shows from 15, Up makes 14 and stays at 1. End
// gives count + 14, which puts the last entry on the top row.
int first_shown_entry(int scroll_pos, int count) {
  const int first = scroll_pos - 14;
  if (first > count) return count;
  return first < 1 ? 1 : first;
}

void show_entry_country(AppState& st, int row, const AwardEntry& e) {
  // If the number lies outside the log, the QSO part stays blank and the country is still shown
  // from the entry.
  if (std::optional<QsoRecord> q = read_listed_qso(st, e.qso)) show_qso_part(st, row, e.qso, *q);
  const CountryEntry* c = st.countries.find(e.country);
  set_colour(st, kLightCyan, kBlue);
  put_raw(st, row, 45, e.prefix);
  put_raw(st, row, 50, c ? fixed::raw(c->country_name) : std::string(20, ' '));
  put_raw(st, row, 71, e.continent);
}

std::string award_entry_line(const AppState& st, const AwardEntry& e, const QsoRecord& q, std::string_view last) {
  std::string l(80, ' ');
  put_at(l, 1, fixed::raw(q.qso_date));
  put_at(l, 10, fixed::raw(q.utc_time));
  put_at(l, 15, band_long(fixed::raw(q.band_code)));
  put_at(l, 21, mode_long(fixed::raw(q.mode_code)));
  put_at(l, 28, fixed::raw(q.callsign));
  // put_at counts columns from 1 but the string from 0, so these are columns 40 and 41, under QSL
  // in the header. The letters are those of the record just read, not the copies in e.
  l[39] = q.qsl_sent;
  l[40] = q.qsl_rcvd;
  put_at(l, 45, e.prefix);
  const CountryEntry* c = st.countries.find(e.country);
  put_at(l, 50, c ? fixed::raw(c->country_name) : std::string(20, ' '));
  put_at(l, 71, e.continent);
  put_at(l, 75, last);
  return l;
}

void show_resort_box(AppState& st, std::string_view name, bool to_number, std::string_view other) {
  open_window(st, kAwardBoxTop, kAwardBoxLeft, kAwardBoxBottom, kAwardBoxRight);
  put(st, 10, 37, " " + std::string(name) + " ");
  put(st, 14, 33, "Attendere prego.");
  put(st, 16, 33, "════════════════");
  const std::string text = to_number ? "Riordino per numero del QSO." : "Riordino per " + std::string(other);
  // Centred in the box as the prefix order's "Riordino per prefisso." at column 30.
  put(st, 12, to_number ? 27 : 41 - static_cast<int>(text.size()) / 2, text);
  hide_clock(st);
}

namespace {
Selection qso_numbers(const std::vector<AwardEntry>& entries) {
  std::vector<int> numbers;
  numbers.reserve(entries.size());
  for (const AwardEntry& e : entries) numbers.push_back(e.qso);
  return Selection(std::move(numbers));
}
}  // namespace

// The count is looked at only after a full pass, since the screen clears the run after any other
// end. kStopped can only mean an unknown prefix, the one case in which the scan's callback returns
// false.
AwardMessage scan_message(ScanEnd end, int entry_count, bool five_band) {
  if (end == ScanEnd::kInterrupted) return AwardMessage::kInterrupted;
  if (end == ScanEnd::kStopped) return AwardMessage::kUnknownPrefix;
  if (entry_count > 0) return AwardMessage::kNone;
  return five_band ? AwardMessage::kNothingFiveBand : AwardMessage::kNothing;
}

AwardMessage print_award_labels(AppState& st, const std::vector<AwardEntry>& entries, int* awaiting, int* unsent) {
  if (entries.empty()) return AwardMessage::kNothingToPrint;
  open_window(st, kAwardBoxTop, kAwardBoxLeft, kAwardBoxBottom, kAwardBoxRight);
  put(st, 10, 32, " Stampa etichette ");
  // The result is taken as the number of QSOs that go from unsent to awaiting, so the sum of the
  // two stays the same: 10 awaiting and 30 unsent with 4 marked become 14 and 26.
  const int marked = print_qsl_labels(st, qso_numbers(entries));
  *awaiting += marked;
  *unsent -= marked;
  return AwardMessage::kNone;
}

AwardMessage print_award_list(AppState& st, std::string_view name, std::string_view header,
                              const std::vector<AwardEntry>& entries,
                              const std::function<std::string(const AwardEntry&, const QsoRecord&)>& line,
                              const std::vector<std::string>& summary) {
  if (entries.empty()) return AwardMessage::kNothingToPrint;
  open_window(st, kAwardBoxTop, kAwardBoxLeft, kAwardBoxBottom, kAwardBoxRight);
  // True here or from prepare_printer ends the job before the first page, without a message.
  if (choose_output(st, qso_numbers(entries))) return AwardMessage::kNone;
  bool continuous = false;
  if (prepare_printer(st, &continuous)) return AwardMessage::kNone;
  std::vector<int> numbers;
  for (const AwardEntry& e : entries) numbers.push_back(e.qso);
  // Read in the order of the entries, so that next can index both vectors: qsos[next] is the QSO
  // of entries[next].
  const std::vector<QsoRecord> qsos = read_listed_qsos(st, numbers);
  const int pages = award_page_count(static_cast<int>(entries.size()));
  PrintRun job(st);
  size_t next = 0;
  for (int page = 1; page <= pages; ++page) {
    // The blank line comes first so that an ESC in the printer dialog is noticed before the page
    // is put together.
    award_line(st, "");
    if (st.device_aborted) break;
    award_line(st, award_title_line(st, name, 29, page, pages));
    award_line(st, "");
    award_line(st, print_rule());
    award_line(st, header);
    award_line(st, print_rule());
    // next runs on from page to page: 95 entries make pages of 40, 40 and 15.
    for (int k = 0; k < kAwardLinesPerPage && next < qsos.size(); ++k, ++next) award_line(st, line(entries[next], qsos[next]));
    award_line(st, print_rule());
    // Every page but the last ends here, so the summary and the footer are printed once. The abort
    // is checked before new_sheet, so no further sheet is begun after an ESC.
    if (page < pages) {
      award_form_feed(st);
      if (st.device_aborted) break;
      new_sheet(st, continuous);
      continue;
    }
    for (const std::string& l : summary) award_line(st, l);
    award_line(st, print_rule());
    for (const std::string& l : award_footer(st, false)) award_line(st, l);
    award_form_feed(st);
  }
  // The breaks above lead here too, so an aborted job is ended like a finished one.
  job.end();
  return AwardMessage::kNone;
}

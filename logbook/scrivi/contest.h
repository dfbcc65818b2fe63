// Contest writing: the running tally of the contest log, its preparation
// from the log (with the clock setting), serial numbers, the duplicate check
// and the tally panel under the edit row.
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logbook/core/app_state.h"
#include "logbook/core/qso_fields.h"

// A hash table of fixed-width keys in one array (open addressing, linear
// probing, at most three quarters full): the tally adds every QSO of the
// log, and a node per key would cost an allocation each. A slot whose value
// is Value{} is empty, so Value{} is never stored.
template <class Key, class Value, class Hash>
class FlatTable {
 public:
  void reserve(size_t n) {
    size_t cap = 16;
    while (3 * cap < 4 * n) cap *= 2;
    if (cap > slots_.size()) rehash(cap);
  }
  // The value stored under key, and true when it has just been added with
  // value. The pointer holds until the next addition.
  std::pair<Value*, bool> try_emplace(const Key& key, Value value) {
    if (4 * (count_ + 1) > 3 * slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash()(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.value == Value{}) {
        s = {key, value};
        ++count_;
        return {&s.value, true};
      }
      if (s.key == key) return {&s.value, false};
    }
  }
  const Value* find(const Key& key) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash()(key) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.value == Value{}) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  size_t size() const { return count_; }

 private:
  struct Slot {
    Key key{};
    Value value{};
  };
  void rehash(size_t cap) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(cap, Slot{});
    count_ = 0;
    for (const Slot& s : old)
      if (!(s.value == Value{})) try_emplace(s.key, s.value);
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// A key word mixed so that every bit reaches the low bits that pick the
// slot (the splitmix64 finaliser): callsigns differ in their last bytes.
inline size_t mix_key(uint64_t k) {
  k = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ull;
  k = (k ^ (k >> 27)) * 0x94D049BB133111EBull;
  return static_cast<size_t>(k ^ (k >> 31));
}

// Rebuilt from the log each time contest writing starts. The containers grow
// with the log: the start screen promises room for 3000 QSOs and squares,
// and counting stays right beyond that. Keys are fixed-width numbers, not
// strings, since the preparation adds every QSO of the log.
struct ContestTally {
  // A callsign without trailing blanks and NULs, zero-padded to 10 bytes,
  // as words of 4, 4 and 2 bytes (12 bytes, so a slot with its QSO number
  // takes 16): equal keys, equal callsigns.
  struct CallKey {
    uint32_t lo = 0, hi = 0;
    uint16_t tail = 0;
    bool operator==(const CallKey&) const = default;
  };
  struct CallKeyHash {
    size_t operator()(const CallKey& k) const {
      return mix_key((static_cast<uint64_t>(k.hi) << 32 | k.lo) ^ mix_key(k.tail));
    }
  };
  // A distance in the cache; -1 (never a distance) marks an empty slot.
  struct CachedKm {
    int km = -1;
    bool operator==(const CachedKm&) const = default;
  };
  struct WordHash {
    size_t operator()(uint64_t k) const { return mix_key(k); }
  };

  FlatTable<CallKey, int, CallKeyHash> worked_calls;  // callsign -> first QSO number
  FlatTable<uint32_t, char, WordHash> squares;        // first four locator bytes -> 1
  // Country numbers above 0: one mark per number.
  struct CountryMarks {
    std::bitset<32768> marked;
    size_t count = 0;
    void insert(int16_t c) {
      if (marked[static_cast<uint16_t>(c)]) return;
      marked[static_cast<uint16_t>(c)] = true;
      ++count;
    }
    size_t size() const { return count; }
  };
  CountryMarks countries;
  // compute_qrb's kilometres by the 6 locator bytes as stored: the same
  // locator always gives the same distance from the same home.
  FlatTable<uint64_t, CachedKm, WordHash> qrb_by_locator;
  long long last_qrb = 0, total_qrb = 0, best_qrb = 0;
  int serial = 0;  // serial number of the last QSO

  // Room for the callsigns of a log of n QSOs (up to 8192: a long log
  // repeats its stations) and for the 3000 squares of a contest; more grow
  // the tables as the log is read.
  void reserve(int n, bool keep_call);
  // Counts QSO n: its callsign when keep_call (duplicate check), its country
  // and square, and with with_qrb its distance from home.
  void add(AppState& st, int n, const QsoRecord& q, bool keep_call, bool with_qrb);
  // Number of the first QSO worked with this callsign (trailing blanks
  // ignored), 0 when none.
  int dupe_of(std::string_view callsign) const;
  int square_count() const { return static_cast<int>(squares.size()); }
};

// The serial number as sent: three digits with leading zeros below 100.
std::string serial_text(int serial);

// Choice 2 of the start screen: sets contest_entry, reads the whole log once
// into the tally (progress window, ESC between records) and, when
// opt_set_clock, asks for the new time of day and moves the logbook clock
// (clock_changed). False when the user left with ESC: qso_entry ends.
bool prepare_contest(AppState& st, ContestTally& tally);

// Edit row rules of one contest QSO: shortened sequence (Left still walks
// the full one), serial number, real-time date and time, duplicate check,
// the tally panel in place of the country panel. first: the first QSO since
// the entry screen opened; n: QSOs in the log.
QsoEditRules contest_rules(AppState& st, ContestTally& tally, bool first, int n);

// After QSO n has been written: counts it (distance always computed).
void count_written_qso(AppState& st, ContestTally& tally, int n);

// Rows 14-16: the unknown-prefix warning, or the duplicate warning for QSO
// dupe_qso (0 none); rows 17-23, when the log holds a QSO: the country of
// current_qso and the totals.
void draw_tally_panel(AppState& st, const ContestTally& tally, int dupe_qso = 0);

#include "logbook/scrivi/contest.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/log_file.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/scan_progress.h"
#include "logbook/core/ui.h"

namespace {

// " 123": a number with its leading sign blank.
std::string signed_text(long long v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }

// The clock setting of the contest start: true once the logbook clock is set.
bool ask_clock(AppState& st) {
  clear_window(st, 10, 10, 18, 71);
  if (!ask_new_time(st, 13)) return false;
  st.clock_changed = true;
  return true;
}

}  // namespace

namespace {
// The keys read a field's bytes into words lowest byte first.
static_assert(std::endian::native == std::endian::little, "call_key expects a little-endian machine");

// Bit 7 of each byte of w set where the byte is neither a blank nor NUL
// (x | 0x20 is 0x20 exactly for those two).
uint64_t kept_bytes(uint64_t w) {
  constexpr uint64_t kBlanks = 0x2020202020202020ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t z = (w | kBlanks) ^ kBlanks;  // 0 where blank or NUL
  return (((z & kLow7) + kLow7) | z) & ~kLow7;
}

// The key of a callsign field: two loads, and the blanks and NULs at its
// end masked off without a loop (callsign lengths vary from QSO to QSO).
// Inlined, so the key stays in registers (a returned 12-byte struct goes
// through the stack in pieces and is read back whole, which stalls).
[[gnu::always_inline]] inline ContestTally::CallKey call_key(const std::array<char, 10>& call) {
  uint64_t head = 0, tail = 0;
  std::memcpy(&head, call.data(), 8);
  std::memcpy(&tail, call.data() + 8, 2);
  // Bytes 0-9 as one 80-bit picture: the last kept byte ends the text.
  const uint64_t tail_kept = kept_bytes(tail) & 0x8080;
  if (tail_kept == 0) {
    const uint64_t head_kept = kept_bytes(head);
    const int keep = head_kept == 0 ? 0 : (63 - std::countl_zero(head_kept)) / 8 + 1;  // bytes kept
    head &= keep == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * keep)) - 1;
    tail = 0;
  } else if (tail_kept < 0x8000) {
    tail &= 0xFF;  // byte 9 is a blank or NUL, byte 8 is kept
  }
  return {static_cast<uint32_t>(head), static_cast<uint32_t>(head >> 32), static_cast<uint16_t>(tail)};
}

uint64_t locator_key(const std::array<char, 6>& loc) {
  uint64_t k = 0;
  for (size_t i = 0; i < loc.size(); ++i) k |= static_cast<uint64_t>(static_cast<uint8_t>(loc[i])) << (8 * i);
  return k;
}
}  // namespace

void ContestTally::reserve(int n, bool keep_call) {
  const size_t count = std::min<size_t>(static_cast<size_t>(std::max(n, 0)), 3000);
  // A long log repeats its stations: room for a contest's calls, grown when
  // needed, keeps the table small enough for the cache.
  if (keep_call) worked_calls.reserve(std::min<size_t>(static_cast<size_t>(std::max(n, 0)), 8192));
  squares.reserve(count);
  qrb_by_locator.reserve(count);
}

void ContestTally::add(AppState& st, int n, const QsoRecord& q, bool keep_call, bool with_qrb) {
  if (keep_call) worked_calls.try_emplace(call_key(q.callsign), n);
  if (q.country_no > 0) countries.insert(q.country_no);
  const uint64_t key = locator_key(q.locator);
  bool seen_locator = false;  // its square is counted already
  if (with_qrb) {
    const CachedKm* known = qrb_by_locator.find(key);
    seen_locator = known != nullptr;
    if (!known)
      known = qrb_by_locator
                  .try_emplace(key, {compute_qrb(st.home, fixed::raw(st.config.own_locator), fixed::raw(q.locator), 0, 0)
                                         .qrb_km})
                  .first;
    last_qrb = known->km;
    if (last_qrb > best_qrb) best_qrb = last_qrb;
    total_qrb += last_qrb;
  }
  if (!seen_locator && q.locator[0] != '-' && q.locator[0] > ' ')
    squares.try_emplace(static_cast<uint32_t>(key & 0xFFFFFFFFu), 1);
}

int ContestTally::dupe_of(std::string_view callsign) const {
  // As a field: what is left without the trailing blanks and NULs must fit.
  const size_t len = fixed::trimmed(callsign).size();
  if (len > 10) return 0;
  std::array<char, 10> field;
  field.fill(' ');
  std::memcpy(field.data(), callsign.data(), len);
  const int* n = worked_calls.find(call_key(field));
  return n ? *n : 0;
}

std::string serial_text(int serial) {
  if (serial < 10) return "00" + std::to_string(serial);
  if (serial < 100) return "0" + std::to_string(serial);
  return std::to_string(serial);
}

bool prepare_contest(AppState& st, ContestTally& tally) {
  const ConfigRecord& c = st.config;
  st.contest_entry = true;
  open_window(st, 10, 10, 18, 71);
  put(st, 10, 31, " Scrittura contest ");
  put(st, 12, 16, "Attendere prego. Sto leggendo il file " + st.log_name + ".LOG.");
  put(st, 14, 30, "Lettura del QSO n.");
  put(st, 16, 30, "Totale dei  QSO n.");
  hide_clock(st);
  set_colour(st, kBlack, kWhite);

  tally = ContestTally{};
  LogFile log(st.dir, st.log_name);
  const int n = log.qso_count();
  tally.reserve(n, flag(c.opt_dupe_check));
  put(st, 16, 48, right_aligned(n, 5));
  bool stopped = false;
  ProgressNumber progress(st, 14, 48, kBlack, kWhite, n);
  LogFile::Scan scan = log.for_each([&](int k, const QsoRecord& q) {
    if (progress.show(k)) st.console().present();  // nothing else on the screen changes
    if (st.console().escape_pressed()) {
      stopped = true;
      return false;
    }
    tally.add(st, k, q, flag(c.opt_dupe_check), flag(c.opt_compute_qrb));
    return true;
  });
  progress.finish();
  if (stopped) return false;
  if (scan == LogFile::Scan::Failed) throw FatalError(kErrDiskRead, log.error());
  if (flag(c.opt_serial_number)) tally.serial = n;
  if (flag(c.opt_set_clock) && !ask_clock(st)) return false;
  return true;
}

QsoEditRules contest_rules(AppState& st, ContestTally& tally, bool first, int n) {
  const ConfigRecord& c = st.config;
  const bool real_time = flag(c.opt_real_time), serial = flag(c.opt_serial_number);
  QsoEditRules r;
  r.serial_text = serial ? serial_text(tally.serial) : "";
  if (real_time)
    r.start = first && n == 0 ? QsoField::kBand : QsoField::kCallsign;
  else
    r.start = first ? QsoField::kDate : QsoField::kTime;
  if (real_time) {
    r.lookup_date = [&st] { return today_qso_date(st); };
    r.left_ignored = [](QsoField f) { return f == QsoField::kBand; };
    r.notes_accepted = [&st] {
      ClockTime t = st.clock().now();
      fixed::set(st.current_qso.qso_date, today_qso_date(st));
      fixed::set(st.current_qso.utc_time, two_digits(t.hour) + two_digits(t.minute));
    };
  }
  // Band and mode only for the first QSO; the sent report only when it does
  // not carry the serial number; no QSL fields.
  r.next = [first, serial](QsoField f) {
    switch (f) {
      case QsoField::kTime: return first ? QsoField::kBand : QsoField::kCallsign;
      case QsoField::kCallsign: return serial ? QsoField::kRstRcvd : QsoField::kLocator;
      case QsoField::kNotes: return QsoField::kDone;
      default: return static_cast<QsoField>(static_cast<int>(f) + 1);
    }
  };
  r.panel = [&st, &tally] { draw_tally_panel(st, tally); };
  const bool dupe_check = flag(c.opt_dupe_check), accept_dupe = flag(c.opt_accept_dupe);
  r.callsign_accepted = [&st, &tally, dupe_check, accept_dupe] {
    const int dupe = dupe_check ? tally.dupe_of(fixed::raw(st.current_qso.callsign)) : 0;
    draw_tally_panel(st, tally, dupe);
    return dupe == 0 || accept_dupe;
  };
  return r;
}

void count_written_qso(AppState& st, ContestTally& tally, int n) {
  tally.add(st, n, st.current_qso, flag(st.config.opt_dupe_check), true);
}

void draw_tally_panel(AppState& st, const ContestTally& t, int dupe_qso) {
  const QsoRecord& q = st.current_qso;
  set_colour(st, kLightCyan, kBlue);
  for (int r = 14; r <= 16; ++r) put(st, r, 1, std::string(80, ' '));
  auto attention = [&](int row) {
    beep(st);
    st.colour = st.palette.alert_on(kBlue);
    put(st, row, 36, "ATTENZIONE");
    set_colour(st, kBrightWhite, kBlue);
  };
  if (q.country_no == -1) {
    attention(14);
    put(st, 15, 12, "Il nominativo digitato contiene un prefisso sconosciuto.");
    put(st, 16, 12, "Correggi il nominativo o premi F2 per assegnare il paese.");
  } else if (dupe_qso > 0) {
    attention(15);
    put_raw(st, 16, 11, fixed::text(q.callsign));
    put(st, 16, 11 + static_cast<int>(fixed::text(q.callsign).size()),
        " lo hai già collegato. E` registrato al QSO n." + spaced(dupe_qso));
  }
  if (st.qso_count < 1) return;

  set_colour(st, kYellow, kBlue);
  put(st, 17, 10, "╔═══════════════╤═══════════════════════════════╤═══════════╗");
  put(st, 18, 10, "║               │                               │           ║");
  put(st, 19, 10, "╠═══════════════╧═════════════╦═════════════════╧═══════════╣");
  for (int r = 20; r <= 22; ++r) put(st, r, 10, "║                             ║                             ║");
  put(st, 23, 10, "╚═════════════════════════════╩═════════════════════════════╝");
  set_colour(st, kLightGreen, kBlue);
  put(st, 18, 12, "PREFISSO");
  put(st, 18, 28, "PAESE");
  put(st, 18, 60, "CONT.");
  put(st, 20, 12, "QRB del QSO   ");
  put(st, 21, 12, "QRB totale    ");
  put(st, 22, 12, "Media QRB/QSO ");
  put(st, 20, 42, "Squares lavorati ");
  put(st, 21, 42, "Paesi lavorati   ");
  put(st, 22, 42, "Migliore DX  Km. ");

  set_colour(st, kLightCyan, kBlue);
  if (q.country_no == 0) {
    put(st, 18, 21, "    ");
    put(st, 18, 34, "MARITTIMO MOBILE      ");
    put(st, 18, 66, "  ");
  } else if (q.country_no > 0) {
    put_raw(st, 18, 21, st.countries.primary_prefix(q.country_no));
    put_raw(st, 18, 34, st.countries.name(q.country_no));
    put_raw(st, 18, 66, st.countries.continent(q.country_no));
  }

  set_colour(st, kBrightWhite, kBlue);
  put(st, 20, 26, signed_text(t.last_qrb));
  put(st, 21, 26, signed_text(t.total_qrb));
  put(st, 22, 26, signed_text(t.total_qrb / st.qso_count));
  put(st, 20, 59, signed_text(t.square_count()));
  put(st, 21, 59, signed_text(static_cast<long long>(t.countries.size())));
  put(st, 22, 59, signed_text(t.best_qrb));
}

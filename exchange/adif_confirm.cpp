// Confirmations of the online logbooks matched to the QSOs of a log, and the
// rewrite of the QSOs they confirm.
#include "exchange/adif_confirm.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "exchange/digits.h"

namespace exchange {
namespace {

// Seconds since the epoch of an ADIF date YYYYMMDD and time HHMM or HHMMSS;
// nullopt when either does not exist.
std::optional<int64_t> adif_seconds(std::string_view date, std::string_view time) {
  if (date.size() != 8 || !all_digits(date) || (time.size() != 4 && time.size() != 6) || !all_digits(time))
    return std::nullopt;
  const int y = digit_value(date.substr(0, 4)), m = digit_value(date.substr(4, 2)), d = digit_value(date.substr(6, 2));
  const int hh = digit_value(time.substr(0, 2)), mm = digit_value(time.substr(2, 2)),
            ss = time.size() == 6 ? digit_value(time.substr(4, 2)) : 0;
  if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m) || hh > 23 || mm > 59 || ss > 59) return std::nullopt;
  const std::chrono::sys_days day{std::chrono::year{y} / m / d};
  return static_cast<int64_t>(day.time_since_epoch().count()) * 86400 + hh * 3600 + mm * 60 + ss;
}

// The same of a stored QSO (2400 being 0000 of the next day).
std::optional<int64_t> qso_seconds(const QsoRecord& q) {
  char date[8], time[4];
  if (!adif_date_time_into(fixed::trimmed(q.qso_date), fixed::trimmed(q.utc_time), date, time)) return std::nullopt;
  return adif_seconds(std::string_view(date, 8), std::string_view(time, 4));
}

bool is_yes_or_verified(std::optional<std::string_view> v) {
  if (!v) return false;
  const std::string t = adif_code_text(*v);
  return t == "Y" || t == "V";
}

const char* group_name(ModeGroup g) {
  switch (g) {
    case ModeGroup::Cw: return "CW";
    case ModeGroup::Phone: return "phone";
    case ModeGroup::Image: return "image";
    case ModeGroup::Data: return "data";
    case ModeGroup::None: break;
  }
  return "no mode";
}

}  // namespace

bool is_eqsl_inbox(const AdiFile& file) {
  return adif_code_text(file.header.get("PROGRAMID").value_or("")).starts_with("EQSL.CC DOWNLOADINBOX");
}

ModeGroup mode_group_of_code(std::string_view mode_code) {
  const std::string_view m = fixed::trimmed(mode_code);
  if (m == "CW") return ModeGroup::Cw;
  if (m == "SSB" || m == "AM" || m == "FM") return ModeGroup::Phone;
  if (m == "STV") return ModeGroup::Image;
  if (m == "RTY" || m == "AMT" || m == "PKT" || is_digital_code(m)) return ModeGroup::Data;
  return ModeGroup::None;
}

ModeGroup mode_group_of_adif(const AdifRecord& r) {
  if (auto g = r.get("APP_LOTW_MODEGROUP")) {
    const std::string t = adif_code_text(*g);
    if (t == "CW") return ModeGroup::Cw;
    if (t == "PHONE") return ModeGroup::Phone;
    if (t == "IMAGE") return ModeGroup::Image;
    if (t == "DATA") return ModeGroup::Data;
  }
  const auto mode = r.get("MODE");
  if (!mode) return ModeGroup::None;
  const std::string m = adif_code_text(*mode);
  if (m.empty()) return ModeGroup::None;
  if (m == "CW" || m == "PCW") return ModeGroup::Cw;
  if (m == "SSB" || m == "USB" || m == "LSB" || m == "AM" || m == "FM" || m == "DIGITALVOICE") return ModeGroup::Phone;
  if (m == "SSTV" || m == "ATV" || m == "FAX") return ModeGroup::Image;
  return ModeGroup::Data;
}

bool adif_confirms(const AdifRecord& r) {
  return is_yes_or_verified(r.get("QSL_RCVD")) || is_yes_or_verified(r.get("LOTW_QSL_RCVD")) ||
         is_yes_or_verified(r.get("EQSL_QSL_RCVD"));
}

ConfirmPlan plan_confirm(const AdiFile& file, const std::vector<QsoRecord>& log) {
  ConfirmPlan plan;
  // QSO indices by callsign (trimmed views into the log's records).
  std::unordered_map<std::string_view, std::vector<uint32_t>> by_call;
  by_call.reserve(log.size());
  for (size_t i = 0; i < log.size(); ++i)
    by_call[fixed::trimmed(std::string_view(log[i].callsign.data(), log[i].callsign.size()))].push_back(
        static_cast<uint32_t>(i));
  std::vector<char> planned(log.size(), 0);
  const bool inbox = is_eqsl_inbox(file);

  for (const AdifRecord& r : file.records) {
    if (!inbox && !adif_confirms(r)) {
      ++plan.not_confirmations;
      continue;
    }
    ConfirmMiss miss{r.number, adif_code_text(r.get("CALL").value_or("")), {}};
    auto unmatched = [&](std::string reason) {
      miss.reason = std::move(reason);
      plan.unmatched.push_back(std::move(miss));
    };
    if (miss.call.empty()) {
      unmatched("no callsign");
      continue;
    }
    std::string why;
    const std::string band = band_code_of_record(r.get("BAND"), r.get("FREQ"), &why);
    if (band.empty()) {
      unmatched(why);
      continue;
    }
    const ModeGroup group = mode_group_of_adif(r);
    if (group == ModeGroup::None) {
      unmatched("no mode");
      continue;
    }
    const auto when = adif_seconds(adif_code_text(r.get("QSO_DATE").value_or("")),
                                   adif_code_text(r.get("TIME_ON").value_or("")));
    if (!when) {
      unmatched("no valid QSO_DATE and TIME_ON");
      continue;
    }
    const auto found = by_call.find(miss.call);
    if (found == by_call.end()) {
      unmatched("no QSO with this callsign");
      continue;
    }
    int best = -1;
    int64_t best_distance = kConfirmWindowSeconds + 1;
    for (uint32_t i : found->second) {
      const QsoRecord& q = log[i];
      if (std::string_view(q.band_code.data(), q.band_code.size()) != band || mode_group_of_code(
              std::string_view(q.mode_code.data(), q.mode_code.size())) != group)
        continue;
      const auto t = qso_seconds(q);
      if (!t) continue;
      const int64_t distance = std::llabs(*t - *when);
      if (distance < best_distance) {
        best_distance = distance;
        best = static_cast<int>(i);
      }
    }
    if (best < 0) {
      unmatched("no QSO on " + fixed::rtrim(band) + " MHz " + group_name(group) + " within 30 minutes");
      continue;
    }
    const QsoRecord& q = log[static_cast<size_t>(best)];
    if (q.qsl_rcvd == 'R' || planned[static_cast<size_t>(best)]) {
      ++plan.already_confirmed;
      continue;
    }
    planned[static_cast<size_t>(best)] = 1;
    QsoRecord after = q;
    after.qsl_rcvd = 'R';
    plan.updates.push_back({best + 1, r.number, q, after});
  }
  std::sort(plan.updates.begin(), plan.updates.end(),
            [](const ConfirmUpdate& a, const ConfirmUpdate& b) { return a.qso < b.qso; });
  return plan;
}

ConfirmCommit commit_confirm(const std::filesystem::path& dir, std::string_view name, const ConfirmPlan& plan) {
  ConfirmCommit out;
  if (plan.updates.empty()) return out;
  const std::filesystem::path path = log_path(dir, name);
  // Held for all the rewrites: a sort, deletion or conversion under way in
  // another program makes this one give up before writing anything, and
  // none starts until the last record is written; an append waits for it.
  std::optional<FileLock> lock;
  if ((out.error = lock_for_replace(path, lock))) return out;
  if (!lock->held()) {
    out.error = path.filename().string() + " does not exist";
    return out;
  }
  // Each only while a record still holds the bytes the plan read: another
  // program may have corrected the QSO (left alone) or sorted or compacted
  // the log since (found by its bytes where it now is).
  std::vector<RecordRewrite> items;
  items.reserve(plan.updates.size());
  for (const ConfirmUpdate& u : plan.updates) items.push_back({u.qso, record_bytes(u.before), record_bytes(u.after)});
  if (IoError e = rewrite_records_locked(*lock, path, kQsoRecordSize, items, true)) out.write_error = *e;
  std::vector<char> raised(kDxFileSize, 0);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].landed == 0) out.changed.push_back(items[i].n);
    if (items[i].landed <= 0) continue;
    ++out.written;
    // A received QSL raises the cell of a QSO that counts to "R": once per
    // cell is enough.
    const QsoRecord& after = plan.updates[i].after;
    if (!qso_counts(after)) continue;
    const size_t cell = static_cast<size_t>(after.country_no - 1) * kSlotCount + after.slot_no - 1;
    if (raised[cell]) continue;
    raised[cell] = 1;
    const DxResult dx = update_dx_status(dir, name, after);
    if (!dx.ok && out.dx_error.empty()) out.dx_error = dx.error;
  }
  if (!out.dx_error.empty()) remove_file(dx_path(dir, name));  // a stale .dx is built anew from the log
  return out;
}

}  // namespace exchange

#include "rivamig/convert.h"

#include <algorithm>
#include <cstring>

#include "common/fixed_text.h"

namespace fs = std::filesystem;

namespace {
}  // namespace

int converter_slot(std::string_view band_code, std::string_view mode_code) {
  const std::string band = fixed::rtrim(band_code);
  const std::string mode = fixed::rtrim(mode_code);
  int column = 0;
  if (mode == "SSB" || mode == "AM" || mode == "FM") column = 1;
  else if (mode == "CW") column = 2;
  else if (mode == "RTY") column = 3;
  if (column == 0) return 0;
  const auto& bands = slot_bands();
  for (size_t b = 0; b < bands.size(); ++b)
    if (bands[b] == band) return static_cast<int>(3 * b) + column;
  return 0;
}

QsoRecord convert_record(const uint8_t* old_record, const PrefixTable& prefixes) {
  QsoRecord::Bytes bytes{};
  std::memcpy(bytes.data(), old_record, kOldRecordSize);
  QsoRecord rec = QsoRecord::from_bytes(bytes.data());
  const std::string old_band = fixed::raw(rec.band_code);
  if (old_band == "2K4") fixed::set(rec.band_code, "2K3");
  rec.slot_no = static_cast<int16_t>(converter_slot(old_band, fixed::raw(rec.mode_code)));
  rec.country_no = static_cast<int16_t>(
      find_country(prefixes, fixed::raw(rec.callsign), fixed::raw(rec.qso_date), -1));
  return rec;
}

fs::path old_copy_path(const fs::path& log) {
  const std::string name = log.filename().string();
  const bool capitals = name.size() >= 4 && name.substr(name.size() - 4) == ".LOG";
  return log.parent_path() / (name.substr(0, name.size() - 4) + (capitals ? ".OLD" : ".old"));
}

ConvertResult convert_log(const fs::path& log, const PrefixTable& prefixes, const ConvertHooks& hooks) {
  ConvertResult result;
  ReadResult old = read_file(log);
  if (old.error || old.missing) {
    result.error = old.error ? *old.error : "Impossibile aprire " + log.string();
    return result;
  }
  const int n = static_cast<int>(old.bytes.size() / kOldRecordSize);
  if (hooks.started) hooks.started(n);

  std::string converted;
  converted.reserve(static_cast<size_t>(n) * kQsoRecordSize);
  const auto* p = reinterpret_cast<const uint8_t*>(old.bytes.data());
  for (int w = 1; w <= n; ++w) {
    const QsoRecord::Bytes rec = convert_record(p + static_cast<size_t>(w - 1) * kOldRecordSize, prefixes).to_bytes();
    converted.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    if (hooks.converted) hooks.converted(w);
  }

  // The copy first: until the rename below the log itself is untouched.
  result.error = write_file_atomic(old_copy_path(log), old.bytes);
  if (result.error) return result;
  if (hooks.before_replace) hooks.before_replace();
  result.error = write_file_atomic(log, converted);
  if (!result.error) result.qsos = n;
  return result;
}

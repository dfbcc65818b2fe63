#include "rivamig/convert.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "common/fixed_text.h"

namespace fs = std::filesystem;

namespace {
constexpr uint64_t kConvertBlock = 1024;  // records per read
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
  // Held to the end: another program waits, or is told the log is in use,
  // instead of writing into a log that is being replaced.
  FileLock lock(log, kReplaceLockWaitMs);
  if (!lock.held()) {
    if (lock.busy())
      result.error = file_busy_message(log);
    else if (lock.error())
      result.error = lock.error();
    else
      result.error = "Impossibile aprire " + log.string();
    return result;
  }
  struct stat before;
  if (::fstat(lock.fd(), &before) != 0) {
    result.error = "Impossibile leggere la lunghezza di " + log.string();
    return result;
  }
  const auto length = static_cast<uint64_t>(before.st_size);
  if (length > kMaxOldLogBytes) {
    result.error = "Il file " + log.filename().string() + " (" + std::to_string(length) +
                   " byte) è troppo grande per un log della versione 2.9";
    return result;
  }
  const int n = static_cast<int>(length / kOldRecordSize);
  if (hooks.started) hooks.started(n);

  // Both files are streamed a block of records at a time, so memory stays
  // bounded whatever the file holds.
  AtomicWriter copy(old_copy_path(log));
  AtomicWriter converted(log);
  std::string out;
  for (uint64_t offset = 0; offset < length;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kConvertBlock * kOldRecordSize, length - offset));
    ReadResult block = read_at(log, offset, want);
    if (block.error || block.bytes.size() != want) {
      result.error = block.error ? *block.error : "Il file " + log.filename().string() + " si è accorciato";
      return result;
    }
    if ((result.error = copy.append(block.bytes))) return result;
    const auto* p = reinterpret_cast<const uint8_t*>(block.bytes.data());
    const int first = static_cast<int>(offset / kOldRecordSize) + 1;
    const size_t whole = block.bytes.size() / kOldRecordSize;
    out.clear();
    for (size_t i = 0; i < whole; ++i) {
      const QsoRecord::Bytes rec = convert_record(p + i * kOldRecordSize, prefixes).to_bytes();
      out.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    }
    if ((result.error = converted.append(out))) return result;
    if (hooks.converted)
      for (size_t i = 0; i < whole; ++i) hooks.converted(first + static_cast<int>(i));
    offset += want;
  }

  // The copy first: until the rename below the log itself is untouched.
  if ((result.error = copy.commit())) return result;
  if (hooks.before_replace) hooks.before_replace();
  // A program that does not lock (an old one) may have added records while
  // the log was read: then the log stays as it is, with them.
  struct stat now;
  if (::fstat(lock.fd(), &now) != 0 || static_cast<uint64_t>(now.st_size) != length) {
    result.error = "Il file " + log.filename().string() + " è cambiato durante la conversione";
    return result;
  }
  result.error = converted.commit();
  if (!result.error) result.qsos = n;
  return result;
}

// The log and .dx readers on arbitrary file bytes: classify_log,
// open_log_files, LogFile reads and scans, create_dx_file, update_dx_status,
// rebuild_dx_entry, read_dx_cells. Input: the .log bytes, optionally
// followed by "|||" and the .dx bytes.
#include <cstring>

#include "common/log_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz::split(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view log_bytes = parts.first, dx_bytes = parts.second;
  fuzz::clear_station();
  const auto& dir = fuzz::station_dir();
  fuzz::write_file("PROVA.log", log_bytes);
  if (!dx_bytes.empty()) fuzz::write_file("PROVA.dx", dx_bytes);

  const LogFormat format = classify_log(dir / "PROVA.log");
  LogOpenInfo info = open_log_files(dir, "PROVA");
  FUZZ_CHECK(info.format == format);
  FUZZ_CHECK(!info.error);
  if (format == LogFormat::TooShort || format == LogFormat::Missing) {
    FUZZ_CHECK(!std::filesystem::exists(dir / "PROVA.log"));
    return 0;
  }
  if (format == LogFormat::Old) return 0;

  LogFile log(dir, "PROVA");
  const int count = log.qso_count();
  FUZZ_CHECK(count == static_cast<int>(log_bytes.size() / kQsoRecordSize));
  FUZZ_CHECK(info.qso_count == count);
  // Records read back equal the bytes, one by one and in a scan.
  int seen = 0;
  auto scan = log.for_each([&](int n, const QsoRecord& rec) {
    FUZZ_CHECK(n == seen + 1);
    const auto b = rec.to_bytes();
    FUZZ_CHECK(std::memcmp(b.data(), log_bytes.data() + static_cast<size_t>(n - 1) * kQsoRecordSize, b.size()) == 0);
    ++seen;
    return true;
  });
  FUZZ_CHECK(scan == LogFile::Scan::Done && seen == count);
  FUZZ_CHECK(!log.read(0) && !log.read(count + 1));
  if (count > 0) FUZZ_CHECK(log.read(count).has_value());

  // The .dx file stays 15600 bytes through every update.
  DxResult built = create_dx_file(dir, "PROVA");
  FUZZ_CHECK(built.ok);
  FUZZ_CHECK(std::filesystem::file_size(dir / "PROVA.dx") == static_cast<uintmax_t>(kDxFileSize));
  log.for_each([&](int n, const QsoRecord& rec) {
    FUZZ_CHECK(update_dx_status(dir, "PROVA", rec).ok);
    if (n <= 4) FUZZ_CHECK(rebuild_dx_entry(dir, "PROVA", rec.country_no, rec.slot_no).ok);
    (void)read_dx_cells(dir, "PROVA", rec.country_no);
    return n < 64;
  });
  FUZZ_CHECK(std::filesystem::file_size(dir / "PROVA.dx") == static_cast<uintmax_t>(kDxFileSize));
  // Appending a record read back keeps the log whole.
  if (count > 0 && count < kMaxQsos) {
    FUZZ_CHECK(log.append(*log.read(1)) == count + 1);
    FUZZ_CHECK(log.qso_count() == count + 1);
  }
  return 0;
}

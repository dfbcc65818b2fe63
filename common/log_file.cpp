/*
 * Reads and writes the QSOs of a log by number and keeps the country and slot table of its .dx
 * file in step with them. A log is classified by length and first record before use. The LogFile
 * methods that read or write records clear the stored error and fault first, so a caller must look
 * at both before its next call on the same object. The table can be built from a full scan, raised
 * by one QSO, or recomputed for one cell. A scan ended by the progress callback is reported as
 * aborted, not as an error.
 */
#include "common/log_file.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "common/fixed_text.h"

namespace fs = std::filesystem;

namespace {

const uint8_t* bytes_of(const std::string& s, size_t offset = 0) {
  return reinterpret_cast<const uint8_t*>(s.data()) + offset;
}

DxResult failed(const IoFailure& f) {
  DxResult r;
  r.ok = false;
  r.error = f;
  r.fault = f;
  return r;
}

// The fault comes first because it carries the disk's cause; a failure without one, such as a
// missing QSO number, has just its message to pass on.
DxResult failed(const LogFile& log) {
  if (log.fault()) return failed(*log.fault());
  return failed(IoFailure(log.error()));
}

DxResult aborted() {
  DxResult r;
  r.ok = false;
  r.aborted = true;
  return r;
}

// Whole records in a file of `length` bytes; a file too large for any log
// (a sparse one) counts INT_MAX rather than wrapping round to a small or
// negative number.
int record_count(uint64_t length) {
  // The division drops a partial last record: 200 bytes give 3 QSOs, and the 8 bytes left over are
  // not counted.
  return static_cast<int>(std::min<uint64_t>(length / kQsoRecordSize, std::numeric_limits<int>::max()));
}

bool valid_cell(int country, int slot) {
  return country >= 1 && country <= kMaxCountries && slot >= 1 && slot <= kSlotCount;
}

}  // namespace

fs::path log_path(const fs::path& dir, std::string_view name) {
  if (!valid_log_name(name)) return {};
  return station_file(dir, std::string(name) + ".log");
}

fs::path dx_path(const fs::path& dir, std::string_view name) {
  if (!valid_log_name(name)) return {};
  return station_file(dir, std::string(name) + ".dx");
}

// Bytes 60..63 hold country and slot in a 64-byte record, but the start of the second record in a
// log of 60-byte ones. Two printable characters there read as at least 0x2020 = 8224, far above
// 400. Just the upper limits are tested, so country 0 still passes as current. A read that yields
// fewer than 4 bytes answers Old, which keeps open_log_files from deleting the log.
LogFormat classify_log(const fs::path& path) {
  auto length = file_length(path);
  if (!length) return LogFormat::Missing;
  if (*length < 60) return LogFormat::TooShort;
  if (*length < kQsoRecordSize) return LogFormat::Old;
  ReadResult first = read_at(path, 60, 4);
  if (first.bytes.size() < 4) return LogFormat::Old;
  const int country = fixed::get_i16(bytes_of(first.bytes));
  const int slot = fixed::get_i16(bytes_of(first.bytes, 2));
  return (country <= kMaxCountries && slot <= kSlotCount) ? LogFormat::Current : LogFormat::Old;
}

LogOpenInfo open_log_files(const fs::path& dir, std::string_view name) {
  LogOpenInfo info;
  // A refused name is no log: nothing is looked at or deleted.
  if (!valid_log_name(name)) return info;
  const fs::path log = log_path(dir, name);
  info.format = classify_log(log);
  switch (info.format) {
    case LogFormat::Missing:
    case LogFormat::TooShort:
      // The .dx file goes even when the log is already missing; left behind, its cells would be
      // taken for those of a new log of the same name. It is kept if removing the log failed.
      info.error = remove_file(log);
      if (!info.error) info.error = remove_file(dx_path(dir, name));
      break;
    case LogFormat::Old:
      break;
    case LogFormat::Current: {
      info.qso_count = record_count(file_length(log).value_or(0));
      info.dx_needs_build = file_length(dx_path(dir, name)).value_or(0) == 0;
      break;
    }
  }
  return info;
}

LogFile::LogFile(fs::path dir, std::string name) : dir_(std::move(dir)), name_(std::move(name)) {}

int LogFile::qso_count() const {
  return record_count(file_length(path()).value_or(0));
}

std::optional<QsoRecord> LogFile::read(int n) const {
  auto recs = read_range(n, 1);
  if (recs.empty()) return std::nullopt;
  return recs.front();
}

std::vector<QsoRecord> LogFile::read_range(int first, int count) const {
  std::vector<QsoRecord> out;
  error_.clear();
  fault_.reset();
  if (first < 1 || count < 1) {
    error_ = "QSO n. " + std::to_string(first) + " inesistente";
    return out;
  }
  // QSO 3 starts at byte 2 * 64 = 128. The casts come before the multiplication so that it is done
  // in the wider type and not in int.
  ReadResult r = read_at(path(), static_cast<uint64_t>(first - 1) * kQsoRecordSize,
                         static_cast<size_t>(count) * kQsoRecordSize);
  if (r.error) {
    fail(*r.error);
    return out;
  }
  // A short read at the end of the file is no error: 10 records asked from QSO 95 of a 100-QSO log
  // give 384 bytes, so 6 records. Not even one whole record means that `first` is past the end.
  const size_t whole = r.bytes.size() / kQsoRecordSize;
  if (whole == 0) {
    error_ = "QSO n. " + std::to_string(first) + " inesistente";
    return out;
  }
  out.reserve(whole);
  for (size_t i = 0; i < whole; ++i) out.push_back(QsoRecord::from_bytes(bytes_of(r.bytes, i * kQsoRecordSize)));
  return out;
}

bool LogFile::write(int n, const QsoRecord& rec) {
  error_.clear();
  fault_.reset();
  const int count = qso_count();
  // Written as n - 1 > count because count + 1 would overflow when record_count returns INT_MAX.
  if (n < 1 || n - 1 > count) {
    error_ = "QSO n. " + std::to_string(n) + " fuori dal log (" + std::to_string(count) + " QSO)";
    return false;
  }
  if (n - 1 == count) return append(rec) != 0;
  // Replaces the record without comparing what is there now; rewrite is the call for a record that
  // another program may have moved.
  if (IoError e = write_record(path(), n, kQsoRecordSize, record_bytes(rec))) {
    fail(*e);
    return false;
  }
  return true;
}

int LogFile::append(const QsoRecord& rec) {
  error_.clear();
  fault_.reset();
  int landed = 0;
  if (IoError e = append_record(path(), kQsoRecordSize, record_bytes(rec), &landed)) {
    fail(*e);
    return 0;
  }
  return landed;
}

// No error with landed still 0 means that the old bytes were not found: kGone, with error() left
// empty. If QSO 12 became 11 through a deletion elsewhere, the result is kMoved and *where is 11.
// On kFailed *where is not touched.
LogFile::Rewrite LogFile::rewrite(int n, const QsoRecord& as_read, const QsoRecord& rec, int* where) {
  error_.clear();
  fault_.reset();
  int landed = 0;
  if (n < 1) {
    error_ = "QSO n. " + std::to_string(n) + " inesistente";
    return Rewrite::kFailed;
  }
  if (IoError e = rewrite_record(path(), n, kQsoRecordSize, record_bytes(as_read), record_bytes(rec), &landed)) {
    fail(*e);
    return Rewrite::kFailed;
  }
  if (where) *where = landed;
  if (landed == 0) return Rewrite::kGone;
  return landed == n ? Rewrite::kWritten : Rewrite::kMoved;
}

LogFile::Scan LogFile::for_each(const std::function<bool(int, const QsoRecord&)>& fn) const {
  // Counted once, so QSOs appended during the scan are not visited. A missing log counts 0 and
  // ends as Done without a call of fn.
  const int count = qso_count();
  const fs::path file = path();  // looked up once: the name search costs a stat
  // long long: a count near INT_MAX (a huge sparse file) must not wrap round.
  for (long long first = 1; first <= count; first += kScanBlock) {
    // The last block is cut to what remains: 2500 QSOs are read as 1024, 1024 and 452.
    const int want = static_cast<int>(std::min<long long>(kScanBlock, count - first + 1));
    // As read_range, but each record is decoded just before fn sees it, so
    // a block costs one read and no copy of its records.
    error_.clear();
  fault_.reset();
    ReadResult r = read_at(file, static_cast<uint64_t>(first - 1) * kQsoRecordSize,
                           static_cast<size_t>(want) * kQsoRecordSize);
    if (r.error) {
      fail(*r.error);
      return Scan::Failed;
    }
    const int whole = static_cast<int>(r.bytes.size() / kQsoRecordSize);
    if (whole == 0) {
      error_ = "QSO n. " + std::to_string(first) + " inesistente";
      return Scan::Failed;
    }
    for (int i = 0; i < whole; ++i)
      if (!fn(static_cast<int>(first) + i, QsoRecord::from_bytes(bytes_of(r.bytes, static_cast<size_t>(i) * kQsoRecordSize))))
        return Scan::Stopped;
    if (whole < want) break;  // the file shrank under us
  }
  return Scan::Done;
}

DxResult create_dx_file(const fs::path& dir, std::string_view name, const ProgressFn& progress) {
  // Every cell starts as NUL and is raised in memory. The file is written after a complete scan,
  // so a stopped or failed one leaves the existing .dx file as it was.
  std::string cells(kDxFileSize, '\0');
  LogFile log(dir, std::string(name));
  bool stopped = false;
  auto scan = log.for_each([&](int n, const QsoRecord& rec) {
    if (progress && !progress(n)) {
      stopped = true;
      return false;
    }
    // This test must stay ahead of the cell lookup: it is all that stands between the record's own
    // numbers and the index into cells.
    if (qso_counts(rec)) {
      char& cell = cells[dx_cell_offset(rec.country_no, rec.slot_no)];
      cell = merge_status(cell, qso_status(rec));
    }
    return true;
  });
  if (stopped) return aborted();
  if (scan == LogFile::Scan::Failed) return failed(log);
  if (IoError e = write_file_atomic(dx_path(dir, name), cells)) return failed(*e);
  return {};
}

// Works from the stored cell and the one new QSO, without reading the log. It therefore cannot
// take back the effect of a QSO that was deleted or changed; rebuild_dx_entry does that.
DxResult update_dx_status(const fs::path& dir, std::string_view name, const QsoRecord& rec) {
  if (!qso_counts(rec)) return {};
  const fs::path path = dx_path(dir, name);
  const long offset = dx_cell_offset(rec.country_no, rec.slot_no);
  ReadResult r = read_at(path, offset, 1);
  if (r.missing) return {};
  if (r.error) return failed(*r.error);
  const char cell = r.bytes.empty() ? '\0' : r.bytes[0];
  const char merged = merge_status(cell, qso_status(rec));
  if (merged == cell) return {};
  // Without create = false, a .dx file removed since the read would come back with little more
  // than this cell. Being neither missing nor empty, it would then pass in open_log_files as
  // already built.
  if (IoError e = write_at(path, offset, std::string_view(&merged, 1), {.create = false}))
    return failed(*e);
  return {};
}

DxResult rebuild_dx_entry(const fs::path& dir, std::string_view name, int country, int slot,
                          const ProgressFn& progress) {
  if (!valid_cell(country, slot)) return {};
  // Starts from NUL and not from the stored cell, so the result can be lower than before once the
  // QSO that raised it is gone.
  char cell = '\0';
  LogFile log(dir, std::string(name));
  bool stopped = false;
  auto scan = log.for_each([&](int n, const QsoRecord& rec) {
    if (progress && !progress(n)) {
      stopped = true;
      return false;
    }
    if (rec.country_no == country && rec.slot_no == slot && qso_counts(rec))
      cell = merge_status(cell, qso_status(rec));
    return true;
  });
  if (stopped) return aborted();
  if (scan == LogFile::Scan::Failed) return failed(log);
  const fs::path path = dx_path(dir, name);
  if (!file_length(path)) return {};  // built from the log when next opened
  if (IoError e = write_at(path, dx_cell_offset(country, slot), std::string_view(&cell, 1), {.create = false}))
    return failed(*e);
  return {};
}

std::array<char, kSlotCount> read_dx_cells(const fs::path& dir, std::string_view name, int country) {
  std::array<char, kSlotCount> cells{};
  if (country < 1 || country > kMaxCountries) return cells;
  // The country's cells lie side by side, so one read fetches them and slot s ends up in cells[s -
  // 1]. A read error is not reported; the cells it did not deliver stay NUL.
  ReadResult r = read_at(dx_path(dir, name), dx_cell_offset(country, 1), kSlotCount);
  for (size_t i = 0; i < r.bytes.size() && i < cells.size(); ++i) cells[i] = r.bytes[i];
  return cells;
}

std::string record_bytes(const QsoRecord& rec) {
  auto b = rec.to_bytes();
  // Built with an explicit length, since the record may contain NUL bytes that would otherwise end
  // the string early.
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

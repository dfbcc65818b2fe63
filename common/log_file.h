// A log of the station directory: the LogFile (name + ".log", one 64-byte
// QsoRecord per QSO, addressed by QSO number from 1) and its DxStatusFile
// (name + ".dx", 15600 one-byte cells, country x slot). Both names are
// resolved with station_file, so NAME.LOG and NAME.DX are found too.
// Files are opened for each operation; every write is one whole record.
// The windows and messages around these operations belong to the screens.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/qso_record.h"
#include "common/station_files.h"

// The files of log `name`; an empty path (which names no file, so every
// operation on it fails or finds nothing) when the name fails
// valid_log_name, so a log name can never reach outside dir.
std::filesystem::path log_path(const std::filesystem::path& dir, std::string_view name);
std::filesystem::path dx_path(const std::filesystem::path& dir, std::string_view name);

enum class LogFormat {
  Missing,   // no such file
  TooShort,  // shorter than 60 bytes: no QSO in either format
  Old,       // the 60-byte records of version 2.9
  Current,   // 64-byte QsoRecords
};

// The format test of open_log: exactly 60 bytes, or a first record whose
// country is above 400 or whose slot is above 39, is old. 61..63 bytes
// cannot hold a current record and are taken as old too, so nothing is
// overwritten or deleted. A current log whose length is not a multiple of
// 64 is still current; its partial last record is not counted.
LogFormat classify_log(const std::filesystem::path& path);

// The non-screen part of open_log: classifies the log; a missing or too
// short log is deleted together with its .dx file (the caller shows
// "non esiste"); for a current log tells whether the .dx file must be built
// (missing or empty).
struct LogOpenInfo {
  LogFormat format = LogFormat::Missing;
  int qso_count = 0;
  bool dx_needs_build = false;
  IoError error;  // deletion failed
};
LogOpenInfo open_log_files(const std::filesystem::path& dir, std::string_view name);

// Access to the QSOs of one log by number.
// The 64 bytes of a record as a string, the form the file layer compares.
std::string record_bytes(const QsoRecord& rec);

class LogFile {
 public:
  static constexpr int kScanBlock = 1024;  // records per read of for_each

  LogFile(std::filesystem::path dir, std::string name);

  std::filesystem::path path() const { return log_path(dir_, name_); }
  const std::string& name() const { return name_; }

  // File length / 64; 0 when the file is missing.
  int qso_count() const;
  // Record n; nullopt when n is outside 1..qso_count or the read failed
  // (error() tells which).
  std::optional<QsoRecord> read(int n) const;
  // Writes record n, 1..qso_count+1 (qso_count+1 appends), and flushes it to
  // disk before returning, so an accepted QSO survives a killed process.
  bool write(int n, const QsoRecord& rec);
  // Appends rec at the real end of the file at the moment of writing (another
  // program may have appended since this one counted) and flushes it; the
  // QSO number where it landed, 0 on failure (error() tells why).
  int append(const QsoRecord& rec);
  enum class Rewrite { kWritten, kMoved, kGone, kFailed };
  // Writes rec as record n in place of as_read, the record the caller read
  // there: under the log's lock, record n must still hold as_read's bytes;
  // if another program sorted or deleted meanwhile, the QSO is looked for by
  // its bytes and rewritten where it now is (*where gets its number). kGone:
  // no record holds them any more, nothing is written.
  Rewrite rewrite(int n, const QsoRecord& as_read, const QsoRecord& rec, int* where = nullptr);
  // Up to count records from first, read in one go (fewer at the end).
  std::vector<QsoRecord> read_range(int first, int count) const;

  enum class Scan { Done, Stopped, Failed };
  // Calls fn(n, rec) for every QSO from 1 in order, reading kScanBlock
  // records at a time; fn returns false to stop.
  Scan for_each(const std::function<bool(int, const QsoRecord&)>& fn) const;

  // Message of the last failed operation.
  const std::string& error() const { return error_; }
  // The last failure with its cause, when it came from the disk.
  const IoError& fault() const { return fault_; }

 private:
  void fail(const IoFailure& f) const {
    error_ = f;
    fault_ = f;
  }
  std::filesystem::path dir_;
  std::string name_;
  mutable std::string error_;
  mutable IoError fault_;
};

// Progress of a pass over the log: called with each QSO number; returning
// false stops the pass (ESC).
using ProgressFn = std::function<bool(int qso_number)>;

struct DxResult {
  bool ok = true;
  bool aborted = false;  // the progress callback stopped the pass
  std::string error;
  IoError fault;  // the failure, when it came from the disk
};

// Builds the .dx file from the whole log in one pass and writes it at once
// (atomically); an aborted pass writes nothing.
DxResult create_dx_file(const std::filesystem::path& dir, std::string_view name,
                        const ProgressFn& progress = {});
// Merges rec into its cell (when the QSO counts): reads the cell and writes
// it back when raised. A missing .dx file is left to be built from the log.
DxResult update_dx_status(const std::filesystem::path& dir, std::string_view name, const QsoRecord& rec);
// Recomputes the cell of (country, slot) from every QSO of the log; country
// or slot below 1 (or beyond the table) returns at once.
DxResult rebuild_dx_entry(const std::filesystem::path& dir, std::string_view name, int country, int slot,
                          const ProgressFn& progress = {});
// The 39 cells of a country; NUL where the file is missing or short, or the
// country is outside 1..400.
std::array<char, kSlotCount> read_dx_cells(const std::filesystem::path& dir, std::string_view name,
                                           int country);

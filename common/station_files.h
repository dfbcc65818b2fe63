// Files of the station directory: name resolution with the letter-case
// fallback of files copied from DOS disks, whole-file and fixed-record I/O
// opened for each operation, and atomic replacement of a file.
//
// Every call goes through a FileSystem seam, so tests can inject short
// writes and a full disk. Failures come back as values, never silently:
// IoError is nullopt on success, else a message naming the file, with the
// cause of a storage fault and the station file it concerns.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Why the disk refused a read or a write. The four faults are ordinary on a
// station computer (a full disk, a quota, a write-protected stick, a share
// that went away): the screens say so and let the operator act, instead of
// ending the program.
enum class StorageCause {
  kOther,         // anything else: a program error, a missing file
  kNoRoom,        // ENOSPC, EDQUOT
  kReadOnly,      // EROFS
  kNoPermission,  // EACCES, EPERM
  kDeviceError,   // EIO
};
StorageCause storage_cause(int err);
// The cause in Italian, as every screen and command line shows it
// ("disco pieno"); the system's text for kOther.
std::string storage_cause_text(StorageCause cause, int err = 0);
// What the operator can do about it, one line for the screens' windows.
std::string_view storage_cause_advice(StorageCause cause);

// A failed file operation: the message (the string itself, "what FILE:
// cause"), its cause and the station file it concerns (the target of a
// replacement, never its temporary file).
struct IoFailure : std::string {
  IoFailure() = default;
  IoFailure(std::string message) : std::string(std::move(message)) {}
  IoFailure(const char* message) : std::string(message) {}
  IoFailure(std::string message, StorageCause c, std::string f)
      : std::string(std::move(message)), cause(c), file(std::move(f)) {}
  StorageCause cause = StorageCause::kOther;
  std::string file;  // file name without its directory, as on disk
  // One of the four storage faults: the same write may succeed later.
  bool storage_fault() const { return cause != StorageCause::kOther; }
};
using IoError = std::optional<IoFailure>;

// The failure of `what` on path for errno err: "what PATH: cause", with its
// cause and the file's name.
IoFailure io_failure(const char* what, const std::filesystem::path& path, int err);
// The failure e of a write to a working file (NAME.tmp, prefissi.$$$), told
// about the station file it was to replace: messages name that file.
IoFailure for_target(IoFailure e, const std::filesystem::path& working, const std::filesystem::path& target);

// dir/name when that file exists; otherwise an existing file of dir whose
// name differs only in letter case (PROVA.LOG for PROVA.log), the first in
// name order; otherwise dir/name (the name a new file gets).
std::filesystem::path station_file(const std::filesystem::path& dir, std::string_view name);

// name in small letters (ASCII only), the form in which station_file
// compares names: two names with one folded_name name one station file.
std::string folded_name(std::string_view name);

// The rule for log names typed by the user: no DOS device name (CON, LPT1
// ...) and only capitals, digits and the signs DOS allows ("." and "/"
// never, so a name cannot leave the station directory). Empty passes: the
// callers refuse it first.
bool valid_file_name(std::string_view name);

// The rule every log name passes before a file is named after it, whether
// typed, read from rivanto.ini or given on the command line: 1 to 8
// characters accepted by valid_file_name, small letters taken as capitals
// (old configurations hold names in small letters; station_file finds the
// file in either case). So no separator, no "..", no control byte.
bool valid_log_name(std::string_view name);

// The log name held in a stored field (rivanto.ini, a command-line word):
// the text up to its first NUL or blank, when it passes valid_log_name;
// empty otherwise, which every caller treats as no log chosen.
std::string stored_log_name(std::string_view stored);

// The .log files of dir (extension in any letter case, regular files only),
// in name order.
std::vector<std::filesystem::path> find_log_files(const std::filesystem::path& dir);

// Length of a file, nullopt when it does not exist (or is not a file).
std::optional<uint64_t> file_length(const std::filesystem::path& path);

struct ReadResult {
  std::string bytes;
  bool missing = false;  // the file does not exist (not an error by itself)
  IoError error;         // set when the file exists but could not be read
};

// The whole file.
ReadResult read_file(const std::filesystem::path& path);
// Up to size bytes from offset; fewer at the end of the file.
ReadResult read_at(const std::filesystem::path& path, uint64_t offset, size_t size);

struct WriteOptions {
  bool create = true;  // create the file when missing
  bool sync = true;    // fsync before closing
  bool lock = true;    // under the FileLock (waiting kRecordLockWaitMs)
};
// Writes all of bytes at offset. When the write fails part-way and it was
// extending the file, the file is cut back to its old length, so a full disk
// never leaves half a record at the end.
IoError write_at(const std::filesystem::path& path, uint64_t offset, std::string_view bytes,
                 WriteOptions options = {});

// Record n (from 1) of size k: reads/writes bytes (n-1)*k .. n*k-1.
ReadResult read_record(const std::filesystem::path& path, int n, int k);
IoError write_record(const std::filesystem::path& path, int n, int k, std::string_view bytes,
                     WriteOptions options = {});

// Replaces path with bytes: a temporary file in the same directory is
// written, flushed and renamed over it, so a crash leaves the old or the new
// file, never neither. On failure the old file is untouched.
IoError write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// A file replaced as a stream of bytes in bounded memory: the bytes go to
// a temporary file beside the target (the name of write_file_atomic), and
// commit() flushes it and renames it over the target. Destroyed without a
// successful commit, the temporary file is removed and the target is as it
// was.
class AtomicWriter {
 public:
  explicit AtomicWriter(std::filesystem::path target);
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  // Set when the temporary file could not be created or written.
  const IoError& error() const { return error_; }
  IoError append(std::string_view bytes);
  IoError commit();

 private:
  std::filesystem::path target_, temp_;
  int fd_ = -1;
  uint64_t written_ = 0;
  IoError error_;
};

// The temporary files of write_file_atomic and AtomicWriter are named
// TARGET.riv<pid>_<n>.tmp. Removes those of dir whose process is gone (a
// kill during a replacement leaves one behind); files of a running process
// and every other name are left alone. Returns the names removed.
std::vector<std::string> remove_stale_temporaries(const std::filesystem::path& dir);

// An exclusive advisory lock (flock) on a file, held for the life of the
// object. Every writer of a log takes it: an append or a record rewrite for
// the moment of its write, a whole-file replacement (sort, deletion, copy,
// conversion) from its first read to its rename, so no write lands in a
// file that is being replaced. The lock is taken on the file the path names
// at that moment: a file renamed over while waiting is opened again.
class FileLock {
 public:
  // Tries for up to wait_ms (0: once). A missing file is created when
  // create is set, else the lock fails with missing().
  FileLock(const std::filesystem::path& path, int wait_ms, bool create = false);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Another program holds the lock (still after wait_ms).
  bool busy() const { return busy_; }
  bool missing() const { return missing_; }
  // The open descriptor of the locked file (read and write).
  int fd() const { return fd_; }
  const IoError& error() const { return error_; }

 private:
  int fd_ = -1;
  bool busy_ = false, missing_ = false;
  IoError error_;
};

// How long a write waits for another program's lock: appends and record
// rewrites wait for a replacement to finish; a replacement waits only for
// another's single write.
inline constexpr int kRecordLockWaitMs = 30000;
inline constexpr int kReplaceLockWaitMs = 2000;

// A station file's name as messages show it: the name without its
// directory, in capitals (PROVA.LOG, PAESI.DAT).
std::string shown_name(const std::filesystem::path& path);

// The message of a lock held by another program, and its test, for the
// screens that show it in a window of their own instead of failing.
std::string file_busy_message(const std::filesystem::path& path);
bool is_file_busy(const IoError& error);

// Locks path for a whole-file replacement (waiting kReplaceLockWaitMs). A
// missing file needs no lock (held() false, no error); a lock held by
// another program gives file_busy_message.
IoError lock_for_replace(const std::filesystem::path& path, std::optional<FileLock>& lock);

// Appends one record of size k at the real end of the file at the moment
// of writing (under the FileLock; a partial last record is overwritten), so
// two programs appending to one log never write the same record. The file
// is created when missing and flushed before returning; *landed gets the
// record number (from 1) where it went.
IoError append_record(const std::filesystem::path& path, int k, std::string_view bytes, int* landed);

// Rewrites record n of size k with bytes, but only while it still holds
// expected (the bytes the caller read): under the FileLock, record n is
// compared first; when another program sorted or deleted meanwhile, the
// record is looked for by its bytes (the first equal one) and rewritten
// where it now is. *landed gets the record number written, or 0 when no
// record holds expected any more or the file is gone (nothing is written
// then).
IoError rewrite_record(const std::filesystem::path& path, int n, int k, std::string_view expected,
                       std::string_view bytes, int* landed);

class FileLock;
// The same under a FileLock the caller already holds on path (a job that
// rewrites many records under one lock); sync false leaves the flush to the
// caller, once for all of them.
IoError rewrite_record_locked(const FileLock& lock, const std::filesystem::path& path, int n, int k,
                              std::string_view expected, std::string_view bytes, int* landed, bool sync);

// Many such rewrites under one held lock, for a job that rewrites thousands
// of records (the confirmations of an online logbook): the same check for
// each item in order, with one read of the file and one write per run of
// neighbouring records. landed: the record written (from 1), 0 when no
// record holds expected, -1 when the failure returned stopped it first (the
// items written before that failure stand).
struct RecordRewrite {
  int n = 0;             // where the caller read it, from 1
  std::string expected;  // the bytes it read
  std::string bytes;     // the bytes that replace them
  int landed = -1;
};
IoError rewrite_records_locked(const FileLock& lock, const std::filesystem::path& path, int k,
                               std::vector<RecordRewrite>& items, bool sync);

// The station directory can be listed and its files opened. A directory
// the user cannot read is no new, empty station: the programs say so
// instead of starting one there.
IoError check_station_readable(const std::filesystem::path& dir);

// Removes a file; a missing file is no error.
IoError remove_file(const std::filesystem::path& path);

// The system calls under the functions above. The default forwards to POSIX;
// tests derive from it and override what they want to fail.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t pread(int fd, void* buf, size_t n, off_t offset);
  virtual ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset);
  virtual int fsync(int fd);
  virtual int ftruncate(int fd, off_t length);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
};

// The FileSystem in use (the POSIX one unless a test installed another).
FileSystem& file_system();

// Installs fs for the lifetime of the guard.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem* fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

/*
 * Does the station directory's disk work: plain reads, record writes under a lock, replacement of
 * whole files and scans for names. The record writers open a FileLock, check or measure the file
 * while it is held, then write through the lock's own descriptor at explicit offsets. A
 * replacement instead goes through AtomicWriter, in the order create, append, commit; it takes no
 * lock itself, so a caller replacing a shared log holds lock_for_replace around it. Failures
 * travel up as IoError values, most of them built by describe() from errno. The state shared by
 * the whole process is the g_file_system pointer and the counter for temporary names.
 */
#include "common/station_files.h"

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Built at the first call, so it is ready even for code that runs before main.
FileSystem& posix_file_system() {
  static FileSystem fs;
  return fs;
}

// Null stands for the POSIX one. A plain pointer without synchronisation: swap it only while no
// other thread is doing file work.
FileSystem* g_file_system = nullptr;

// "what PATH: cause", with the cause and the file name kept for the screens.
IoFailure describe(const char* what, const fs::path& path, int err) {
  const StorageCause cause = storage_cause(err);
  return IoFailure(std::string(what) + " " + path.string() + ": " + storage_cause_text(cause, err), cause,
                   path.filename().string());
}

// Closes the descriptor on every path out of a function.
class Fd {
 public:
  // Takes ownership of fd. A negative one, from a failed open, is accepted and is not closed
  // later.
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) file_system().close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result (close can report a delayed write error).
  int close() {
    int r = file_system().close(fd_);
    // Forgotten whatever close returned: on Linux the number is free again even after an error,
    // and a second close could hit a file another thread has just opened.
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// Repeats pwrite until everything is taken, since one call may accept less than asked: if 100 of
// 384 bytes go out, the next call writes 284 at offset + 100. On a failure the bytes already
// written stay; cutting them back is the job of write_open_file.
IoError write_all(int fd, uint64_t offset, std::string_view bytes, const fs::path& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = file_system().pwrite(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno, so it is told as a full disk; going round again instead could
    // loop forever.
    if (n <= 0) return describe("Errore in scrittura di", path, n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  return std::nullopt;
}

// Reads up to size bytes; stops early only at the end of the file.
IoError read_all(int fd, uint64_t offset, size_t size, std::string& out, const fs::path& path) {
  // Grown to the full size first, so pread can fill it in place, and trimmed to the bytes really
  // read at the end. After an error it is not trimmed: callers must look at the error before the
  // bytes.
  out.resize(size);
  size_t done = 0;
  while (done < size) {
    ssize_t n = file_system().pread(fd, out.data() + done, size - done,
                                    static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return describe("Errore in lettura di", path, errno);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return std::nullopt;
}

}  // namespace

// The leading :: matters in these forwarders: without it each name would find the member itself
// and call it without end.
int FileSystem::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileSystem::pread(int fd, void* buf, size_t n, off_t offset) { return ::pread(fd, buf, n, offset); }
ssize_t FileSystem::pwrite(int fd, const void* buf, size_t n, off_t offset) {
  return ::pwrite(fd, buf, n, offset);
}
int FileSystem::fsync(int fd) { return ::fsync(fd); }
int FileSystem::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileSystem::close(int fd) { return ::close(fd); }
int FileSystem::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystem::unlink(const char* path) { return ::unlink(path); }

IoFailure io_failure(const char* what, const fs::path& path, int err) { return describe(what, path, err); }

IoFailure for_target(IoFailure e, const fs::path& working, const fs::path& target) {
  const std::string from = working.string(), to = target.string();
  std::string message = e;
  // The search resumes after the inserted text, because target may contain working: turning "X"
  // into "X1" from the start each time would never end. An empty working path is refused, as it
  // would match everywhere.
  for (size_t at = message.find(from); !from.empty() && at != std::string::npos; at = message.find(from, at + to.size()))
    message.replace(at, from.size(), to);
  return IoFailure(std::move(message), e.cause, target.filename().string());
}

StorageCause storage_cause(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return StorageCause::kNoRoom;
    case EROFS: return StorageCause::kReadOnly;
    case EACCES:
    case EPERM: return StorageCause::kNoPermission;
    case EIO: return StorageCause::kDeviceError;
    default: return StorageCause::kOther;
  }
}

std::string storage_cause_text(StorageCause cause, int err) {
  switch (cause) {
    case StorageCause::kNoRoom: return "disco pieno";
    case StorageCause::kReadOnly: return "disco protetto in scrittura";
    case StorageCause::kNoPermission: return "accesso negato";
    case StorageCause::kDeviceError: return "errore del disco";
    case StorageCause::kOther: break;
  }
  // The other causes a station meets, in the programs' Italian; any rarer
  // one by its number, so no system text in another language reaches a screen.
  switch (err) {
    // err defaults to 0 in the declaration, so a caller that passes only kOther gets this text.
    case 0: return "errore sconosciuto";
    case ENOENT: return "file o direttorio inesistente";
    case ENOTDIR: return "direttorio inesistente";
    case EISDIR: return "nome di un direttorio";
    case EEXIST: return "file esistente";
    case EBUSY:
    case ETXTBSY: return "file in uso";
    case EMFILE:
    case ENFILE: return "troppi file aperti";
    case EFBIG: return "file troppo grande";
    case ENAMETOOLONG: return "nome troppo lungo";
    case ELOOP: return "troppi collegamenti simbolici";
    case ENODEV:
    case ENXIO: return "dispositivo assente";
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT: return "disco di rete non raggiungibile";
    case EAGAIN:
    case EINTR: return "operazione interrotta";
    case ENOMEM: return "memoria esaurita";
    case EINVAL: return "operazione non ammessa";
    default: return "errore di sistema n. " + std::to_string(err);
  }
}

std::string_view storage_cause_advice(StorageCause cause) {
  switch (cause) {
    case StorageCause::kNoRoom: return "Libera spazio sul disco.";
    case StorageCause::kReadOnly: return "Togli la protezione dalla scrittura del disco.";
    case StorageCause::kNoPermission: return "Chiedi il permesso di scrittura sul direttorio.";
    case StorageCause::kDeviceError: return "Controlla il disco o il suo collegamento.";
    case StorageCause::kOther: break;
  }
  return "";
}

FileSystem& file_system() { return g_file_system ? *g_file_system : posix_file_system(); }

// Guards nest: each one puts back what it found, so they must be destroyed in the reverse order of
// their creation. A null fs selects the POSIX one.
ScopedFileSystem::ScopedFileSystem(FileSystem* fs) : previous_(g_file_system) { g_file_system = fs; }
ScopedFileSystem::~ScopedFileSystem() { g_file_system = previous_; }

std::string folded_name(std::string_view name) {
  std::string r(name);
  // Only A to Z change, independently of the locale, so the bytes of accented UTF-8 letters pass
  // through untouched.
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

fs::path station_file(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / fs::path(std::string(name));
  std::error_code ec;
  // An exact match wins without a scan, even when other spellings exist beside it.
  if (fs::exists(exact, ec)) return exact;
  const std::string wanted = folded_name(name);
  fs::path best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (folded_name(candidate) != wanted) continue;
    // Directory order is arbitrary, so the smallest name in byte order is kept and each call picks
    // the same file. Asked for prova.log with PROVA.LOG and Prova.log present, it gives PROVA.LOG,
    // since "R" sorts before "r".
    if (best.empty() || candidate < best.filename().string()) best = it->path();
  }
  return best.empty() ? exact : best;
}

std::optional<uint64_t> file_length(const fs::path& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file has that file's length; a directory
  // or a device has none.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

ReadResult read_at(const fs::path& path, uint64_t offset, size_t size) {
  ReadResult r;
  Fd fd(file_system().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (fd.get() < 0) {
    // Only ENOENT counts as missing; every other failure to open is an error with its cause.
    if (errno == ENOENT) r.missing = true;
    else r.error = describe("Impossibile aprire", path, errno);
    return r;
  }
  r.error = read_all(fd.get(), offset, size, r.bytes, path);
  return r;
}

ReadResult read_file(const fs::path& path) {
  auto length = file_length(path);
  if (!length) {
    ReadResult r;
    r.missing = true;
    return r;
  }
  // Read one byte past the expected end so a file that grew is read whole.
  ReadResult r = read_at(path, 0, static_cast<size_t>(*length) + 1);
  // The file is known to be whole only when fewer bytes came back than were asked for. A length of
  // 100 asks for 101; if all 101 arrive the file has grown, so the next round takes 202 as the
  // length and asks for 203.
  while (!r.error && !r.missing && r.bytes.size() > *length) {
    length = r.bytes.size() * 2;
    r = read_at(path, 0, static_cast<size_t>(*length) + 1);
  }
  return r;
}

namespace {

// Writes bytes at offset of the open file; a failed write that was extending
// the file is cut back to the old length.
IoError write_open_file(int fd, const fs::path& path, uint64_t offset, std::string_view bytes, bool sync) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return describe("Impossibile leggere la lunghezza di", path, errno);
  // Measured before the write, because afterwards nothing tells the old end from the new one.
  const auto old_length = static_cast<uint64_t>(st.st_size);
  IoError err = write_all(fd, offset, bytes, path);
  if (!err && sync && file_system().fsync(fd) != 0)
    err = describe("Errore nel salvataggio su disco di", path, errno);
  // With 1000 bytes in the file, a 128-byte write at 1000 that stops after 50 is cut back to 1000.
  // A write wholly inside the old length has no tail to remove, and the part it did write stays.
  if (err && offset + bytes.size() > old_length) {
    // Cut back what the failed write added at the end of the file.
    file_system().ftruncate(fd, static_cast<off_t>(old_length));
    // The results of the cut and of this flush are not looked at: err already holds the first
    // failure, the one to report.
    if (sync) file_system().fsync(fd);
  }
  return err;
}

// Ends the busy message and is also how is_file_busy recognises it, so nothing may be added after
// it in file_busy_message.
constexpr std::string_view kBusy = " è in uso da un altro programma";

IoError lock_failure(const FileLock& lock, const fs::path& path) {
  if (lock.busy()) return file_busy_message(path);
  if (lock.missing()) return describe("Impossibile aprire", path, ENOENT);
  // The EIO fallback ensures that a lock not held never comes back as nullopt, which the callers
  // would take for success.
  return lock.error() ? lock.error() : describe("Impossibile aprire", path, EIO);
}

}  // namespace

std::string shown_name(const fs::path& path) {
  std::string name = path.filename().string();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

std::string file_busy_message(const fs::path& path) { return "Il file " + shown_name(path) + std::string(kBusy); }

bool is_file_busy(const IoError& error) { return error && error->ends_with(kBusy); }

IoError lock_for_replace(const fs::path& path, std::optional<FileLock>& lock) {
  // The lock lives in the caller's optional so that it lasts past this function, up to the rename.
  // A lock already in there is released first by emplace.
  lock.emplace(path, kReplaceLockWaitMs);
  if (lock->held() || lock->missing()) return std::nullopt;
  return lock_failure(*lock, path);
}

IoError write_at(const fs::path& path, uint64_t offset, std::string_view bytes, WriteOptions options) {
  if (options.lock) {
    FileLock lock(path, kRecordLockWaitMs, options.create);
    if (!lock.held()) return lock_failure(lock, path);
    // Written through the locked descriptor: the lock belongs to that open file, and opening the
    // path again could reach a different one.
    return write_open_file(lock.fd(), path, offset, bytes, options.sync);
  }
  int flags = O_WRONLY | O_CLOEXEC | (options.create ? O_CREAT : 0);
  Fd fd(file_system().open(path.c_str(), flags, 0666));
  if (fd.get() < 0) return describe("Impossibile aprire", path, errno);
  IoError err = write_open_file(fd.get(), path, offset, bytes, options.sync);
  // Closed by hand rather than by the destructor, so that a write error reported only at close is
  // told. An earlier error keeps precedence.
  if (fd.close() != 0 && !err) err = describe("Errore in chiusura di", path, errno);
  return err;
}

IoError append_record(const fs::path& path, int k, std::string_view bytes, int* landed) {
  FileLock lock(path, kRecordLockWaitMs, true);
  if (!lock.held()) return lock_failure(lock, path);
  struct stat st;
  if (::fstat(lock.fd(), &st) != 0) return describe("Impossibile leggere la lunghezza di", path, errno);
  // The division drops a partial last record: 350 bytes with k = 100 give 3 whole records, so the
  // new one starts at byte 300 and is number 4. The length is read under the lock, so no other
  // writer that takes the lock can claim the same place.
  const uint64_t whole = static_cast<uint64_t>(st.st_size) / static_cast<uint64_t>(k);
  if (IoError e = write_open_file(lock.fd(), path, whole * k, bytes, true)) return e;
  // landed may be null here, unlike in the rewrite functions, which set it without a test.
  if (landed) *landed = static_cast<int>(whole + 1);
  return std::nullopt;
}

IoError rewrite_record(const fs::path& path, int n, int k, std::string_view expected, std::string_view bytes,
                       int* landed) {
  *landed = 0;
  // create is false, so a rewrite never brings a deleted log back as an empty file.
  FileLock lock(path, kRecordLockWaitMs, false);
  if (lock.missing()) return std::nullopt;  // the whole file was deleted: the record is gone
  if (!lock.held()) return lock_failure(lock, path);
  return rewrite_record_locked(lock, path, n, k, expected, bytes, landed, true);
}

namespace {

// Index (from 0) of the first record of size k in image that holds want,
// or npos: where a QSO went when another program sorted or compacted.
size_t find_record(std::string_view image, size_t k, std::string_view want) {
  // Steps by whole records, so equal bytes lying across two records do not match, and a partial
  // record at the end is left out. k must be above 0.
  for (size_t i = 0; i * k + k <= image.size(); ++i)
    if (image.substr(i * k, k) == want) return i;
  return std::string_view::npos;
}

}  // namespace

// Expects n of at least 1, and expected and bytes of exactly k characters: the lengths are not
// checked, and longer bytes would run into the next record.
IoError rewrite_record_locked(const FileLock& lock, const fs::path& path, int n, int k, std::string_view expected,
                              std::string_view bytes, int* landed, bool sync) {
  *landed = 0;
  const auto size = static_cast<size_t>(k);
  std::string found;
  if (IoError e = read_all(lock.fd(), static_cast<uint64_t>(n - 1) * size, size, found, path)) return e;
  // An n past the end reads short or empty, differs from expected and so falls into the search
  // below.
  int at = found == expected ? n : 0;
  if (at == 0) {
    // Sorted or thinned out by another program: the QSO is where its bytes are.
    struct stat st;
    if (::fstat(lock.fd(), &st) != 0) return describe("Impossibile leggere la lunghezza di", path, errno);
    const uint64_t count = static_cast<uint64_t>(st.st_size) / size;
    constexpr uint64_t kBlock = 1024;
    std::string block;
    // Reads 1024 records at a time to bound the memory, and stops at the first match. Blocks hold
    // whole records, so none is split between two: index 5 in the block starting at 1024 is record
    // 1030.
    for (uint64_t first = 0; first < count && at == 0; first += kBlock) {
      const uint64_t want = std::min(kBlock, count - first);
      if (IoError e = read_all(lock.fd(), first * size, static_cast<size_t>(want) * size, block, path)) return e;
      const size_t i = find_record(block, size, expected);
      if (i != std::string_view::npos) at = static_cast<int>(first + i + 1);
    }
  }
  if (at == 0) return std::nullopt;
  // Record at is whole in the file (it was just read): the write never
  // extends it, so there is no end to cut back on a failure.
  if (IoError e = write_all(lock.fd(), static_cast<uint64_t>(at - 1) * size, bytes, path)) return e;
  // landed is set only after this flush, so its value means something only when no error is
  // returned.
  if (sync && file_system().fsync(lock.fd()) != 0) return describe("Errore nel salvataggio su disco di", path, errno);
  *landed = at;
  return std::nullopt;
}

IoError rewrite_records_locked(const FileLock& lock, const fs::path& path, int k, std::vector<RecordRewrite>& items,
                               bool sync) {
  // Marks every item as not reached, so after an early return the caller can tell those from the
  // ones looked for and not found (0).
  for (RecordRewrite& r : items) r.landed = -1;
  const auto size = static_cast<size_t>(k);
  struct stat st;
  if (::fstat(lock.fd(), &st) != 0) return describe("Impossibile leggere la lunghezza di", path, errno);
  // Under the lock the file changes only through this loop: one read of it,
  // kept in step with each rewrite.
  std::string image;
  if (IoError e = read_all(lock.fd(), 0, static_cast<size_t>(st.st_size), image, path)) return e;
  const size_t count = image.size() / size;

  // Neighbouring records go out in one write: [run_first, run_first + run
  // size) of image, with the items written by it.
  size_t run_first = 0;
  std::string run;
  std::vector<RecordRewrite*> in_run;
  // Writes the pending run, if there is one, and empties it. The items got their landed number
  // when they were queued, before any write, so a failure must set them back to -1.
  auto flush = [&]() -> IoError {
    if (run.empty()) return std::nullopt;
    IoError e = write_all(lock.fd(), static_cast<uint64_t>(run_first) * size, run, path);
    if (e)
      for (RecordRewrite* r : in_run) r->landed = -1;
    run.clear();
    in_run.clear();
    return e;
  };
  for (RecordRewrite& r : items) {
    size_t at = std::string_view::npos;
    // The range test comes first: substr throws when its start lies past the end of the image.
    if (r.n >= 1 && static_cast<size_t>(r.n) <= count &&
        std::string_view(image).substr(static_cast<size_t>(r.n - 1) * size, size) == r.expected)
      at = static_cast<size_t>(r.n - 1);
    else
      at = find_record(std::string_view(image).substr(0, count * size), size, r.expected);
    if (at == std::string_view::npos) {
      r.landed = 0;
      continue;
    }
    // Later items must see this change: of two items expecting the same bytes, the second then
    // finds the next equal record, not the one just replaced. r.bytes must be k long, or all the
    // records after it would shift in the image.
    image.replace(at * size, size, r.bytes);
    // With run_first 4 and three records pending, at = 7 extends the run; at = 9, or a return to
    // 5, writes the run out first. Writes thus reach the file in item order, and the later rewrite
    // of one record wins.
    if (run.empty() || at != run_first + run.size() / size) {
      if (IoError e = flush()) return e;
      run_first = at;
    }
    run += r.bytes;
    in_run.push_back(&r);
    r.landed = static_cast<int>(at + 1);
  }
  // The last run has no following item to push it out.
  if (IoError e = flush()) return e;
  // A failed flush is told; the records stay written as far as the system
  // took them.
  if (sync && file_system().fsync(lock.fd()) != 0) return describe("Errore nel salvataggio su disco di", path, errno);
  return std::nullopt;
}

// Tries without blocking until the deadline and ends in one of four states: held, busy, missing or
// error. An flock belongs to the open file, not to the process, so a second FileLock on the same
// path waits even within one program. While holding one, use the _locked functions or WriteOptions
// with lock false.
FileLock::FileLock(const fs::path& path, int wait_ms, bool create) {
  using Clock = std::chrono::steady_clock;
  // The steady clock keeps the wait right when the system time is changed meanwhile.
  const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    int fd = file_system().open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0) {
      if (errno == ENOENT) missing_ = true;
      else error_ = describe("Impossibile aprire", path, errno);
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved at once, because the close that follows may change errno.
      const int err = errno;
      file_system().close(fd);
      if (err != EWOULDBLOCK && err != EINTR) {
        error_ = describe("Impossibile bloccare", path, err);
        return;
      }
      // Tested after the attempt, so a wait_ms of 0 still tries once.
      if (Clock::now() >= deadline) {
        busy_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // Locked; but if the file was renamed over meanwhile, the lock belongs
    // to a file that the path no longer names: take the new one.
    struct stat held, named;
    // Device and inode together identify a file. When they differ, or the path is gone, the loop
    // opens the path again, which finds the new file, creates one or ends as missing.
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fd_ = fd;
      return;
    }
    file_system().close(fd);
  }
}

FileLock::~FileLock() {
  // Closing the descriptor is what releases the lock; there is no separate unlock.
  if (fd_ >= 0) file_system().close(fd_);
}

ReadResult read_record(const fs::path& path, int n, int k) {
  // The cast comes before the product, so offsets past 2 GB do not overflow an int. n must be at
  // least 1: 0 would wrap to a huge offset.
  return read_at(path, static_cast<uint64_t>(n - 1) * k, static_cast<size_t>(k));
}

IoError write_record(const fs::path& path, int n, int k, std::string_view bytes, WriteOptions options) {
  return write_at(path, static_cast<uint64_t>(n - 1) * k, bytes, options);
}

namespace {

fs::path temporary_name(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path temp = target;
  // Beside the target, because rename cannot cross file systems. The pid separates programs and
  // the counter separates writers within one: PROVA.LOG may become PROVA.LOG.riv1234_0.tmp.
  // remove_stale_temporaries takes this form apart, so change the two together.
  temp += ".riv" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".tmp";
  return temp;
}

void sync_directory_of(const fs::path& path) {
  // A bare file name has no parent path; its directory is the current one.
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is not reported: the rename has already taken effect, and calling the
  // replacement failed would be wrong.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

AtomicWriter::AtomicWriter(fs::path target) : target_(std::move(target)) {
  // An empty path is what log_path gives a refused name: nothing is created.
  if (target_.empty()) {
    error_ = std::string("Nome di file non valido");
    return;
  }
  temp_ = temporary_name(target_);
  // O_EXCL refuses a name that already exists instead of writing into that file.
  fd_ = file_system().open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Messages name the file being replaced, never the temporary one.
  if (fd_ < 0) error_ = describe("Impossibile scrivere", target_, errno);
}

AtomicWriter::~AtomicWriter() {
  if (fd_ >= 0) file_system().close(fd_);
  // temp_ is empty after a successful commit, so a file that has become the target is not touched
  // here.
  if (!temp_.empty()) file_system().unlink(temp_.c_str());
}

IoError AtomicWriter::append(std::string_view bytes) {
  // The first error sticks: later appends and the commit return it, so a caller may append many
  // times and a file with a gap is never renamed into place.
  if (error_) return error_;
  error_ = write_all(fd_, written_, bytes, target_);
  written_ += bytes.size();
  return error_;
}

// Call it once, as the last step: the descriptor is closed here whatever the outcome, and nothing
// can be appended afterwards.
IoError AtomicWriter::commit() {
  if (error_) return error_;
  IoError err;
  // Flushed before the rename. In the other order a crash could leave the target's name on a file
  // whose data never reached the disk.
  if (file_system().fsync(fd_) != 0) err = describe("Errore nel salvataggio su disco di", target_, errno);
  const int closed = file_system().close(fd_);
  fd_ = -1;
  if (closed != 0 && !err) err = describe("Errore in chiusura di", target_, errno);
  if (!err && file_system().rename(temp_.c_str(), target_.c_str()) != 0)
    err = describe("Impossibile sostituire", target_, errno);
  if (err) {
    error_ = err;
    return err;  // the destructor removes the temporary file
  }
  // Tells the destructor that there is no temporary file left to remove.
  temp_.clear();
  // Make the rename itself durable.
  sync_directory_of(target_);
  return std::nullopt;
}

IoError write_file_atomic(const fs::path& path, std::string_view bytes) {
  AtomicWriter out(path);
  if (IoError e = out.append(bytes)) return e;
  return out.commit();
}

std::vector<std::string> remove_stale_temporaries(const fs::path& dir) {
  std::vector<std::string> removed;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // TARGET.riv<pid>_<n>.tmp, TARGET not empty, pid and n all digits.
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() <= kEnd.size() || name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0) continue;
    // The last ".riv" is taken, since the target's own name may contain one. At position 0 there
    // would be no target name.
    const size_t riv = name.rfind(".riv");
    if (riv == std::string::npos || riv == 0) continue;
    // For PROVA.LOG.riv1234_0.tmp, 23 characters with riv = 9, this takes 6 characters from
    // position 13: "1234_0".
    const std::string_view mid = std::string_view(name).substr(riv + 4, name.size() - kEnd.size() - riv - 4);
    const size_t sep = mid.find('_');
    // Needs digits on both sides of the "_". At most nine for the pid, so the number fits and stol
    // cannot throw for range.
    if (sep == std::string_view::npos || sep == 0 || sep + 1 == mid.size() || sep > 9) continue;
    auto digits = [](std::string_view d) {
      return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(mid.substr(0, sep)) || !digits(mid.substr(sep + 1))) continue;
    const long pid = std::stol(std::string(mid.substr(0, sep)));
    // kill with pid 0 would ask about this program's own process group, not one process. Files
    // with our own pid may belong to a writer still at work.
    if (pid <= 0 || pid == ::getpid()) continue;
    // Only when the process that made it is gone (EPERM: it runs as someone else).
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code type_ec;
    // is_regular_file follows links, so a link to a regular file passes it; the second test leaves
    // links alone.
    if (!it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
    if (file_system().unlink(it->path().c_str()) == 0) removed.push_back(name);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

IoError check_station_readable(const fs::path& dir) {
  const fs::path d = dir.empty() ? fs::path(".") : dir;
  Fd fd(file_system().open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  // Listing needs read permission and opening the files inside needs search permission, hence both
  // flags. The || stops at a failed open, so errno belongs to the call that failed.
  if (fd.get() < 0 || ::access(d.c_str(), R_OK | X_OK) != 0)
    return describe("Impossibile leggere il direttorio", d, errno);
  return std::nullopt;
}

IoError remove_file(const fs::path& path) {
  if (file_system().unlink(path.c_str()) != 0 && errno != ENOENT)
    return describe("Impossibile cancellare", path, errno);
  return std::nullopt;
}

std::vector<std::filesystem::path> find_log_files(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> logs;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, which ends the loop: an entry whose type cannot be read is skipped and
    // the scan goes on.
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    std::string name = it->path().filename().string();
    // Leaves out a file named just ".log", which has no name before the extension.
    if (name.size() <= 4) continue;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".log") logs.push_back(it->path());
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

bool valid_file_name(std::string_view name) {
  static constexpr std::string_view kReserved[] = {"CLOCK$", "CON",  "AUX",  "NUL",  "PRN",  "COM1",
                                                   "COM2",   "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  static constexpr std::string_view kAllowed = "_^$~!#%&-{}()@'`";
  for (auto r : kReserved)
    if (name == r) return false;
  // Bytes outside ASCII match none of the ranges or signs, so accented letters are refused as
  // well.
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kAllowed.find(c) != std::string_view::npos))
      return false;
  return true;
}

bool valid_log_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  // The capitals serve only for the check; stored_log_name returns the name as it was spelled.
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return valid_file_name(upper);
}

std::string stored_log_name(std::string_view stored) {
  // The length 2 is needed: built from the literal alone, the view would stop at the NUL and look
  // only for a blank. When neither is found, end is npos and the whole field is the name; a
  // leading blank gives an empty name, which is refused.
  const size_t end = stored.find_first_of(std::string_view(" \0", 2));
  std::string_view name = stored.substr(0, end);
  return valid_log_name(name) ? std::string(name) : std::string();
}

#include "common/station_files.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace {

FileSystem& posix_file_system() {
  static FileSystem fs;
  return fs;
}

FileSystem* g_file_system = nullptr;

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string describe(const char* what, const fs::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// Closes the descriptor on every path out of a function.
class Fd {
 public:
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
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

IoError write_all(int fd, uint64_t offset, std::string_view bytes, const fs::path& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = file_system().pwrite(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return describe("Errore in scrittura di", path, n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  return std::nullopt;
}

// Reads up to size bytes; stops early only at the end of the file.
IoError read_all(int fd, uint64_t offset, size_t size, std::string& out, const fs::path& path) {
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

FileSystem& file_system() { return g_file_system ? *g_file_system : posix_file_system(); }

ScopedFileSystem::ScopedFileSystem(FileSystem* fs) : previous_(g_file_system) { g_file_system = fs; }
ScopedFileSystem::~ScopedFileSystem() { g_file_system = previous_; }

fs::path station_file(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / fs::path(std::string(name));
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  const std::string wanted = lower(name);
  fs::path best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (lower(candidate) != wanted) continue;
    if (best.empty() || candidate < best.filename().string()) best = it->path();
  }
  return best.empty() ? exact : best;
}

std::optional<uint64_t> file_length(const fs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

ReadResult read_at(const fs::path& path, uint64_t offset, size_t size) {
  ReadResult r;
  Fd fd(file_system().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (fd.get() < 0) {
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
  while (!r.error && !r.missing && r.bytes.size() > *length) {
    length = r.bytes.size() * 2;
    r = read_at(path, 0, static_cast<size_t>(*length) + 1);
  }
  return r;
}

IoError write_at(const fs::path& path, uint64_t offset, std::string_view bytes, WriteOptions options) {
  int flags = O_WRONLY | O_CLOEXEC | (options.create ? O_CREAT : 0);
  Fd fd(file_system().open(path.c_str(), flags, 0666));
  if (fd.get() < 0) return describe("Impossibile aprire", path, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return describe("Impossibile leggere la lunghezza di", path, errno);
  const auto old_length = static_cast<uint64_t>(st.st_size);
  IoError err = write_all(fd.get(), offset, bytes, path);
  if (!err && options.sync && file_system().fsync(fd.get()) != 0)
    err = describe("Errore nel salvataggio su disco di", path, errno);
  if (err && offset + bytes.size() > old_length) {
    // Cut back what the failed write added at the end of the file.
    file_system().ftruncate(fd.get(), static_cast<off_t>(old_length));
    if (options.sync) file_system().fsync(fd.get());
  }
  if (fd.close() != 0 && !err) err = describe("Errore in chiusura di", path, errno);
  return err;
}

ReadResult read_record(const fs::path& path, int n, int k) {
  return read_at(path, static_cast<uint64_t>(n - 1) * k, static_cast<size_t>(k));
}

IoError write_record(const fs::path& path, int n, int k, std::string_view bytes, WriteOptions options) {
  return write_at(path, static_cast<uint64_t>(n - 1) * k, bytes, options);
}

IoError write_file_atomic(const fs::path& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  // An empty path is what log_path gives a refused name: nothing is created.
  if (path.empty()) return std::string("Nome di file non valido");
  fs::path temp = path;
  temp += ".riv" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".tmp";
  Fd fd(file_system().open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) return describe("Impossibile creare", temp, errno);
  IoError err = write_all(fd.get(), 0, bytes, temp);
  if (!err && file_system().fsync(fd.get()) != 0) err = describe("Errore nel salvataggio su disco di", temp, errno);
  if (fd.close() != 0 && !err) err = describe("Errore in chiusura di", temp, errno);
  if (!err && file_system().rename(temp.c_str(), path.c_str()) != 0)
    err = describe("Impossibile sostituire", path, errno);
  if (err) {
    file_system().unlink(temp.c_str());
    return err;
  }
  // Make the rename itself durable.
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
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
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    std::string name = it->path().filename().string();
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
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kAllowed.find(c) != std::string_view::npos))
      return false;
  return true;
}

bool valid_log_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return valid_file_name(upper);
}

std::string stored_log_name(std::string_view stored) {
  const size_t end = stored.find_first_of(std::string_view(" \0", 2));
  std::string_view name = stored.substr(0, end);
  return valid_log_name(name) ? std::string(name) : std::string();
}

#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace {
PrinterError from_errno(int e) { return e == ENOSPC ? PrinterError::kOutOfPaper : PrinterError::kFault; }

// Writes all of bytes to fd; 0 or the errno of the failure, *done the bytes
// that got through.
int write_all(int fd, std::string_view bytes, size_t* done) {
  *done = 0;
  while (*done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + *done, bytes.size() - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    *done += static_cast<size_t>(n);
  }
  return 0;
}
}  // namespace

PrinterError SpoolPrinter::write(std::string_view bytes) {
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return from_errno(errno);
  size_t done = 0;
  int err = write_all(fd, bytes, &done);
  if (err != 0 && done > 0) {
    // Take back the partial write so a retry does not print it twice.
    off_t end = ::lseek(fd, 0, SEEK_END);
    // If even that fails the error below is still reported; there is no more to do.
    if (end >= static_cast<off_t>(done) && ::ftruncate(fd, end - static_cast<off_t>(done)) != 0) {
    }
  }
  ::close(fd);
  return err == 0 ? PrinterError::kNone : from_errno(err);
}

PrinterError CupsPrinter::write(std::string_view bytes) {
  job_.append(bytes);
  return PrinterError::kNone;
}

PrinterError CupsPrinter::end_job() {
  if (job_.empty()) return PrinterError::kNone;
  // The run goes to lp's standard input from an in-memory file, so lp can
  // end at any moment without a broken pipe, and nothing waits on a pipe.
  int job_fd = ::memfd_create("rivanto-job", MFD_CLOEXEC);
  if (job_fd < 0) return PrinterError::kFault;
  size_t done = 0;
  if (write_all(job_fd, job_, &done) != 0 || ::lseek(job_fd, 0, SEEK_SET) != 0) {
    ::close(job_fd);
    return PrinterError::kFault;
  }
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, job_fd, 0);
  if (devnull >= 0) {
    posix_spawn_file_actions_adddup2(&fa, devnull, 1);
    posix_spawn_file_actions_adddup2(&fa, devnull, 2);
  }
  std::string dest = queue_;
  std::vector<char*> argv = {const_cast<char*>("lp"), const_cast<char*>("-d"), dest.data(),
                             const_cast<char*>("-o"), const_cast<char*>("raw"), nullptr};
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "lp", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(job_fd);
  if (devnull >= 0) ::close(devnull);
  if (rc != 0) return PrinterError::kFault;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return PrinterError::kFault;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return PrinterError::kFault;
  job_.clear();
  return PrinterError::kNone;
}

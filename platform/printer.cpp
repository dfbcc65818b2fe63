#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

PrinterError SpoolPrinter::write(std::string_view bytes) {
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return PrinterError::kFault;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Take back a partial write so a retry does not print it twice.
      if (done > 0) {
        off_t end = ::lseek(fd, 0, SEEK_END);
        if (end >= static_cast<off_t>(done)) (void)::ftruncate(fd, end - static_cast<off_t>(done));
      }
      ::close(fd);
      return errno == ENOSPC ? PrinterError::kOutOfPaper : PrinterError::kFault;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return PrinterError::kNone;
}

PrinterError CupsPrinter::write(std::string_view bytes) {
  job_.append(bytes);
  return PrinterError::kNone;
}

void CupsPrinter::end_job() {
  if (job_.empty()) return;
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[0], 0);
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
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
  ::close(pipefd[0]);
  if (devnull >= 0) ::close(devnull);
  if (rc == 0) {
    size_t done = 0;
    while (done < job_.size()) {
      ssize_t n = ::write(pipefd[1], job_.data() + done, job_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  ::close(pipefd[1]);
  if (rc == 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  job_.clear();
}

/*
 * Starts a program with fork and execv, puts its standard output and error on two pipes and reads
 * them as lines against a steady-clock deadline. A failed start shows only in pid_, which stays at
 * or below zero and turns signal and wait into no-ops. Once wait has collected the child, reaped_
 * keeps its pid from being signalled or waited for again.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env) {
  int out[2], err[2];
  // O_CLOEXEC closes these ends at execv; the copies dup2 makes on 1 and 2 lack the flag and stay
  // open.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]), ::close(out[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    // Comes before execv, so a relative argv[0] is resolved from dir.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

std::optional<std::string> ChildProcess::line(int fd, std::string& buf, int timeout_ms) {
  const int64_t end = now_ms() + timeout_ms;
  for (;;) {
    // Buffered text is searched before the deadline, so a line read earlier is returned even with
    // timeout 0.
    if (const size_t nl = buf.find('\n'); nl != std::string::npos) {
      std::string l = buf.substr(0, nl);
      buf.erase(0, nl + 1);
      return l;
    }
    const int64_t left = end - now_ms();
    if (left <= 0 || fd < 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // At the end of the stream, text without a closing newline stays in buf.
    if (n <= 0) return std::nullopt;
    buf.append(chunk, static_cast<size_t>(n));
  }
}

void ChildProcess::signal(int sig) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

std::optional<int> ChildProcess::wait(int timeout_ms) {
  if (pid_ <= 0 || reaped_) return std::nullopt;
  const int64_t end = now_ms() + timeout_ms;
  for (;;) {
    int status = 0;
    // Asked before the deadline test, so wait(0) still checks once.
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (now_ms() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

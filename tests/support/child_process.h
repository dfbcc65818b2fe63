// A program of the suite (or any program) running beside a test: started in
// a directory with its standard output and error on pipes, read line by line
// with a deadline, signalled and waited for. The destructor kills it if the
// test did not end it.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
 public:
  // argv[0] is a path; env entries are added to (or replace) the test's environment.
  ChildProcess(const std::filesystem::path& dir, const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The next whole line (without its newline) of standard output or error;
  // nullopt when none came within timeout_ms or the stream ended.
  std::optional<std::string> out_line(int timeout_ms) { return line(out_fd_, out_buf_, timeout_ms); }
  std::optional<std::string> err_line(int timeout_ms) { return line(err_fd_, err_buf_, timeout_ms); }
  void signal(int sig);
  // The exit status once it ended within timeout_ms; nullopt when it did not
  // end (it is then still running) or ended by a signal.
  std::optional<int> wait(int timeout_ms);

 private:
  static std::optional<std::string> line(int fd, std::string& buf, int timeout_ms);
  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  std::string out_buf_, err_buf_;
  bool reaped_ = false;
};

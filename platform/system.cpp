/*
 * Runs the user's shell as a child and waits for it, replaces the process with another program,
 * and builds the settings from environment variables. The shell call comes back to the caller,
 * while a successful exec_program never does, so whatever must be saved or restored has to be done
 * before it. An empty variable counts as unset throughout.
 */
#include "platform/system.h"

#include <charconv>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

void SystemShell::run_interactive(const std::string& banner) {
  std::fwrite(banner.data(), 1, banner.size(), stdout);
  // The child writes to the same terminal directly, so a banner still in stdio's buffer would
  // appear after the shell's output.
  std::fflush(stdout);
  const char* sh = std::getenv("SHELL");
  std::string shell = (sh && *sh) ? sh : "/bin/sh";
  std::vector<char*> argv = {shell.data(), nullptr};
  pid_t pid;
  // posix_spawn does not search PATH, so a bare name in SHELL normally fails here and /bin/sh is
  // tried.
  if (posix_spawn(&pid, shell.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::string fallback = "/bin/sh";
    argv[0] = fallback.data();
    if (posix_spawn(&pid, fallback.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
  }
  int status;
  // A signal can interrupt the wait while the shell still runs; only EINTR repeats it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

long long SystemShell::free_memory() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  long long kb;
  std::string unit;
  while (in >> name >> kb >> unit)
    if (name == "MemAvailable:") return kb * 1024;
  return 0;
}

std::string ExecLauncher::exec_program(const std::string& program) {
  std::filesystem::path exe = self_dir_ / program;
  std::string p = exe.string();
  std::vector<char*> argv = {p.data(), nullptr};
  execv(p.c_str(), argv.data());
  return "impossibile avviare " + p + ": " + std::strerror(errno);
}

Settings Settings::from_environment() {
  Settings s;
  auto get = [](const char* n) -> std::string {
    const char* v = std::getenv(n);
    return v ? v : "";
  };
  std::string home = get("HOME");
  s.drive_a = get("RIVANTO_DRIVE_A");
  if (s.drive_a.empty()) s.drive_a = home.empty() ? "backup-a" : home + "/rivanto-backup/A";
  s.drive_b = get("RIVANTO_DRIVE_B");
  if (s.drive_b.empty()) s.drive_b = home.empty() ? "backup-b" : home + "/rivanto-backup/B";
  s.printer = get("RIVANTO_PRINTER");
  if (!get("RIVANTO_COM1").empty()) s.com1 = get("RIVANTO_COM1");
  if (!get("RIVANTO_COM2").empty()) s.com2 = get("RIVANTO_COM2");
  if (!get("RIVANTO_SCP").empty()) s.scp_file = get("RIVANTO_SCP");
  std::string bell = get("RIVANTO_BELL");
  s.bell = !(bell == "off" || bell == "0" || bell == "no");
  s.cluster_login_auto = get("RIVANTO_CLUSTER_LOGIN") == "auto";
  // A number that does not parse leaves the radio off (model) or at the
  // model's default speed.
  auto number = [](const std::string& t) {
    int n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text must be a positive int: "9600" gives 9600, while "9600x", "-5" and an
    // overflowing number give 0.
    return ec == std::errc() && end == t.data() + t.size() && n > 0 ? n : 0;
  };
  s.rig_model = number(get("RIVANTO_RIG_MODEL"));
  s.rig_port = get("RIVANTO_RIG_PORT");
  s.rig_speed = number(get("RIVANTO_RIG_SPEED"));
  s.udp = get("RIVANTO_UDP");
  return s;
}

// The file layer on real faults, each in a child process (root only;
// skipped otherwise): a full file system (a small tmpfs mounted in a
// private mount namespace) and a station directory the user may not read.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/log_file.h"
#include "common/station_files.h"
#include "support/program_run.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCannotSetUp = 77;  // the child's exit status when the fault cannot be made

// Child side: a failed check prints why and ends the child with 1.
void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "full disk: %s\n", what.c_str());
  std::fflush(stderr);
  _exit(1);
}

// Runs body in a child process and fails the test on a failed check there;
// a child that ends with kCannotSetUp skips the test with why_skipped.
template <class Body>
void in_child(const char* why_skipped, Body body) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotSetUp) GTEST_SKIP() << why_skipped;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's message above";
}

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Fills the file system of dir until a write fails.
void fill(const fs::path& dir) {
  FILE* f = std::fopen((dir / "filler").c_str(), "wb");
  check(f != nullptr, "filler not created");
  const std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  std::fclose(f);
}

void run_on_full_tmpfs(const fs::path& dir) {
  // 64 QSOs: exactly one page, so the next QSO needs a page the disk has not.
  std::string image;
  for (int i = 0; i < 64; ++i) {
    const auto b = make_qso("22.12.26", "1030", "144", "SSB", "I1AA" + std::to_string(i % 10)).to_bytes();
    image.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  check(!write_file_atomic(dir / "PROVA.log", image), "log not written");
  check(!write_file_atomic(dir / "paesi.dat", "old"), "table not written");
  fill(dir);

  LogFile log(dir, "PROVA");
  const QsoRecord next = make_qso("22.12.26", "1031", "144", "SSB", "DL1ABC");
  check(log.append(next) == 0, "append on a full disk succeeded");
  check(log.fault() && log.fault()->cause == StorageCause::kNoRoom, "append fault is not 'no room': " + log.error());
  check(log.error().find("disco pieno") != std::string::npos, "message: " + log.error());
  check(bytes_of(dir / "PROVA.log") == image, "log changed by the failed append");

  const IoError replaced = write_file_atomic(dir / "paesi.dat", std::string(20000, 'n'));
  check(replaced && replaced->cause == StorageCause::kNoRoom, "replacement on a full disk not refused");
  check(replaced->find(".tmp") == std::string::npos, "message names the temporary file: " + *replaced);
  check(bytes_of(dir / "paesi.dat") == "old", "table changed by the failed replacement");

  // rivlog: status 1, one line, no output file.
  const ProgramRun r = run_program(dir, "rivlog", "export --log PROVA -o tutto.adi");
  check(r.status == 1, "rivlog export status " + std::to_string(r.status) + ": " + r.output);
  const size_t last = r.output.rfind('\n', r.output.size() - 2);
  const std::string line = r.output.substr(last == std::string::npos ? 0 : last + 1);
  check(line.starts_with("rivlog export: ") && line.find("tutto.adi: disco pieno") != std::string::npos,
        "rivlog's last line: " + r.output);
  check(!fs::exists(dir / "tutto.adi"), "rivlog left a half-written file");

  for (const auto& e : fs::directory_iterator(dir))
    check(e.path().filename().string().find(".tmp") == std::string::npos, "left behind: " + e.path().string());

  // Space freed: the same QSO goes in once.
  fs::remove(dir / "filler");
  check(log.append(next) == 65, "append after freeing space");
  check(bytes_of(dir / "PROVA.log").size() == 65 * 64, "log is not 65 QSOs");

  // Mounted read-only: the append is refused as such and changes nothing.
  const std::string log_now = bytes_of(dir / "PROVA.log");
  check(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0, "remount read-only");
  check(log.append(next) == 0, "append on a read-only mount succeeded");
  check(log.fault() && log.fault()->cause == StorageCause::kReadOnly, "fault is not 'read-only': " + log.error());
  check(bytes_of(dir / "PROVA.log") == log_now, "log changed on a read-only mount");
}

TEST(RealFullDisk, RefusedWritesLoseNothingTheRetryWritesOnceAndReadOnlyIsTold) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir tmp;
  in_child("no private mount namespace with a tmpfs here", [&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", tmp.path().c_str(), "tmpfs", 0, "size=64k") != 0)
      _exit(kCannotSetUp);
    run_on_full_tmpfs(tmp.path());
    umount(tmp.path().c_str());
  });
}

}  // namespace

namespace {

// A real directory the user may not read: checked by a child that gives
// up root for the unprivileged user (root only; skipped otherwise).
TEST(RealUnreadableStation, IsReportedAsNoPermission) {
  if (geteuid() != 0) GTEST_SKIP() << "changing to another user needs root";
  TempDir tmp;
  fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::others_exec);  // 0701: no listing
  in_child("cannot change to the unprivileged user here", [&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(kCannotSetUp);
    const IoError e = check_station_readable(tmp.path());
    check(e && e->cause == StorageCause::kNoPermission, e ? "wrong cause: " + *e : "readable");
    check(!check_station_readable("/"), "/ is not readable");
  });
}

}  // namespace

// A headless station for screen tests: a fresh temporary station directory,
// a virtual clock, a scripted console, an in-memory printer and fake shell
// and launcher, wired into one program state.
#pragma once
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/prefix_table.h"
#include "common/qso_record.h"
#include "logbook/core/app_state.h"
#include "platform/headless_console.h"

class FakeShell : public Shell {
 public:
  void run_interactive(const std::string& banner) override {
    ++runs;
    last_banner = banner;
  }
  long long free_memory() override { return 655360; }
  int runs = 0;
  std::string last_banner;
};

class FakeLauncher : public Launcher {
 public:
  std::string exec_program(const std::string& program) override {
    launched.push_back(program);
    return "avvio simulato";
  }
  std::vector<std::string> launched;
};

// A temporary directory removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes log `name` of dir with count QSOs, make(i) for i = 0 .. count-1, as
// one atomic write of the whole file; with_dx also builds its .dx file from
// it. Throws std::runtime_error when a file cannot be written.
void write_generated_log(const std::filesystem::path& dir, const std::string& name, int count,
                         const std::function<QsoRecord(int i)>& make, bool with_dx = false);

// A generated log in a temporary directory of its own: built once and shared
// by several stations (TestStation::use_log), as benchmarks do.
struct GeneratedLog {
  GeneratedLog(std::string name, int count, const std::function<QsoRecord(int i)>& make, bool with_dx = false);
  const std::filesystem::path& dir() const { return tmp.path(); }

  TempDir tmp;
  std::string name;
};

struct TestStation {
  TempDir tmp;
  VirtualClock clock;
  HeadlessConsole console{&clock};
  MemoryPrinter printer;
  FakeShell shell;
  FakeLauncher launcher;
  AppState st;

  // Colour screen, clock at 22.12.2026 10:30:00 UTC, log "PROVA".
  TestStation();

  const std::filesystem::path& dir() const { return tmp.path(); }
  TextScreen& screen() { return console.screen(); }
  // Row text (UTF-8), or the cells [col, col+len) of it.
  std::string row(int r) { return screen().row_text(r); }
  std::string text(int r, int col, int len) { return screen().text(r, col, len); }

  // Writes rivanto.ini from st.config.
  void save_config();
  // Writes file `name` of the station directory.
  void write_file(const std::string& name, const std::string& bytes);
  std::string read_file(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Writes a log of the given records as NAME.log.
  void write_log(const std::vector<QsoRecord>& qsos, const std::string& name = "PROVA");
  std::vector<QsoRecord> read_log(const std::string& name = "PROVA") const;
  // Works on the shared log: st.dir, st.log_name and the configured current
  // file become those of log.
  void use_log(const GeneratedLog& log);

  // Two countries in memory: I (country 1, ITALIA) and DL (country 2, GERMANIA).
  void use_tiny_tables();
  // Scripts each text followed by Enter.
  void fields(std::initializer_list<std::string> texts);
  // Number of beeps heard (the beep's first tone is 1000 Hz).
  int beeps() const;
  // The .dx cell of country and slot, as text; "short" when the file is not whole.
  std::string dx_cell(int country, int slot, const std::string& name = "PROVA") const;
};

// A disk that refuses writes while armed, as the station's disk does when
// it is full (ENOSPC, EDQUOT), write-protected (EROFS), not ours (EACCES)
// or failing (EIO). Every pwrite fails with err; for EROFS, EACCES and EPERM
// so do the opens for writing, renames and removals, as the kernel does.
// Reads go through. Install it with ScopedFileSystem; armed = false is the
// operator freeing space.
class DiskFault : public FileSystem {
 public:
  explicit DiskFault(int err) : err_(err) {}
  int open(const char* path, int flags, mode_t mode) override;
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;

  bool armed = true;
  int refused = 0;  // calls that failed
  int writes = 0;   // pwrite calls that went through

 private:
  bool refuses_opening() const;
  int fail();
  int err_;
};

// A glyph (UTF-8, as the screen text reads) n times: a frame line.
std::string repeat(std::string_view glyph, int n);

PrefixEntry prefix_entry(const std::string& prefix, int country, int old_country = 0, int32_t old_until = 0);
CountryEntry country_entry(const std::string& prefix, int number, const std::string& name,
                           const std::string& continent = "EU", char status = 'V');

// A QSO with the given fields (text fields blank-padded), slot from band and mode.
QsoRecord make_qso(const std::string& date, const std::string& time, const std::string& band,
                   const std::string& mode, const std::string& call, const std::string& rst_s = "59",
                   const std::string& rst_r = "59", const std::string& loc = "------",
                   const std::string& notes = "------------", char qsl_s = '-', char qsl_r = '-',
                   int country = 1);

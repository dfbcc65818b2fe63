// The built rivanto on a real terminal: a pseudo-terminal of 80x25 under
// LANG=C, a Latin-1 locale and UTF-8, on a vt220 without colours, and with
// terminals it must refuse. The bytes it writes are checked as a terminal
// would get them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "support/station.h"

namespace {

// rivanto in a pty of its own, in a fresh station directory.
class PtyRun {
 public:
  PtyRun(const std::filesystem::path& dir, std::vector<std::string> env) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      for (const char* v : {"LANG", "LC_ALL", "LC_CTYPE", "LOCPATH", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(v);
      setenv("RIVANTO_BELL", "off", 1);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      execl(RIV_BINARY_DIR "/rivanto", "rivanto", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ > 0) tcgetattr(master_, &modes_at_start);
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  // Reads until text has come (true) or 10 s have passed.
  bool wait_for(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return out.find(text) != std::string::npos;
      out.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  // Waits for the end; the exit status.
  int status() {
    int st = 0;
    wait_for("\x01never");  // drains what is left until the program closes the pty
    waitpid(pid_, &st, 0);
    ended_ = true;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  // The terminal's modes now (Linux gives the slave's through the master).
  termios modes() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  std::string out;
  termios modes_at_start{};

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
};

// To the configuration summary of a new station: any key, a call, ESC.
void to_summary(PtyRun& r) {
  ASSERT_TRUE(r.wait_for("Premi un tasto per proseguire.")) << r.out;
  r.type("x");
  ASSERT_TRUE(r.wait_for("Nominativo ?")) << r.out;
  r.type("I0CI\r");
  r.type("\x1b");
  ASSERT_TRUE(r.wait_for("I0CI")) << r.out;
}

// ESC, S, N: the farewell; returns the exit status.
int leave(PtyRun& r) {
  r.type("\x1b");
  EXPECT_TRUE(r.wait_for("Sicuro (S/N) ?")) << r.out;
  r.type("s");
  EXPECT_TRUE(r.wait_for("files .LOG (S/N) ?")) << r.out;
  r.type("n");
  EXPECT_TRUE(r.wait_for("a presto e buoni DX.")) << r.out;
  return r.status();
}

// The configuration summary's "Città" and the main screen's frame as each
// locale's terminal gets them: the line-drawing set and the charset's own
// bytes outside UTF-8, the glyphs in UTF-8.
TEST(TerminalPty, EachLocaleWritesItsOwnBytes) {
  TempDir tmp;
  const std::filesystem::path loc = tmp.path() / "locales";
  std::filesystem::create_directories(loc);
  const std::string make = "localedef -i it_IT -f ISO-8859-1 '" + (loc / "it_IT.ISO-8859-1").string() +
                           "' >/dev/null 2>&1";
  const bool latin1 = std::system(make.c_str()) == 0 || std::filesystem::exists(loc / "it_IT.ISO-8859-1");
  const std::regex line_drawn_frame("\x1b\\(0(\x1b\\[[0-9;]*m)*lqqqq");  // xterm's smacs is ESC ( 0
  struct Case {
    const char* what;
    std::vector<std::string> env;
    const char* city;
    bool line_drawing;
    bool ascii_only;
  } cases[] = {
      {"C", {"TERM=xterm", "LC_ALL=C"}, "Citta", true, true},
      {"Latin-1", {"TERM=xterm", "LC_ALL=it_IT.ISO-8859-1", "LOCPATH=" + loc.string()}, "Citt\xE0", true, false},
      {"UTF-8", {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}, "Città", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "Latin-1" && !latin1) {
      ADD_FAILURE() << "localedef cannot make it_IT.ISO-8859-1 here (package locales)";
      continue;
    }
    const std::filesystem::path station = tmp.path() / c.what;
    std::filesystem::create_directories(station);
    PtyRun r(station, c.env);
    ASSERT_TRUE(r.started());
    to_summary(r);
    ASSERT_TRUE(r.wait_for(c.city)) << r.out;
    if (c.line_drawing) {
      EXPECT_TRUE(std::regex_search(r.out, line_drawn_frame)) << r.out;
      EXPECT_EQ(r.out.find("\xE2\x95"), std::string::npos);  // no UTF-8 box glyph
    } else {
      EXPECT_NE(r.out.find("╔════"), std::string::npos);
    }
    EXPECT_EQ(leave(r), 0);
    if (c.ascii_only) {
      for (unsigned char ch : r.out) ASSERT_LT(ch, 0x80);
    }
  }
}

// vt220: no colours and no alternate screen. Reverse video is used, no colour
// sequence is sent, and the screen is cleared before the farewell.
TEST(TerminalPty, Vt220IsMonochromeAndClearedAtTheEnd) {
  TempDir tmp;
  PtyRun r(tmp.path(), {"TERM=vt220", "LC_ALL=C"});
  ASSERT_TRUE(r.started());
  to_summary(r);
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\x1b\\[[0-9;]*7m"))) << "no reverse video";
  EXPECT_FALSE(std::regex_search(r.out, std::regex("\x1b\\[[0-9;]*[34][0-7]m"))) << "a colour was sent";
  const size_t before = r.out.size();
  EXPECT_EQ(leave(r), 0);
  const std::string tail = r.out.substr(before);
  const size_t clear = tail.rfind("\x1b[H\x1b[J");
  ASSERT_NE(clear, std::string::npos) << tail;
  EXPECT_NE(tail.find("Ciao , a presto e buoni DX.", clear), std::string::npos);
}

TEST(TerminalPty, UnusableTerminalsAreRefusedWithModesKept) {
  for (const char* term : {"TERM=dumb", "TERM=nosuchterminal"}) {
    TempDir tmp;
    PtyRun r(tmp.path(), {term, "LC_ALL=C.UTF-8"});
    ASSERT_TRUE(r.started());
    EXPECT_EQ(r.status(), 2) << term;
    // The one line, and no terminal control before it.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("rivanto: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(term), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    const termios now = r.modes();
    EXPECT_EQ(now.c_lflag, r.modes_at_start.c_lflag) << term;
    EXPECT_EQ(now.c_iflag, r.modes_at_start.c_iflag) << term;
    EXPECT_EQ(now.c_oflag, r.modes_at_start.c_oflag) << term;
  }
}

}  // namespace

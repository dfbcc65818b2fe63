// The real client: Debian's WSJT-X under a virtual X server logs one QSO
// into the log of a headless RIVANTO and one through rivlog listen. The test
// is the client's UDP server: it answers the first Heartbeat with a
// Configure message that sets the DX call, opens the "Log QSO" dialog with
// Alt+Q, and passes the datagrams of the logged QSO on to the listener
// under test, unchanged. Skipped when wsjtx, Xvfb or xdotool is missing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "common/radio_codes.h"
#include "exchange/adif.h"
#include "exchange/wsjtx_message.h"
#include "logbook/core/udp_log.h"
#include "logbook/core/ui.h"
#include "platform/udp_socket.h"
#include "support/child_process.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

// Generous: a 2-core CI machine starting a Qt program under Xvfb.
constexpr int kStartMs = 60000;
constexpr int kStepMs = 30000;
const char* const kWsjtx = "/usr/bin/wsjtx";
const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXdotool = "/usr/bin/xdotool";

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string utf8_field(std::string_view s) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(s.size() >> (24 - 8 * i));
  return out.append(s);
}
std::string u32(uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (24 - 8 * i));
  return out;
}
uint32_t read_u32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The client's UDP server: receives what the client sends, answers it and
// passes the datagrams on.
class ClientServer {
 public:
  ClientServer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
  }
  ~ClientServer() { ::close(fd_); }

  // The type of the next datagram (kept in last), -1 when none came before
  // the deadline.
  int next(int64_t deadline) {
    for (;;) {
      const int64_t left = deadline - now_ms();
      if (left <= 0) return -1;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      std::string b(65536, '\0');
      socklen_t len = sizeof client_;
      const ssize_t n = ::recvfrom(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&client_), &len);
      if (n < 16) continue;
      b.resize(static_cast<size_t>(n));
      have_client_ = true;
      const uint32_t id_len = read_u32(b, 12);
      if (id_len < b.size()) id_ = b.substr(16, id_len);
      last = b;
      return static_cast<int>(read_u32(b, 8));
    }
  }
  // Configure (type 15): the DX call and grid, everything else unchanged.
  void configure(const std::string& call, const std::string& grid) {
    send(15, utf8_field("") + u32(0xffffffff) + utf8_field("") + std::string(1, '\0') + u32(0xffffffff) +
                 u32(0xffffffff) + utf8_field(call) + utf8_field(grid) + std::string(1, '\1'));
  }
  // Close (type 6): the client shuts down.
  void close_client() { send(6, ""); }
  bool has_client() const { return have_client_; }

  uint16_t port = 0;
  std::string last;  // the last datagram received

 private:
  void send(uint32_t type, const std::string& fields) {
    if (!have_client_) return;
    const std::string b = u32(0xadbccbda) + u32(2) + u32(type) + utf8_field(id_) + fields;
    ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&client_), sizeof client_);
  }
  int fd_;
  sockaddr_in client_{};
  bool have_client_ = false;
  std::string id_;
};

// xdotool's answer (its standard output lines).
std::vector<std::string> xdotool(const fs::path& dir, const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> argv{kXdotool};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess p(dir, argv, {{"DISPLAY", display}});
  std::vector<std::string> lines;
  while (auto l = p.out_line(kStepMs)) lines.push_back(*l);
  p.wait(kStepMs);
  return lines;
}

// The first window whose name matches, polled until the deadline.
std::string find_window(const fs::path& dir, const std::string& display, const std::string& name, int64_t deadline) {
  while (now_ms() < deadline) {
    auto ids = xdotool(dir, display, {"search", "--onlyvisible", "--name", name});
    if (!ids.empty()) return ids.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
}

// The shared-memory segments a killed client leaves behind.
void remove_shared_memory_of(pid_t pid) {
  ChildProcess ipcs("/", {"/usr/bin/ipcs", "-m", "-p"});
  while (auto l = ipcs.out_line(kStepMs)) {
    std::istringstream in(*l);
    std::string shmid, owner, cpid;
    if (in >> shmid >> owner >> cpid && cpid == std::to_string(pid)) {
      ChildProcess rm("/", {"/usr/bin/ipcrm", "-m", shmid});
      rm.wait(kStepMs);
    }
  }
  ipcs.wait(kStepMs);
}

class WsjtxClient : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* p : {kWsjtx, kXvfb, kXdotool})
      if (!fs::exists(p)) GTEST_SKIP() << p << " is not installed (scripts/setup.sh installs it)";
    fs::create_directories(home.path() / ".config");
    std::ofstream(home.path() / ".config" / ("WSJT-X - " + kRig + ".ini"))
        << "[Common]\nDialFreq=14074000\nMode=FT8\n"
        << "[Configuration]\nMyCall=I1XYZ\nMyGrid=JN45\nUDPServer=127.0.0.1\nUDPServerPort=" << server.port
        << "\nAcceptUDPRequests=true\n";
    xvfb = std::make_unique<ChildProcess>(
        home.path(), std::vector<std::string>{kXvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    auto number = xvfb->out_line(kStartMs);
    ASSERT_TRUE(number) << "Xvfb gave no display";
    display = ":" + *number;
    const std::string h = home.path().string();
    client = std::make_unique<ChildProcess>(
        home.path(), std::vector<std::string>{kWsjtx, "--rig-name=" + kRig},
        std::map<std::string, std::string>{{"HOME", h}, {"DISPLAY", display}, {"XDG_CONFIG_HOME", h + "/.config"},
                                           {"XDG_DATA_HOME", h + "/.local/share"}, {"QT_QPA_PLATFORM", "xcb"}});
    const int64_t deadline = now_ms() + kStartMs;
    int type;
    while ((type = server.next(deadline)) != 0)
      ASSERT_NE(type, -1) << "no Heartbeat from the client";
  }

  void TearDown() override {
    if (client && client->started()) {
      server.close_client();
      if (!client->wait(kStepMs)) {
        const pid_t pid = client->pid();
        client->signal(SIGKILL);
        client->wait(kStepMs);
        remove_shared_memory_of(pid);
      }
    }
    client.reset();  // a client still running is killed here
    if (xvfb) {
      xvfb->signal(SIGTERM);
      xvfb->wait(kStepMs);
    }
  }

  // The operator logs a QSO with call: the client's Log QSO dialog
  // accepted, its datagrams passed on to port once the Logged ADIF has
  // come. A loaded machine has seen the client log before its dial
  // frequency was set (a QSO on 0.0015 MHz, which no log can hold): such an
  // attempt is not passed on, and the operator logs again once a Status
  // gives a dial in a band.
  void log_qso(const std::string& call, uint16_t port) {
    const std::string main = find_window(home.path(), display, "by K1JT", now_ms() + kStepMs);
    ASSERT_FALSE(main.empty()) << "no main window";
    std::string adif;
    for (int attempt = 0; attempt < 3 && logged_band.empty(); ++attempt) {
      server.configure(call, "JO62");
      // The client answers the new DX call with a Status; the dial it gives
      // is waited for (up to a few seconds).
      const int64_t status_deadline = now_ms() + 10000;
      for (int type = 0; type != -1;) {
        type = server.next(status_deadline);
        if (type != 1) continue;
        const auto st = exchange::decode_wsjtx(server.last);
        if (st && !band_code_for_hz(static_cast<int64_t>(st->dial_hz)).empty()) break;
      }
      const int64_t deadline = now_ms() + kStepMs;
      xdotool(home.path(), display, {"windowfocus", main});
      xdotool(home.path(), display, {"key", "--window", main, "alt+q"});
      const std::string dialog = find_window(home.path(), display, "Log QSO", deadline);
      ASSERT_FALSE(dialog.empty()) << "no Log QSO dialog";
      // Without a window manager the dialog stays black until it is moved.
      xdotool(home.path(), display, {"windowmove", dialog, "10", "10"});
      xdotool(home.path(), display, {"windowfocus", dialog});
      xdotool(home.path(), display, {"key", "--window", dialog, "Return"});
      std::vector<std::string> sent;
      int type;
      while ((type = server.next(deadline)) != 12) {
        ASSERT_NE(type, -1) << "no Logged ADIF from the client";
        sent.push_back(server.last);
      }
      sent.push_back(server.last);
      // The band the client logged (its dial: 20 m as configured, though a
      // loaded machine has seen it start elsewhere).
      const auto m = exchange::decode_wsjtx(server.last);
      ASSERT_TRUE(m);
      adif = m->adif;
      const exchange::AdiFile f = exchange::parse_adi(m->adif);
      ASSERT_EQ(f.records.size(), 1u);
      logged_band = exchange::band_code_of_adif(f.records[0].get("BAND").value_or(""));
      if (logged_band.empty()) continue;
      for (const std::string& d : sent) udp_send({"127.0.0.1", port}, d);
    }
    ASSERT_FALSE(logged_band.empty()) << adif;
  }

  // The client's shared memory is named after its rig name: one of its own
  // for every run, so runs in parallel (and other users' clients) never meet.
  const std::string kRig = "RIV" + std::to_string(::getpid()) + "-" + std::to_string(now_ms() % 100000);
  TempDir home;
  ClientServer server;
  std::unique_ptr<ChildProcess> xvfb, client;
  std::string display;
  std::string logged_band;  // as stored ("14 ")
};

TEST_F(WsjtxClient, LogsIntoRivanto) {
  // RIVANTO, with any screen up: its key-wait loops read the listener.
  TestStation s;
  s.use_tiny_tables();
  std::string why;
  s.st.io.udp = UdpListener::open("127.0.0.1:0", &why);
  ASSERT_TRUE(s.st.io.udp) << why;
  log_qso("DL1ABC", s.st.io.udp->port());
  ASSERT_TRUE(s.st.io.udp->wait(kStepMs));
  refresh_status_line(s.st);
  const auto log = s.read_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(fixed::raw(log[0].callsign), "DL1ABC    ");
  EXPECT_EQ(fixed::raw(log[0].mode_code), "FT8");
  EXPECT_EQ(fixed::raw(log[0].band_code), logged_band);
  EXPECT_EQ(fixed::raw(log[0].locator), "JO62  ");
  EXPECT_EQ(log[0].country_no, 2);
  // No decode, so the dialog's reports are empty: no report.
  EXPECT_EQ(fixed::raw(log[0].rst_sent), "------");
  EXPECT_EQ(s.text(1, 18, 8), "DL1ABC 1");
}

TEST_F(WsjtxClient, LogsThroughRivlogListen) {
  TempDir station;
  ASSERT_FALSE(write_prefix_file(station.path() / kPrefixFileName, {prefix_entry("I", 1), prefix_entry("DL", 2)}));
  ASSERT_FALSE(write_country_file(station.path() / kCountryFileName,
                                  {country_entry("DL", 2, "GERMANIA"), country_entry("I", 1, "ITALIA")}));
  ChildProcess listen(station.path(), {std::string(RIV_BINARY_DIR) + "/rivlog", "listen", "--log", "PROVA", "--udp",
                                       "127.0.0.1:0"});
  auto line = listen.err_line(kStepMs);
  ASSERT_TRUE(line && line->find("port ") != std::string::npos);
  const auto port = static_cast<uint16_t>(std::stoi(line->substr(line->find("port ") + 5)));
  log_qso("DL2XYZ", port);
  line = listen.out_line(kStepMs);
  ASSERT_TRUE(line) << listen.err_line(0).value_or("");
  EXPECT_NE(line->find("1 DL2XYZ "), std::string::npos) << *line;
  EXPECT_NE(line->find(" " + fixed::rtrim(logged_band) + " FT8 ------ ------"), std::string::npos) << *line;
  listen.signal(SIGTERM);
  EXPECT_EQ(listen.wait(kStepMs), 0);
  EXPECT_EQ(LogFile(station.path(), "PROVA").qso_count(), 1);
}

}  // namespace

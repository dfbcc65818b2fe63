// The packet terminal on a DX-cluster node over TCP: a fake node on
// 127.0.0.1 (ephemeral port) speaks telnet to the terminal.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "common/prefix_table.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"
#include "logbook/packet/packet_session.h"
#include "logbook/packet/spot_check.h"
#include "platform/rig.h"
#include "platform/serial_tcp.h"
#include "support/station.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::string_literals;

// A listening socket on 127.0.0.1 at a port the system picks, one client at
// a time.
class FakeNode {
 public:
  explicit FakeNode(int backlog = 4) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_, backlog);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~FakeNode() {
    drop();
    close(listen_);
  }
  int port() const { return port_; }
  std::string address() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

  // Waits (at most 2 s) for the terminal's connection.
  bool accept_client() {
    pollfd p{listen_, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) return false;
    client_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    heard_.clear();
    return client_ >= 0;
  }
  // Sends bytes and waits (at most 2 s) until the terminal's line holds
  // received text (the session pumps the socket when asked).
  void say(std::string_view bytes, PacketSession& s) {
    ASSERT_EQ(send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    const auto end = SteadyClock::now() + std::chrono::seconds(2);
    while (!s.data_waiting() && SteadyClock::now() < end) poll(nullptr, 0, 1);
  }
  // What the node has received, after waiting (at most 2 s) for `last`.
  std::string heard(std::string_view last = {}) {
    const auto end = SteadyClock::now() + std::chrono::seconds(2);
    for (;;) {
      char buf[512];
      ssize_t k;
      while (client_ >= 0 && (k = recv(client_, buf, sizeof buf, MSG_DONTWAIT)) > 0)
        heard_.append(buf, static_cast<size_t>(k));
      if (last.empty() || heard_.find(last) != std::string::npos || SteadyClock::now() >= end) return heard_;
      pollfd p{client_, POLLIN, 0};
      poll(&p, 1, 20);
    }
  }
  // Closes the connection and waits until the terminal's socket has seen it.
  void drop() {
    if (client_ < 0) return;
    close(client_);
    client_ = -1;
    poll(nullptr, 0, 20);
  }

 private:
  int listen_ = -1, client_ = -1, port_ = 0;
  std::string heard_;
};

// A station whose COM1 is the fake node; four countries, some .dx cells set.
struct NodeBench {
  NodeBench() {
    st.config.com_port = '1';
    fixed::set(st.config.com_speed, "9600");
    fixed::set(st.config.own_call, "IK0ABC");
    // The TNC options must not reach a node.
    st.config.start_tnc = st.config.stop_tnc = st.config.auto_reconnect = 'S';
    ts.write_file("start.tnc", "MYCALL IK0ABC\r\n");
    ts.write_file("stop.tnc", "MONITOR ON\r\n");
    st.io.settings.com1 = node.address();
    ts.write_log({make_qso("21.12.26", "1000", "14", "CW", "HC2XX")});
    EXPECT_FALSE(write_country_file(ts.dir() / "paesi.dat",
                                    {country_entry("HC", 1, "ECUADOR", "SA"), country_entry("DL", 2, "GERMANY", "EU"),
                                     country_entry("3B8", 3, "MAURITIUS", "AF"), country_entry("EA", 4, "SPAIN", "EU")}));
    EXPECT_FALSE(write_prefix_file(ts.dir() / "prefissi.dat",
                                   {prefix_entry("3B8", 3), prefix_entry("DL", 2), prefix_entry("EA", 4), prefix_entry("HC", 1)}));
    load_prefix_tables(st);
    std::string dx(kDxFileSize, '\0');
    dx[0 * 39 + 19] = 'C';  // Ecuador, 21 MHz CW (slot 20)
    dx[1 * 39 + 0] = 'W';   // Germany, 1.6 MHz phone
    dx[2 * 39 + 7] = 'X';   // Mauritius, 7 MHz CW (slot 8)
    ts.write_file("PROVA.dx", dx);
    session = install_packet(st);
  }
  HeadlessConsole& keys() { return ts.console; }
  // Bytes from the node, then one pass of the terminal's loop for each CR
  // and each dropped byte.
  HeadlessConsole& from_node(std::string bytes, int passes = 0) {
    for (char c : bytes) {
      auto b = static_cast<uint8_t>(c);
      if (b == '\r' || b < 32) ++passes;
    }
    keys().then([this, bytes] { node.say(bytes, *session); });
    for (int i = 0; i < std::max(passes, 1); ++i) keys().pause(0);
    return keys();
  }
  void run() {
    keys().type("Z");
    EXPECT_EQ(wait_key(st), 'Z');
  }
  std::string status() { return ts.text(1, 30, 31); }
  std::vector<std::string> buffer_records() {
    std::string b = ts.read_file("$buffer$.tmp");
    std::vector<std::string> out;
    for (size_t i = 0; i + 78 <= b.size(); i += 78) out.push_back(fixed::rtrim(b.substr(i, 78)));
    return out;
  }

  FakeNode node;
  TestStation ts;
  AppState& st = ts.st;
  std::shared_ptr<PacketSession> session;
};

const std::string kIacDoEcho = "\xff\xfd\x01", kIacWillSga = "\xff\xfb\x03", kIacWillEcho = "\xff\xfb\x01";
const std::string kSubNaws = "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s;

// The spot lines of the cluster note, as DXSpider sends them.
const std::vector<std::string> kSpots = {
    "DX de CT3FW:     21004.8  HC2AO        599 TKS(CW)QSL READ,QRZ.COM    2132Z",
    "DX de OK1TEH:   144000.0  C0NTEST      -> www.darkside.cz/qrv.php     1328Z JO70",
    "DX de DK7UK:     50099.0  EA5/ON4CAU   JN48QT<ES>IM98 QRP 5W LOOP ANT 1230Z JN48",
    "DX de DL6NAA: 10368887.0  DL7VTX/B     55s in JO50VFjo62 never hrd B4 1505Z",
    "DX de I2ABC:      7010.0  3B8CW        cq cq up 2                     0940Z",
};

TEST(PacketNode, ClusterSessionOverTcp) {
  NodeBench b;
  b.keys().press(key::kTab).then([&] {
    EXPECT_EQ(b.ts.text(23, 3, 15), " F10 Ricollega ");
    EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)),
              "*** Collegamento con il nodo 127.0.0.1:" + std::to_string(b.node.port()) + " in corso...");
    ASSERT_TRUE(b.node.accept_client());
  });
  b.keys().pause(0).then([&] {
    const std::string label = "127.0.0.1:" + std::to_string(b.node.port());
    EXPECT_EQ(b.status(), "═ CONNESSO a " + label + " " + repeat("═", 31 - 14 - static_cast<int>(label.size())));
    EXPECT_TRUE(b.st.packet.connected);
  });
  // Banner and prompt with telnet requests inside: refused, never shown.
  b.from_node("Welcome to IK2NODE" + kIacDoEcho + "\r\n" + kIacWillSga + kSubNaws + "login: " + kIacWillSga)
      .then([&] {
        EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)), "Welcome to IK2NODE");
        EXPECT_EQ(fixed::rtrim(b.ts.text(19, 2, 78)), "login:");
        // The first bytes the node gets are the refusals: no TNC start-up.
        EXPECT_EQ(b.node.heard("\xff\xfe\x03"), "\xff\xfc\x01\xff\xfe\x03");
      });
  b.keys().type("IK0ABC").press(key::kEnter).then([&] {
    EXPECT_EQ(b.node.heard("\r\n"), "\xff\xfc\x01\xff\xfe\x03" "IK0ABC\r\n");
  });
  b.from_node("Hello Mario, this is IK2NODE in Milano\r\nIK0ABC de IK2NODE 25-Dec-2026 0940Z dxspider >\r\n");

  // Each spot: the spot screen with the log's cells for its country.
  struct Shown {
    std::string call, freq, country;
    int row, col;  // a cell of the country panel
    std::string cell;
  };
  const Shown kShown[] = {
      {"HC2AO", "21004.8", "ECUADOR", 21, 44, "C"},
      {"C0NTEST", "144000.0", "", 0, 0, ""},
      {"EA5/ON4CAU", "50099.0", "SPAIN", 19, 20, " "},
      {"DL7VTX/B", "10368887.0", "GERMANY", 19, 20, "W"},
      {"3B8CW", "7010.0", "MAURITIUS", 21, 28, "X"},
  };
  for (size_t i = 0; i < kSpots.size(); ++i) {
    const Shown& s = kShown[i];
    b.from_node(kSpots[i] + "\r\n", -1).then([&, s] {
      EXPECT_EQ(b.ts.text(12, 11, 21), "Nominativo dello spot");
      EXPECT_EQ(fixed::rtrim(b.ts.text(12, 33, 18)), s.call);
      EXPECT_EQ(fixed::rtrim(b.ts.text(12, 62, 18)), s.freq);
      if (s.country.empty()) {
        EXPECT_NE(b.ts.screen().dump().find("ATTENZIONE"), std::string::npos);  // unknown prefix
      } else {
        EXPECT_EQ(b.ts.text(15, 34, static_cast<int>(s.country.size())), s.country);
        EXPECT_EQ(b.ts.text(s.row, s.col, 1), s.cell) << s.call;
      }
    });
    b.keys().press(key::kEsc).pause(0);
  }
  // WWV and announce lines are text; an over-long line with 8-bit and
  // control bytes fills 78-column pieces; then the node drops the link.
  const std::string wwv = "WWV de VE7CC <18>:   SFI=150, A=8, K=2, No Storms -> No Storms";
  const std::string ann = "To ALL de I2ABC: 6m open to EA8";
  std::string long_line;
  for (int i = 0; i < 200; ++i) long_line += static_cast<char>(i % 2 ? 'A' + i % 26 : 0xB0 + i % 3);
  b.from_node(wwv + "\r\n" + ann + "\r\n" + "\x1b[2J" + long_line + "\x1b[0m\a\r\n", 8).then([&] {
    EXPECT_EQ(fixed::rtrim(b.ts.text(14, 2, 78)), wwv);
    EXPECT_EQ(fixed::rtrim(b.ts.text(15, 2, 78)), ann);
    EXPECT_EQ(b.ts.text(16, 2, 3), "[2J");  // the escape byte is dropped, the rest is text
    EXPECT_EQ(b.status().substr(0, 15), "═ CONNESSO a ");
  });
  b.keys().then([&] { b.node.drop(); }).pause(0).pause(0).then([&] {
    EXPECT_EQ(b.status(), repeat("═", 5) + " DISCONNESSO " + repeat("═", 13));
    EXPECT_FALSE(b.st.packet.connected);
    EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)),
              "*** Collegamento con il nodo 127.0.0.1:" + std::to_string(b.node.port()) +
                  " perso. F10 per ricollegarti.");
  });
  // One key reconnects; the node gets nothing but what is typed.
  b.keys().press(kReconnectKey).then([&] { ASSERT_TRUE(b.node.accept_client()); });
  b.keys().pause(0).then([&] {
    EXPECT_EQ(b.status().substr(0, 15), "═ CONNESSO a ");
    EXPECT_EQ(b.node.heard(), "");
  });
  b.keys().type("SH/DX").press(key::kEnter).then([&] { EXPECT_EQ(b.node.heard("\r\n"), "SH/DX\r\n"); });
  // F9 says goodbye and closes; leaving sends no stop file.
  b.keys().press(key::kF9).then([&] {
    EXPECT_EQ(b.node.heard("bye\r\n"), "SH/DX\r\nbye\r\n");
    EXPECT_EQ(b.status(), repeat("═", 5) + " DISCONNESSO " + repeat("═", 13));
  });
  b.keys().then([&] {
    // The ReceiveBuffer holds the node's text without telnet bytes (the
    // prompt's line goes on with what follows it: the node does not echo).
    const std::vector<std::string> rec = b.buffer_records();
    ASSERT_EQ(rec.size(), 15u);
    EXPECT_EQ(rec[0], "Welcome to IK2NODE");
    EXPECT_EQ(rec[1], "login: Hello Mario, this is IK2NODE in Milano");
    const std::vector<std::string> spots(rec.begin() + 3, rec.begin() + 10);
    EXPECT_EQ(spots, (std::vector<std::string>{kSpots[0], kSpots[1].substr(0, 78), "70", kSpots[2].substr(0, 78),
                                                "48", kSpots[3], kSpots[4]}));
    EXPECT_EQ(rec[10], wwv);
    EXPECT_EQ(rec[11], ann);
    EXPECT_EQ(rec[12].size(), 78u);
    for (const auto& r : rec) EXPECT_EQ(r.find('\xff'), std::string::npos) << r;
  });
  b.keys().press(key::kEsc);
  b.run();
}

TEST(PacketNode, AutomaticLoginAnswersThePromptWithTheOwnCall) {
  NodeBench b;
  b.st.io.settings.cluster_login_auto = true;
  b.keys().press(key::kTab).then([&] { ASSERT_TRUE(b.node.accept_client()); });
  b.keys().pause(0);
  b.from_node("Please enter your call: ").then([&] { EXPECT_EQ(b.node.heard("\r\n"), "IK0ABC\r\n"); });
  b.keys().press(key::kEsc);
  b.run();
}

TEST(PacketNode, TheConnectionStaysUpInTheBackgroundAndALossIsShownOnReturn) {
  NodeBench b;
  b.keys().press(key::kTab).then([&] { ASSERT_TRUE(b.node.accept_client()); });
  b.keys().pause(0);
  b.from_node("first\r\n");
  b.keys().press(key::kTab);  // to the background: the link stays up
  b.run();
  EXPECT_TRUE(b.session->port_open());
  EXPECT_TRUE(b.st.packet.connected);

  const int sounds = b.ts.console.sounds;
  b.node.say("news\r\n", *b.session);
  refresh_status_line(b.st);
  EXPECT_EQ(b.ts.console.sounds, sounds + 5);
  EXPECT_EQ(b.ts.text(1, 7, 10), "QTC PACKET");
  b.node.drop();

  // Back in: what came meanwhile, then the loss.
  b.keys().press(key::kTab).pause(0).pause(0).pause(0).then([&] {
    EXPECT_EQ(fixed::rtrim(b.ts.text(17, 2, 78)), "news");
    EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)).substr(0, 30), "*** Collegamento con il nodo 1");
    EXPECT_EQ(b.ts.text(1, 35, 13), " DISCONNESSO ");
  });
  b.keys().press(key::kEsc);
  b.run();
  EXPECT_FALSE(b.session->port_open());
}

TEST(PacketNode, NodesThatDoNotConnectGiveAMessageAndTheKeyboardStaysLive) {
  // Nothing listens on a port just released: the connection is refused.
  int refused_port;
  {
    FakeNode gone;
    refused_port = gone.port();
  }
  {
    NodeBench b;
    b.st.io.settings.com1 = "tcp:127.0.0.1:" + std::to_string(refused_port);
    b.keys().press(key::kTab).pause(0).pause(0).then([&] {
      EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)),
                "*** Il nodo 127.0.0.1:" + std::to_string(refused_port) + " rifiuta il collegamento. F10 per riprovare.");
      EXPECT_EQ(b.ts.text(1, 35, 13), " DISCONNESSO ");
    });
    // A line typed meanwhile is not sent: a beep, and it stays on the input row.
    b.keys().type("SH/DX").press(key::kEnter).then([&] {
      EXPECT_EQ(b.ts.text(22, 2, 6), "SH/DX■");
      EXPECT_EQ(b.ts.beeps(), 2);  // the refusal's notice and the line
    });
    b.keys().press(key::kEsc);
    b.run();
  }
  {
    // A node whose queue of connections is full does not answer at all.
    NodeBench b;
    FakeNode busy(0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(busy.port()));
      connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers.push_back(fd);
    }
    poll(nullptr, 0, 50);
    b.st.io.settings.com1 = busy.address();
    b.keys().press(key::kTab).pause(1000);
    // The keyboard works while it is connecting.
    b.keys().press(key::kF4).then([&] { EXPECT_EQ(b.ts.text(24, 61, 2), "NO"); });
    b.keys().pause(kNodeAnswerMs).pause(0).then([&] {
      EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)),
                "*** Il nodo 127.0.0.1:" + std::to_string(busy.port()) + " non risponde. F10 per riprovare.");
    });
    b.keys().press(key::kEsc);
    b.run();
    for (int fd : fillers) close(fd);
  }
  {
    // An address that is not HOST:PORT is a port that is not available.
    NodeBench b;
    b.st.io.settings.com1 = "tcp:nodo-senza-porta";
    b.keys().press(key::kTab).then([&] { EXPECT_EQ(b.ts.text(13, 25, 32), "La porta COM1 non è disponibile!"); });
    b.keys().press(key::kEsc);
    b.run();
  }
}

TEST(PacketNode, EnterInTheSpotScreenTunesTheRadio) {
  NodeBench b;
  auto rig = open_hamlib_radio({1, "", 0});  // hamlib's dummy rig, in the process
  ASSERT_TRUE(rig);
  QuietRadio radio(std::move(rig), b.ts.clock);
  b.st.io.radio = &radio;
  b.keys().press(key::kTab).then([&] { ASSERT_TRUE(b.node.accept_client()); });
  b.keys().pause(0);
  b.from_node(kSpots[3] + "\r\n", -1).then([&] {
    EXPECT_EQ(b.ts.text(10, 11, 53), "Premi INVIO per sintonizzare la radio su questo spot.");
  });
  b.keys().press(kTuneKey).then([&] {
    EXPECT_EQ(fixed::rtrim(b.ts.text(10, 11, 62)), "Radio sintonizzata su 10368887.0 kHz.");
    EXPECT_EQ(radio.frequency_hz(), 10'368'887'000);
  });
  b.keys().press(key::kEsc).pause(0);
  // Without a radio the screen names no key.
  b.keys().then([&] { b.st.io.radio = nullptr; });
  b.from_node(kSpots[0] + "\r\n", -1).then([&] { EXPECT_EQ(b.ts.text(10, 11, 53), std::string(53, ' ')); });
  b.keys().press(key::kEsc).pause(0).press(key::kF9).press(key::kEsc);
  b.run();
}

// --- The telnet layer and the spot fields ------------------------------------------------

TEST(Telnet, NegotiationIsRefusedOnceAndLineEndsBecomeCarriageReturns) {
  const struct {
    std::string in, text, reply;
  } kCases[] = {
      {"abc\r\n", "abc\r\n", ""},
      {"abc\n", "abc\r\n", ""},
      {"a\r\0b"s, "a\rb", ""},
      {"\xff\xfd\x18\xff\xfd\x18x", "x", "\xff\xfc\x18"},      // DO twice: refused once
      {"\xff\xfb\x01\xff\xfe\x01\xff\xfc\x03", "", "\xff\xfe\x01"},  // WILL refused; DONT, WONT not answered
      {"\xff\xff\xff\xf1", "\xff", ""},                          // doubled IAC, NOP
      {"x\xff\xfa\x18\x01\xff\xff\xff\xf0y", "xy", ""},          // subnegotiation skipped
  };
  for (const auto& c : kCases) {
    TelnetFilter f;
    std::string text, reply;
    f.feed(c.in, text, reply);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(reply, c.reply);
    // Byte by byte, the same.
    TelnetFilter g;
    std::string t2, r2;
    for (char ch : c.in) g.feed(std::string_view(&ch, 1), t2, r2);
    EXPECT_EQ(t2, c.text);
    EXPECT_EQ(r2, c.reply);
  }
  EXPECT_EQ(telnet_outgoing("SH/DX\r"), "SH/DX\r\n");
  EXPECT_EQ(telnet_outgoing("a\r\nb\xff"), "a\r\nb\xff\xff");
}

TEST(Telnet, LoginPromptsAndNodeAddresses) {
  for (std::string p : {"login: ", "Please enter your call: ", "call:", "Please enter your callsign:"}) {
    LoginPrompt l;
    EXPECT_TRUE(l.feed("Welcome\r\n" + p)) << p;
    EXPECT_FALSE(l.feed(p));  // once
  }
  for (std::string p : {"Welcome to the node\r\n", "To ALL de K1CALL: hi\r\n", "login: ok\r\n"}) {
    LoginPrompt l;
    EXPECT_FALSE(l.feed(p)) << p;
  }
  auto a = parse_node_address("dxc.example.org:7300");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->host, "dxc.example.org");
  EXPECT_EQ(a->port, 7300);
  a = parse_node_address("[::1]:23");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->host, "::1");
  EXPECT_EQ(a->label(), "[::1]:23");
  for (std::string bad : {"", "host", "host:", ":7300", "host:0", "host:65536", "host:73x", "::1:23", "[::1]23"})
    EXPECT_FALSE(parse_node_address(bad)) << bad;
}

TEST(PacketSpot, FieldsThatTheFixedColumnsWouldCutAreTheLineWords) {
  const struct {
    std::string line, call, freq;
  } kCases[] = {
      {kSpots[0], "HC2AO", "21004.8"},
      {kSpots[1], "C0NTEST", "144000.0"},
      {kSpots[3], "DL7VTX/B", "10368887.0"},
      {"DX de DL1ABC-12:  14025.0  EA8XYZ       cq                 1200Z", "EA8XYZ", "14025.0"},
      {"DX de DL1ABC-12:10368887.0  DL7VTX/B     cq                1200Z", "DL7VTX/B", "10368887.0"},
      {"DX de OK1TEH:   144000.0  AB1CDEFGHIJKLMNOPQRS rest  1200Z", "AB1CDEFGHIJKLMNO", "144000.0"},
      {"DX de I2ABC:  24048100.0  OE5VRL/5      1200Z", "OE5VRL/5", "24048100.0"},
  };
  for (const auto& c : kCases) {
    SpotFields f = parse_spot(c.line + "\r");
    EXPECT_EQ(f.callsign, c.call) << c.line;
    EXPECT_EQ(f.frequency, c.freq) << c.line;
  }
}

}  // namespace

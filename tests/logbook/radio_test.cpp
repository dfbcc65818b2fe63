// The radio in QSO entry: band and mode starting values from a fake radio,
// from hamlib's dummy rig in the process and from a real rigctld over the
// network; a radio that stops answering.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "common/radio_codes.h"
#include "exchange/wsjtx_message.h"
#include "logbook/core/radio.h"
#include "logbook/core/udp_log.h"
#include "logbook/scrivi/entry.h"
#include "platform/rig.h"
#include "platform/udp_socket.h"
#include "support/station.h"

namespace {

// A radio under the test's control.
class FakeRadio : public Radio {
 public:
  // Calls are counted before the answers flag is looked at, so a mute radio still counts. This
  // lets a test tell a radio that was asked and failed from one that was not asked at all.
  std::optional<int64_t> frequency_hz() override {
    ++calls;
    return answers ? std::optional<int64_t>(hz) : std::nullopt;
  }
  std::optional<std::string> mode() override {
    ++calls;
    return answers ? std::optional<std::string>(mode_name) : std::nullopt;
  }
  bool set_frequency_hz(int64_t f) override {
    ++calls;
    if (answers) hz = f;
    return answers;
  }
  bool set_mode(std::string_view m) override {
    ++calls;
    if (answers) mode_name = std::string(m);
    return answers;
  }
  int64_t hz = 14025000;
  std::string mode_name = "CW";
  bool answers = true;
  int calls = 0;
};

// A station with a FakeRadio behind QuietRadio's pause.
struct FakeRadioStation {
  // The constructor body runs after the members are built, so the address of quiet is already good
  // to hand to the station here.
  FakeRadioStation() {
    s.use_tiny_tables();
    s.st.io.radio = &quiet;
  }
  TestStation s;
  // The order of these members matters: radio must bind to the object before quiet's initializer
  // moves the pointer away. The move changes the owner but not the object's address, so a test can
  // go on steering the fake through radio. The station comes first because quiet needs its clock.
  std::unique_ptr<FakeRadio> owned = std::make_unique<FakeRadio>();
  FakeRadio& radio = *owned;
  QuietRadio quiet{std::move(owned), s.clock};
};

TEST(RadioCodes, FrequenciesAndModesGiveTheLogCodes) {
  const struct {
    int64_t hz;
    std::string band;
  } kBands[] = {
      {1'800'000, "1.6"},      {1'799'999, ""},       {3'650'000, "3.5"},     {5'354'000, ""},
      {7'300'000, "7"},        {7'300'001, ""},       {10'136'000, "10"},     {14'074'000, "14"},
      {18'100'000, "18"},      {21'450'000, "21"},    {24'915'000, "24"},     {28'074'000, "28"},
      {50'313'000, "50"},      {70'200'000, "70"},    {144'300'000, "144"},   {222'100'000, "220"},
      {432'200'000, "432"},    {903'000'000, ""},     {1'296'200'000, "1K3"}, {2'320'200'000, "2K3"},
      {3'400'100'000, ""},     {5'760'200'000, "5K7"}, {10'368'887'000, "10K"}, {24'048'100'000, "24K"},
      {47'088'000'000, "47K"}, {76'032'000'000, ""},  {0, ""},
  };
  // Band edges belong to the band: 1'800'000 Hz gives "1.6" and one hertz less gives no code,
  // 7'300'000 gives "7" and one hertz more gives none. Frequencies between bands, and 0, give the
  // empty code too.
  for (const auto& c : kBands) EXPECT_EQ(band_code_for_hz(c.hz), c.band) << c.hz;
  const struct {
    std::string hamlib, code;
  } kModes[] = {{"USB", "SSB"}, {"LSB", "SSB"},  {"CW", "CW"},     {"CWR", "CW"},     {"FM", "FM"},
                {"AM", "AM"},   {"RTTY", "RTY"}, {"RTTYR", "RTY"}, {"PKTUSB", "DIG"}, {"PKTLSB", "DIG"},
                {"PKTFM", "DIG"}, {"WFM", ""},   {"SAM", ""},      {"", ""}};
  // Several radio modes fold into one log code, as USB and LSB into SSB. A mode with no
  // counterpart gives an empty code, which leaves the entry field as it would be without a radio.
  for (const auto& c : kModes) EXPECT_EQ(mode_code_for_radio(c.hamlib), c.code) << c.hamlib;
  const struct {
    std::string text;
    int64_t hz;
  } kKhz[] = {{"14025.0", 14'025'000}, {"10368887.0", 10'368'887'000}, {"7010", 7'010'000}, {"1825.55", 1'825'550},
              {"14O25.0", 0},          {"", 0},                         {".", 0},           {"1.2.3", 0},
              {"99999999999999999", 0}};
  // Decimals of a kHz count, so "1825.55" becomes 1'825'550 Hz. Text that is not one plain number
  // gives 0, and so does the last row, whose value times 1000 would not fit in an int64_t.
  for (const auto& c : kKhz) EXPECT_EQ(khz_text_to_hz(c.text), c.hz) << c.text;
}

// Writes one QSO through normal entry, accepting every starting value; the
// band and mode fields' starting texts are seen on row 10.
struct EntryRun {
  explicit EntryRun(TestStation& s) : s(s) {}
  // All keys and checks are queued before qso_entry() runs and uses them up. Each check sits just
  // before the empty text that accepts its field, so it sees the starting value. The lambdas hold
  // copies of the pointers, so both strings must outlive the call; they are filled in when it
  // returns.
  void first_qso(std::string* band_seen, std::string* mode_seen) {
    s.console.type("1");
    s.fields({"221226", "1030"});
    s.console.then([=, this] { *band_seen = field_text(16); });
    s.fields({""});
    s.console.then([=, this] { *mode_seen = field_text(21); });
    s.fields({"", "I1ABC", "", "", "", "", "", ""});
    s.console.press(key::kEsc);
    qso_entry(s.st);
  }
  // The open field's text without its cursor.
  std::string field_text(int col) {
    // Three columns are read. A short code shows the cursor inside them, so "7■ " is cut to "7"; a
    // code of three letters such as "DIG" pushes the cursor into the fourth column and is taken
    // whole.
    std::string t = s.text(10, col, 3);
    const size_t cursor = t.find("■");
    return fixed::rtrim(cursor == std::string::npos ? t : t.substr(0, cursor));
  }
  TestStation& s;
};

TEST(RadioEntry, BandAndModeStartFromTheRadioAndCanBeTypedOver) {
  FakeRadioStation f;
  TestStation& s = f.s;
  FakeRadio& radio = f.radio;
  radio.hz = 7'074'000;
  radio.mode_name = "PKTUSB";
  std::string band, mode;
  EntryRun(s).first_qso(&band, &mode);
  EXPECT_EQ(band, "7");
  EXPECT_EQ(mode, "DIG");
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 1u);
  // The record holds the codes at a fixed width of three, padded with blanks, while the screen
  // check above works on trimmed text.
  EXPECT_EQ(fixed::raw(log[0].band_code), "7  ");
  EXPECT_EQ(fixed::raw(log[0].mode_code), "DIG");

  // The operator types over them; a frequency outside every band and a mode
  // without a code leave the fields as without a radio (the last QSO's).
  radio.hz = 5'354'000;
  radio.mode_name = "WFM";
  s.console.type("1");
  s.fields({"221226", "1031"});
  s.console.then([&] { EXPECT_EQ(s.text(10, 16, 3), "7■ "); });
  // The backspace rubs out the offered "7" before "14" is typed; below, three of them clear "DIG".
  s.fields({"\b14"});
  // Four columns this time, because "DIG" fills three and the cursor stands in the next one.
  s.console.then([&] { EXPECT_EQ(s.text(10, 21, 4), "DIG■"); });
  s.fields({"\b\b\bCW", "DL1XYZ", "", "", "", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  log = s.read_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(fixed::raw(log[1].band_code), "14 ");
  EXPECT_EQ(fixed::raw(log[1].mode_code), "CW ");
  EXPECT_EQ(fixed::raw(log[1].rst_sent), "599   ");
}

TEST(RadioEntry, TheRadioWinsOverTheDigitalModeProgramsStatus) {
  FakeRadioStation f;
  TestStation& s = f.s;
  std::string why;
  // Port 0 lets the system pick a free port, which port() then tells to the sender.
  s.st.io.udp = UdpListener::open("127.0.0.1:0", &why);
  ASSERT_TRUE(s.st.io.udp) << why;
  exchange::WsjtxMessage status;
  status.type = exchange::WsjtxType::kStatus;
  status.dial_hz = 14'074'000;
  status.mode = "FT8";
  // The status is sent before entry starts and waits at the listener's socket until it is read.
  ASSERT_TRUE(udp_send({"127.0.0.1", s.st.io.udp->port()}, exchange::encode_wsjtx(status)));
  // The radio is on 7 MHz in CW while the status says 14 MHz and FT8, so the values seen show
  // which source won.
  f.radio.hz = 7'030'000;
  std::string band, mode;
  EntryRun(s).first_qso(&band, &mode);
  EXPECT_EQ(band, "7");
  EXPECT_EQ(mode, "CW");
  // A radio that does not answer leaves the program's band and mode.
  f.radio.answers = false;
  // No second status is sent: "14" and "FT8" come from the one before the first run. They cannot
  // come from the last QSO either, which was logged on 7 in CW.
  EntryRun(s).first_qso(&band, &mode);
  EXPECT_EQ(band, "14");
  EXPECT_EQ(mode, "FT8");
}

TEST(RadioEntry, ContestWritingTakesTheRadioForItsFirstQso) {
  FakeRadioStation f;
  TestStation& s = f.s;
  // The QSO already in the log is on 144 in SSB, so "432" and "CW" in the new one can only have
  // come from the radio.
  s.write_log({make_qso("22.12.26", "0900", "144", "SSB", "I1AAA")});
  f.radio.hz = 432'200'000;
  f.radio.mode_name = "CW";
  s.console.type("2");
  s.fields({"221226", "1100", "", "", "I1DDD", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(fixed::raw(log[1].band_code), "432");
  EXPECT_EQ(fixed::raw(log[1].mode_code), "CW ");
}

TEST(RadioEntry, ASilentRadioIsReportedOnceAndLeftAlone) {
  FakeRadioStation f;
  TestStation& s = f.s;
  FakeRadio& radio = f.radio;
  s.write_log({make_qso("21.12.26", "0900", "21", "SSB", "I1AAA")});
  radio.answers = false;
  s.console.type("1");
  s.fields({"221226", "1030"});
  s.console.then([&] {
    EXPECT_EQ(s.text(1, 53, 12), " RADIO MUTA ");
    EXPECT_EQ(s.text(10, 16, 3), "21■");  // as without a radio
    // The one failed question for the band starts the pause, and it is QuietRadio that holds back
    // the later ones.
    EXPECT_EQ(radio.calls, 1);
  });
  s.fields({""});
  // Not asked again for the mode, nor for the next QSO within the pause.
  s.console.then([&] { EXPECT_EQ(radio.calls, 1); });
  s.fields({"", "I1ABC", "", "", "", "", "", "", "1031", ""});
  s.console.then([&] {
    EXPECT_EQ(radio.calls, 1);
    radio.answers = true;
    radio.hz = 14'200'000;
    radio.mode_name = "USB";
    // The radio comes back while the second QSO's mode field is already open, so the third QSO is
    // the first to ask it again. Advancing the test clock ends the pause without real waiting.
    s.clock.advance_ms(10'000);
  });
  // It answers again: the report goes, the values come back.
  s.fields({"", "I1ABD", "", "", "", "", "", "", "1032"});
  s.console.then([&] {
    EXPECT_EQ(s.text(10, 16, 3), "14■");
    EXPECT_EQ(s.text(1, 53, 12), "════════════");
  });
  s.console.press(key::kEsc);
  qso_entry(s.st);
  // One beep for the whole session, although two QSOs were entered while the radio was mute.
  EXPECT_EQ(s.beeps(), 1);
}

TEST(RadioHamlib, DummyRigInTheProcessGivesBandAndMode) {
  auto r = open_hamlib_radio({1, "", 0, 300});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frequency_hz(), 145'000'000);  // the dummy's start
  ASSERT_TRUE(r->set_frequency_hz(3'650'000));
  ASSERT_TRUE(r->set_mode("LSB"));
  EXPECT_EQ(r->frequency_hz(), 3'650'000);
  EXPECT_EQ(r->mode(), "LSB");
  EXPECT_FALSE(open_hamlib_radio({0, "", 0, 300}));
  EXPECT_FALSE(open_hamlib_radio({999999, "", 0, 300}));  // no such model

  TestStation s;
  s.use_tiny_tables();
  // The rig still stands at 3'650'000 Hz in LSB from the calls above, which is why entry must
  // offer "3.5" and "SSB". From here on quiet owns it and r is empty.
  QuietRadio quiet(std::move(r), s.clock);
  s.st.io.radio = &quiet;
  std::string band, mode;
  EntryRun(s).first_qso(&band, &mode);
  EXPECT_EQ(band, "3.5");
  EXPECT_EQ(mode, "SSB");
}

// --- A real rigctld ------------------------------------------------------------------------

int free_port() {
  // The port in the address is left at zero, so bind() makes the kernel choose one and
  // getsockname() reads it back. The socket is closed again so that rigctld can bind the same
  // number.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

int connect_to(int port) {
  // On success the caller owns the descriptor and must close it. A refused connection gives -1
  // with the socket already closed, so the constructor below can try again and again.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

// rigctld -m 1 on a free loopback port, stopped at the end.
class Rigctld {
 public:
  static constexpr const char* kBinary = "/usr/bin/rigctld";
  Rigctld() : port_(free_port()) {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string p = std::to_string(port_);
      // execl() returns only when it fails. The child then leaves with _exit(), so that it does
      // not run the exit handlers or flush the buffers it shares with the test process.
      execl(kBinary, "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", p.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready when its port accepts.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Tries to connect about every 20 ms for up to five seconds. If nothing accepts by then,
    // ready_ stays false and the test stops at its first assertion.
    while (std::chrono::steady_clock::now() < end) {
      int fd = connect_to(port_);
      if (fd >= 0) {
        close(fd);
        ready_ = true;
        break;
      }
      poll(nullptr, 0, 20);
    }
  }
  ~Rigctld() { stop(); }
  void stop() {
    // The guard lets a test stop rigctld early and the destructor call this again. It also covers
    // a failed fork: kill() with a pid of -1 would signal all processes the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool ready() const { return ready_; }
  int port() const { return port_; }
  // One command on a connection of its own; the reply's first line.
  std::string ask(const std::string& command) {
    int fd = connect_to(port_);
    if (fd < 0) return "";
    (void)!write(fd, command.data(), command.size());
    std::string reply;
    char c;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 1000) > 0 && read(fd, &c, 1) == 1 && c != '\n') reply += c;
    close(fd);
    return reply;
  }

 private:
  int port_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST(RadioHamlib, RigctldOverTheNetworkAndWhenItDies) {
  if (!std::filesystem::exists(Rigctld::kBinary)) GTEST_SKIP() << "rigctld is not installed";
  Rigctld rigctld;
  ASSERT_TRUE(rigctld.ready());
  ASSERT_EQ(rigctld.ask("F 14074000\n"), "RPRT 0");
  ASSERT_EQ(rigctld.ask("M PKTUSB 3000\n"), "RPRT 0");

  TestStation s;
  s.use_tiny_tables();
  auto r = open_hamlib_radio({2, "127.0.0.1:" + std::to_string(rigctld.port()), 0, 300});
  ASSERT_TRUE(r);
  QuietRadio quiet(std::move(r), s.clock);
  s.st.io.radio = &quiet;
  std::string band, mode;
  EntryRun(s).first_qso(&band, &mode);
  EXPECT_EQ(band, "14");
  EXPECT_EQ(mode, "DIG");

  // Tuning to a spot of 10 GHz reaches the rig.
  EXPECT_TRUE(tune_radio(s.st, "10368887.0"));
  // The question goes over a connection of its own, so it shows what the rig really holds.
  // 10368887.0 kHz is 10'368'887'000 Hz, more than 32 bits can carry.
  EXPECT_EQ(rigctld.ask("f\n"), "10368887000");

  // rigctld dies: the next QSO reports it once and keeps the last values.
  rigctld.stop();
  s.console.type("1");
  s.fields({"221226", "1031"});
  s.console.then([&] {
    EXPECT_EQ(s.text(1, 53, 12), " RADIO MUTA ");
    EXPECT_EQ(s.text(10, 16, 4), "14■ ");
  });
  s.fields({"", ""});
  s.console.then([&] { EXPECT_TRUE(quiet.silent()); });
  s.console.press(key::kEsc);
  qso_entry(s.st);
  // The test clock has not been advanced, so the pause still holds and tuning fails at once.
  EXPECT_FALSE(tune_radio(s.st, "14025.0"));  // left alone: no call
}

}  // namespace

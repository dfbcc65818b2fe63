/*
 * Runs the packet terminal against a fake TNC and compares the screen, the receive buffer and the
 * bytes put on the line with exact expectations. A test queues keys, incoming bytes and callbacks
 * on the headless console, and run() then plays them through the logbook's key wait, where TAB
 * opens the terminal. Checks inside callbacks see the terminal while it is open; checks after
 * run() see what it left behind. A pseudo-terminal carries the traffic in most tests, and a
 * scripted line replaces it where writes have to time out. The column rules of spot lines are also
 * checked directly, without a terminal.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/prefix_table.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"
#include "logbook/packet/packet_session.h"
#include "logbook/packet/spot_check.h"
#include "support/station.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Attributes in the PC text layout: the low four bits are the foreground, the next three the
// background, and the top bit blinks. 0x9F is blink 0x80 plus blue 0x10 plus bright white 0x0F.
constexpr uint8_t kReceived = 0x1B;   // light cyan on blue
constexpr uint8_t kCursor = 0x9F;     // blinking bright white on blue
constexpr uint8_t kKeyLabel = 0x7F;   // bright white on grey
constexpr uint8_t kMenuText = 0x70;   // black on grey
constexpr uint8_t kToggle = 0x7A;     // light green on grey
constexpr uint8_t kFrame = 0x1E;      // yellow on blue

// The TNC: the master end of a pseudo-terminal whose slave is the terminal's
// COM1. The test keeps a slave descriptor of its own to see what has reached
// the line.
class FakeTnc {
 public:
  FakeTnc() {
    // Raw mode passes bytes unchanged: no echo back to the master, no waiting for a complete line,
    // no CR turned into LF. The exact byte comparisons depend on it.
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    // If no pseudo-terminal can be had, path_ stays empty and the session has no device to open.
    if (openpty(&master_, &slave_, name, &raw, nullptr) == 0) path_ = name;
    // heard() reads until nothing is left; on a blocking master that last read would hang the
    // test.
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~FakeTnc() {
    close(master_);
    close(slave_);
  }
  const std::string& path() const { return path_; }

  // Sends text to the terminal and waits (at most 2 s) until the line holds it.
  void say(std::string_view text) {
    // Bytes still unread from earlier calls count too, so the wait is for growth by text.size(),
    // not for a total. Nothing may read the slave during the wait, or the count never gets there
    // and the assertion below fails.
    const int before = queued();
    // The ASSERT macros return from the function they stand in, which is why say() must return
    // void.
    ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const auto end = SteadyClock::now() + std::chrono::seconds(2);
    while (queued() < before + static_cast<int>(text.size()) && SteadyClock::now() < end) poll(nullptr, 0, 1);
    ASSERT_GE(queued(), before + static_cast<int>(text.size()));
  }
  // Everything the terminal sent so far, after waiting (at most 2 s) for
  // `last` to arrive.
  std::string heard(std::string_view last) {
    // The deadline bounds the wait when the expected bytes never come; the text gathered so far is
    // returned then, so the caller's comparison shows what is different.
    const auto end = SteadyClock::now() + std::chrono::seconds(2);
    for (;;) {
      char buf[512];
      ssize_t k;
      while ((k = read(master_, buf, sizeof buf)) > 0) heard_.append(buf, static_cast<size_t>(k));
      // heard_ is never cleared, so a caller compares with the traffic since the line was made,
      // not since its last call.
      if (heard_.find(last) != std::string::npos || SteadyClock::now() >= end) return heard_;
      pollfd p{master_, POLLIN, 0};
      poll(&p, 1, 20);
    }
  }

 private:
  // Counts the input waiting on the slave side without consuming it, so the session still gets
  // every byte.
  int queued() {
    int n = 0;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }
  // The slave descriptor held here also keeps the line alive when the session closes its own: on
  // Linux, reading a master whose slave is closed everywhere gives an error, and tests call
  // heard() after the terminal has ended.
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::string heard_;
};

// A line under the test's control, for failures a pseudo-terminal cannot make.
class ScriptedLine : public SerialLine {
 public:
  // A failing write records nothing, so sent holds just the bytes that were accepted.
  SerialStatus write(std::string_view bytes) override {
    if (fail) return SerialStatus::kTimeout;
    sent.append(bytes);
    return SerialStatus::kOk;
  }
  int waiting() override { return static_cast<int>(incoming.size()); }
  int read_byte() override {
    if (incoming.empty()) return -1;
    // The cast keeps byte 0xFF at 255; as a signed char it would become -1, the value that means
    // no data.
    int b = static_cast<uint8_t>(incoming.front());
    incoming.pop_front();
    return b;
  }
  void say(std::string_view s) { incoming.insert(incoming.end(), s.begin(), s.end()); }
  bool fail = false;
  std::string sent;
  std::deque<char> incoming;
};

// A station with log PROVA, COM1 at 9600 baud on the fake TNC, and the
// session installed in its hooks.
struct Bench {
  // Without an opener the session opens the path in settings.com1, here the pseudo-terminal. The
  // three TNC options start at 'N', so a test that wants start.tnc, stop.tnc or reconnection
  // switches them on before the terminal opens.
  explicit Bench(SerialOpener opener = {}) {
    st.config.com_port = '1';
    fixed::set(st.config.com_speed, "9600");
    st.config.start_tnc = st.config.stop_tnc = st.config.auto_reconnect = 'N';
    st.io.settings.com1 = tnc.path();
    ts.write_log({make_qso("21.12.26", "1000", "14", "CW", "EA8AAA")});
    session = install_packet(st, std::move(opener));
    // A mark on the logbook's screen: finding it again after the terminal is left shows that the
    // old screen came back.
    put(st, 5, 5, "MENU", kYellow, kBlue);
  }
  HeadlessConsole& keys() { return ts.console; }
  // Bytes from the TNC, then enough passes of the terminal's loop to take
  // them all (it turns to the keyboard after every CR and dropped byte).
  HeadlessConsole& from_tnc(std::string text) {
    // "C\x07D\r\n" gives 3 passes: one to start with, one for CR, one for LF. BEL adds none
    // because the terminal does not drop it. Too few passes would let the next callback run before
    // the text is on the screen.
    int passes = 1;
    for (char c : text) {
      auto b = static_cast<uint8_t>(c);
      if (b == '\r' || (b < 32 && b != 7)) ++passes;
    }
    // The text is captured by value because the callback runs when the script is played, long
    // after from_tnc() has returned.
    keys().then([this, text] { tnc.say(text); });
    for (int i = 0; i < passes; ++i) keys().pause(0);
    return keys();
  }
  // A key-wait loop of the logbook, where TAB opens the terminal; the script
  // ends with the key that ends the wait.
  void run() {
    // If the terminal were still open when the script reaches "Z", it would take the key itself,
    // so getting 'Z' back also shows that control returned to the logbook.
    keys().type("Z");
    EXPECT_EQ(wait_key(st), 'Z');
  }
  // The file is a run of 78-byte records with no separators; an incomplete tail is ignored.
  // Padding is kept, so expected records must be padded to 78 as well.
  std::vector<std::string> buffer_records() {
    std::string b = ts.read_file("$buffer$.tmp");
    std::vector<std::string> out;
    for (size_t i = 0; i + 78 <= b.size(); i += 78) out.push_back(b.substr(i, 78));
    return out;
  }

  // st is a reference into ts, so ts has to be declared, and therefore built, before it.
  TestStation ts;
  AppState& st = ts.st;
  FakeTnc tnc;
  std::shared_ptr<PacketSession> session;
};

const std::string kOpening = "\x03\r" "C\r";  // command mode, then the link state

// --- Opening and leaving --------------------------------------------------------

TEST(PacketTerminal, FreshStartDrawsTheTerminalAndLeavingEndsTheRun) {
  Bench b;
  b.keys().press(key::kTab).then([&] {
    EXPECT_EQ(b.ts.text(1, 1, 6), "╔════ ");  // the StatusLine date follows
    EXPECT_EQ(b.ts.text(1, 18, 1), "═");
    // The 31 columns are 5 bars, 13 characters of text and 13 bars, which puts the text at column
    // 35, where other tests look for it.
    EXPECT_EQ(b.ts.text(1, 30, 31), repeat("═", 5) + " DISCONNESSO " + repeat("═", 13));
    EXPECT_EQ(b.ts.text(1, 76, 5), "════╗");
    EXPECT_EQ(b.ts.text(2, 1, 80), "║" + std::string(78, ' ') + "║");
    // The number counts the characters on the input row; with its blanks it starts at column 39,
    // after the corner and 37 bars.
    EXPECT_EQ(b.ts.text(20, 1, 42), "╠" + repeat("═", 37) + " 0 " + "═");
    EXPECT_EQ(b.ts.text(23, 80, 1), "╝");
    EXPECT_EQ(b.ts.text(22, 2, 1), "■");
    EXPECT_EQ(b.ts.screen().attr(22, 2), kCursor);
    EXPECT_EQ(b.ts.screen().attr(10, 40), kReceived);
    EXPECT_EQ(b.ts.row(24),
              " F1Help     F2VerificaSpot:SI       F3Disco:NO       F4Bell:SI      F5Stampa:NO ");
    EXPECT_EQ(b.ts.row(25), " F6Rivedi   F7VerificaNominativo    F8Command        F9Disconnetti  TAB-ESCi    ");
    EXPECT_EQ(b.ts.screen().attr(24, 2), kKeyLabel);
    EXPECT_EQ(b.ts.screen().attr(24, 4), kMenuText);
    // These are the columns where the SI and NO values of row 24 begin.
    for (int col : {28, 45, 61, 78}) EXPECT_EQ(b.ts.screen().attr(24, col), kToggle) << col;
    // Column 72 is the hyphen in TAB-ESC, so the label colour runs on between the two key names.
    EXPECT_EQ(b.ts.screen().attr(25, 72), kKeyLabel);
    EXPECT_TRUE(b.st.packet.terminal_on_screen);
    EXPECT_TRUE(b.session->port_open());
    EXPECT_TRUE(b.ts.exists("$buffer$.tmp"));
  });
  b.keys().press(key::kEsc);
  b.run();
  EXPECT_EQ(b.tnc.heard(kOpening), kOpening);
  EXPECT_FALSE(b.session->port_open());
  EXPECT_FALSE(b.st.packet.terminal_on_screen);
  EXPECT_FALSE(b.ts.exists("$buffer$.tmp"));
  EXPECT_EQ(b.ts.text(5, 5, 4), "MENU");
}

TEST(PacketTerminal, StartAndStopFilesGoToTheTncWithoutLineFeeds) {
  Bench b;
  b.st.config.start_tnc = b.st.config.stop_tnc = 'S';
  b.ts.write_file("start.tnc", "MYCALL IK0ABC\r\nMONITOR OFF\n");
  b.ts.write_file("STOP.TNC", "MONITOR ON\r\n");  // a name copied from a DOS disk
  b.keys().press(key::kTab).then([&] {
    EXPECT_EQ(b.ts.text(12, 33, 16), "Attendere prego.");
    EXPECT_EQ(b.ts.text(14, 23, 37), "Sto inviando al TNC il file START.TNC");
    EXPECT_EQ(b.ts.text(16, 33, 16), repeat("═", 16));
    // The input cursor is hidden while the file is being sent and comes back after the pause.
    EXPECT_EQ(b.ts.text(22, 2, 1), " ");
  });
  b.keys().press(key::kF10);  // ends the one-second pause early
  b.keys().then([&] {
    EXPECT_EQ(b.ts.text(12, 33, 16), std::string(16, ' '));
    EXPECT_EQ(b.ts.text(22, 2, 1), "■");
  });
  b.keys().press(key::kEsc).then([&] {
    EXPECT_EQ(b.ts.text(14, 23, 36), "Sto inviando al TNC il file STOP.TNC");
  });
  b.keys().press(key::kF10);
  b.run();
  // CRs are sent and LFs dropped. MONITOR OFF ends in a bare LF in the file, so it goes out with
  // no CR of its own and the opening bytes follow it directly.
  EXPECT_EQ(b.tnc.heard("MONITOR ON\r"),
            "\x03\r" "MYCALL IK0ABC\rMONITOR OFF" + kOpening + "\x03\r" "MONITOR ON\r");
  EXPECT_FALSE(b.session->port_open());
}

// --- Link ---------------------------------------------------------------------------

TEST(PacketTerminal, ConnectMessageGivesTheLinkedCallsign) {
  Bench b;
  // For the long case the 15 characters after "CONNECTED to " are "IK2ABC-15 via I"; taking one
  // off leaves "IK2ABC-15 via ", whose final blank is part of the stored value.
  const struct {
    std::string line;
    std::string call;
  } kCases[] = {
      {"*** CONNECTED to IK2ABC\r", "IK2ABC"},
      // More than 15 characters follow: 15, trailing blanks off, one more off.
      {"*** CONNECTED to IK2ABC-15 via IR2UBX\r", "IK2ABC-15 via "},
      // The TNC's own answer to "C".
      {"Link state is: CONNECTED to IW0QRZ-2\r", "IW0QRZ-2"},
  };
  b.keys().press(key::kTab);
  for (const auto& c : kCases) {
    b.from_tnc(c.line).then([&] {
      EXPECT_TRUE(b.st.packet.connected) << c.line;
      EXPECT_EQ(b.st.packet.linked_call, c.call) << c.line;
      EXPECT_EQ(b.ts.text(1, 30, 13), "═ CONNESSO a ");
      // " CONNESSO a " and the bar before it fill columns 30 to 42, so the callsign starts at 43.
      EXPECT_EQ(b.ts.text(1, 43, static_cast<int>(c.call.size()) + 1), c.call + " ");
      EXPECT_EQ(b.ts.screen().attr(1, 43), kFrame);
    });
    b.from_tnc("*** DISCONNECTED\r").then([&] {
      EXPECT_FALSE(b.st.packet.connected);
      EXPECT_EQ(b.st.packet.linked_call, "");
      EXPECT_EQ(b.ts.text(1, 30, 31), repeat("═", 5) + " DISCONNESSO " + repeat("═", 13));
    });
  }
  b.keys().press(key::kEsc);
  b.run();
  EXPECT_EQ(b.ts.console.sounds, 12);  // four beeps per connection, bell on
  std::string expected = kOpening;
  // Each connection sends 0x03 and CONV to enter converse mode; the last 0x03 answers the
  // disconnection. The literals are split because C is a hex digit and "\x03C" would be read as
  // one escape.
  for (int i = 0; i < 3; ++i) expected += "\x03" "CONV\r" "\x03";
  EXPECT_EQ(b.tnc.heard(expected), expected);
}

TEST(PacketTerminal, UnexpectedDisconnectReconnectsButF9DoesNot) {
  Bench b;
  b.st.config.auto_reconnect = 'S';
  b.keys().press(key::kTab);
  b.from_tnc("*** CONNECTED to IK2ABC\r");
  // An automatic reconnection: the callsign of the first connection stays.
  b.from_tnc("*** CONNECTED to IR2UBX\r").then([&] { EXPECT_EQ(b.st.packet.linked_call, "IK2ABC"); });
  // A disconnect typed by hand in command mode counts as unexpected.
  b.keys().press(key::kF8).type("D").press(key::kEnter);
  // connected goes false but linked_call is kept, since it is the callsign the session now calls
  // again. After F9 the same message clears it.
  b.from_tnc("*** DISCONNECTED\r").then([&] {
    EXPECT_FALSE(b.st.packet.connected);
    EXPECT_EQ(b.st.packet.linked_call, "IK2ABC");
  });
  b.from_tnc("*** CONNECTED to IK2ABC\r").then([&] { EXPECT_TRUE(b.st.packet.connected); });
  b.keys().press(key::kF9);
  b.from_tnc("*** DISCONNECTED\r").then([&] { EXPECT_EQ(b.st.packet.linked_call, ""); });
  b.keys().type("X").press(key::kEnter).press(key::kEsc);
  b.run();
  // In order: the opening, CONV for each of the two connect messages, F8's 0x03 and CR, the typed
  // D, 0x03 with the automatic call, CONV again, F9's 0x03 and D, then a lone 0x03 for the
  // disconnection. No second call follows F9; the typed X comes next.
  const std::string expected = kOpening + "\x03" "CONV\r" "\x03" "CONV\r" "\x03\r" "D\r" "\x03" "C IK2ABC\r" +
                               "\x03" "CONV\r" "\x03" "D\r" "\x03" "X\r";
  EXPECT_EQ(b.tnc.heard("X\r"), expected);
}

// --- Receiving -----------------------------------------------------------------------

TEST(PacketTerminal, ReceivedBytesReachTheWindowAndTheBuffer) {
  Bench b;
  b.keys().press(key::kTab);
  b.from_tnc("A\x07" "B\r").then([&] { EXPECT_EQ(b.ts.console.sounds, 1); });  // bell on
  b.keys().press(key::kF4);
  b.from_tnc("C\x07" "D\r\n");  // bell off: the music note
  // 0x01, 0x0C and 0x1B are dropped and leave no gap, so "EF" is what remains.
  b.from_tnc("\x01" "E\x0c" "F\x1b\r");
  b.from_tnc(std::string(78, 'x') + "\r");
  b.from_tnc(std::string(80, 'y') + "\r").then([&] {
    EXPECT_EQ(b.ts.console.sounds, 1);
    // A BEL that sounds leaves a blank on the screen but nothing in the buffer, which holds "AB".
    // With the bell off it is kept in both, as the note character, 0x0E in the file.
    EXPECT_EQ(b.ts.text(13, 2, 4), "A B ");
    EXPECT_EQ(b.ts.text(14, 2, 4), "C♫D ");
    EXPECT_EQ(b.ts.text(15, 2, 3), "EF ");
    EXPECT_EQ(b.ts.text(16, 2, 78), std::string(78, 'x'));
    EXPECT_EQ(b.ts.text(17, 2, 78), std::string(78, 'y'));
    EXPECT_EQ(b.ts.text(18, 2, 3), "yy ");
    EXPECT_EQ(b.ts.text(19, 2, 78), std::string(78, ' '));
    EXPECT_EQ(b.ts.screen().attr(13, 2), kReceived);
    // Seven records against six rows on the screen: a line of exactly 78 characters fills its
    // record, and the CR after it writes a blank one that the window does not show. The 80 y's
    // make a full record and one with the remaining two.
    const std::vector<std::string> expected = {
        fixed::pad("AB", 78),           fixed::pad("C\x0e" "D", 78), fixed::pad("EF", 78),
        std::string(78, 'x'),           std::string(78, ' '),        std::string(78, 'y'),
        fixed::pad("yy", 78)};
    EXPECT_EQ(b.buffer_records(), expected);
    EXPECT_EQ(b.session->buffer_lines, 7);
  });
  b.keys().press(key::kEsc);
  b.run();
}

TEST(PacketTerminal, CaptureAndPrintTakeTheLinesWhileOn) {
  Bench b;
  // The file is named after the station's date as year-month-day. It exists beforehand to show
  // that capture appends.
  b.ts.write_file("26-12-22.txt", "earlier\r\n");
  b.keys().press(key::kTab).press(key::kF3).press(key::kF5).then([&] {
    EXPECT_EQ(b.ts.text(24, 45, 2), "SI");
    EXPECT_EQ(b.ts.text(24, 78, 2), "SI");
  });
  // Control bytes and trailing blanks are left out of the captured line, which ends in CR LF on
  // disk and printer alike.
  b.from_tnc("\x01" "CQ de\x0a IK0ABC   \r");
  b.keys().press(key::kF3).press(key::kF5).then([&] {
    EXPECT_EQ(b.ts.text(24, 45, 2), "NO");
    EXPECT_EQ(b.ts.text(24, 78, 2), "NO");
  });
  b.from_tnc("not kept\r");
  b.keys().press(key::kEsc);
  b.run();
  EXPECT_EQ(b.ts.read_file("26-12-22.txt"), "earlier\r\nCQ de IK0ABC\r\n");
  EXPECT_EQ(b.ts.printer.data, "CQ de IK0ABC\r\n");
  EXPECT_EQ(b.ts.printer.jobs_begun, 1);
  EXPECT_EQ(b.ts.printer.jobs_ended, 1);
}

TEST(PacketTerminal, ReviewShowsTheReceiveBufferPageByPage) {
  Bench b;
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r";
  b.keys().press(key::kTab);
  b.from_tnc(lines);
  // Builds a callback for one expected page. The strings are copied into it because it runs during
  // run(), after this call's arguments are gone; an arrow replaced by bars means there is nothing
  // further that way.
  auto page = [&](const std::string& top, const std::string& up, const std::string& down) {
    return [&b, top, up, down] {
      EXPECT_EQ(b.ts.text(1, 31, 21), " BUFFER DI RICEZIONE ");
      EXPECT_EQ(fixed::rtrim(b.ts.text(2, 2, 78)), top);
      EXPECT_EQ(b.ts.text(25, 9, 3), up);
      EXPECT_EQ(b.ts.text(25, 69, 3), down);
    };
  };
  // The window has 23 rows, 2 to 24. It opens with the last row empty, so of 30 lines it shows 9
  // to 30.
  b.keys().press(key::kF6).then(page("line 9", " ↑ ", " ↓ ")).then([&] {
    EXPECT_EQ(fixed::rtrim(b.ts.text(23, 2, 78)), "line 30");
    EXPECT_EQ(b.ts.text(24, 2, 78), std::string(78, ' '));
    EXPECT_EQ(b.ts.screen().attr(25, 10), kCursor);
  });
  b.keys().press(key::kHome).then(page("line 1", "═══", " ↓ "));
  b.keys().press(key::kDown).then(page("line 2", " ↑ ", " ↓ "));
  // A page moves by 23 lines: 2 + 23 = 25 here, and 29 - 23 = 6 for PgUp below.
  b.keys().press(key::kPgDn).then(page("line 25", " ↑ ", " ↓ "));
  // End puts the last line at the top, with the rows under it blank.
  b.keys().press(key::kEnd).then(page("line 30", " ↑ ", "═══")).then([&] {
    EXPECT_EQ(b.ts.text(3, 2, 78), std::string(78, ' '));
  });
  b.keys().press(key::kUp).then(page("line 29", " ↑ ", " ↓ "));
  b.keys().press(key::kPgUp).then(page("line 6", " ↑ ", " ↓ "));
  b.keys().press(key::kEsc).then([&] { EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)), "line 30"); });
  b.keys().press(key::kEsc);
  b.run();
}

// --- Typing -----------------------------------------------------------------------------

TEST(PacketTerminal, TypedLinesWrapComeBackWithBackspaceAndAreRecalled) {
  Bench b;
  const std::string a77(77, 'a');
  b.keys().press(key::kTab).type(a77).then([&] {
    // The input row spans columns 2 to 79, so after 77 characters the cursor stands on the last
    // one and the line has not wrapped yet.
    EXPECT_EQ(b.session->input_column, 79);
    EXPECT_EQ(b.ts.text(20, 39, 4), " 77 ");
    EXPECT_EQ(b.ts.text(22, 79, 1), "■");
  });
  b.keys().type("b").then([&] {
    // The 78th character fills the row, which moves up to row 21 while the count starts again from
    // 0.
    EXPECT_EQ(b.ts.text(21, 2, 78), a77 + "b");
    EXPECT_EQ(b.ts.text(22, 2, 78), "■" + std::string(77, ' '));
    EXPECT_EQ(b.ts.text(20, 39, 4), " 0 ═");
  });
  // Deleting across the wrap takes off the "b" and brings the rest of the row back down.
  b.keys().press(key::kBackspace).then([&] {
    EXPECT_EQ(b.ts.text(21, 2, 78), std::string(78, ' '));
    EXPECT_EQ(b.ts.text(22, 2, 78), a77 + "■");
    EXPECT_EQ(b.session->input_column, 79);
  });
  b.keys().press(key::kEnter).then([&] {
    EXPECT_EQ(b.ts.text(21, 2, 78), a77 + " ");
    EXPECT_EQ(b.ts.text(22, 2, 2), "■ ");
  });
  b.keys().type("hello").press(key::kEnter);
  b.keys().press(key::kUp).then([&] { EXPECT_EQ(b.session->input_line, "hello"); });
  b.keys().press(key::kUp).then([&] { EXPECT_EQ(b.ts.text(22, 2, 78), a77 + "■"); });
  b.keys().press(key::kUp).then([&] { EXPECT_EQ(b.session->input_line, a77); });  // stays on the oldest
  // The first Down goes from the oldest line to "hello", the second past the newest to an empty
  // input row.
  b.keys().press(key::kDown).press(key::kDown).then([&] {
    EXPECT_EQ(b.session->input_line, "");
    EXPECT_EQ(b.ts.text(22, 2, 78), "■" + std::string(77, ' '));
  });
  // A long line goes out with a one-second pause after 78 bytes.
  b.keys().type(std::string(100, 'z')).press(key::kEnter).pause(1000);
  for (int i = 1; i <= 21; ++i) b.keys().type(std::to_string(i)).press(key::kEnter);
  b.keys().press(key::kEsc);
  b.run();
  std::string expected = kOpening + a77 + "\r" + "hello\r" + std::string(100, 'z') + "\r";
  for (int i = 1; i <= 21; ++i) expected += std::to_string(i) + "\r";
  EXPECT_EQ(b.tnc.heard("21\r"), expected);
  // 24 lines were sent and the history keeps the last 20, numbered from 1: the first three and "1"
  // have dropped out, so entry 1 is "2" and entry 20 is "21".
  EXPECT_EQ(b.session->history_count, 20);
  EXPECT_EQ(b.session->command_history[1], "2");
  EXPECT_EQ(b.session->command_history[20], "21");
}

// --- Background -------------------------------------------------------------------------

TEST(PacketTerminal, LinkStaysUpInTheBackgroundWithItsAlertAndEndsAtExit) {
  Bench b;
  b.st.config.start_tnc = b.st.config.stop_tnc = 'S';
  b.ts.write_file("start.tnc", "K\r");
  b.ts.write_file("stop.tnc", "MONITOR ON\r");
  b.keys().press(key::kTab).press(key::kF10);
  b.from_tnc("*** CONNECTED to IK2ABC\r");
  b.from_tnc("first\r");
  b.keys().press(key::kTab);  // leaves with the link up
  b.run();
  EXPECT_TRUE(b.session->port_open());
  EXPECT_TRUE(b.st.packet.connected);
  EXPECT_FALSE(b.st.packet.terminal_on_screen);
  EXPECT_EQ(b.ts.text(5, 5, 4), "MENU");
  EXPECT_TRUE(b.ts.exists("$buffer$.tmp"));

  // Traffic in the background: five beeps once, "QTC PACKET" until the
  // terminal is next left.
  const int sounds = b.ts.console.sounds;
  b.tnc.say("news\r");
  refresh_status_line(b.st);
  refresh_status_line(b.st);
  EXPECT_EQ(b.ts.console.sounds, sounds + 5);
  EXPECT_TRUE(b.st.packet.data_alert);
  EXPECT_EQ(b.ts.text(1, 7, 10), "QTC PACKET");
  EXPECT_EQ(b.ts.screen().attr(1, 7), kCursor);

  // Back in: the same screen with what arrived meanwhile, no start.tnc.
  b.keys().press(key::kTab).then([&] {
    // Checked before the first pass of the loop: the screen is as it was left, and "news" is still
    // waiting on the line.
    EXPECT_EQ(b.ts.text(1, 31, 19), " CONNESSO a IK2ABC ");
    EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)), "first");
  });
  b.keys().pause(0).then([&] { EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)), "news"); });
  // With the link up ESC goes to the background, as TAB does, so the port is still open below.
  b.keys().press(key::kEsc);
  b.run();
  EXPECT_FALSE(b.st.packet.data_alert);
  // The alert takes the place of the date in the status line; leaving the terminal clears it and
  // the date returns.
  EXPECT_EQ(b.ts.text(1, 7, 10), "22.12.2026");
  EXPECT_TRUE(b.session->port_open());

  // Leaving the logbook: "S" disconnects, stop.tnc follows, the run ends.
  b.keys().type("S").pause(1000).type("N");
  EXPECT_TRUE(exit_program(b.st));
  const std::string tail = "\x03" "D\r" "\x03\r" "MONITOR ON\r";
  const std::string heard = b.tnc.heard(tail);
  // The bytes of start.tnc appear once although the terminal was opened twice: coming back to a
  // live link sends no opening sequence.
  EXPECT_EQ(heard, "\x03\r" "K\r" + kOpening + "\x03" "CONV\r" + tail);
  EXPECT_FALSE(b.session->port_open());
  EXPECT_FALSE(b.st.packet.connected);
  EXPECT_FALSE(b.ts.exists("$buffer$.tmp"));
}

TEST(PacketTerminal, NextVisitAfterTheExitDialogsDisconnectStartsANewRun) {
  Bench b;
  b.keys().press(key::kTab).press(key::kF3).press(key::kF5);
  b.from_tnc("*** CONNECTED to IK2ABC\r");
  b.keys().press(key::kTab);
  b.run();
  // "S" to "Vuoi disconnettere (S/N)?" without stop.tnc, then ESC at the
  // backup question: back in the menu with the port still open.
  b.st.packet.disconnect();
  b.st.packet.connected = false;
  // Only the disconnect command has gone out; the port is not closed by it, so the next visit has
  // to notice that the run is over.
  EXPECT_EQ(b.tnc.heard("\x03" "D\r"), kOpening + "\x03" "CONV\r" "\x03" "D\r");
  // Meanwhile the configuration moves COM1 to another device.
  FakeTnc other;
  b.st.io.settings.com1 = other.path();

  b.keys().press(key::kTab).then([&] {
    // Opening the terminal now ends the old run first, so the print job closes and capture falls
    // back to NO before the new port is used.
    EXPECT_EQ(b.ts.printer.jobs_ended, 1);  // the old run's print job is over
    EXPECT_EQ(b.ts.text(24, 45, 2), "NO");
  });
  b.from_tnc("late\r");  // to the old device: nobody reads it now
  b.keys().press(key::kF3);
  b.keys().then([&] { other.say("new\r"); }).pause(0).pause(0);
  b.keys().press(key::kEsc);
  b.run();
  EXPECT_EQ(other.heard(kOpening), kOpening);
  // Both runs append to the same day's file, but "late" is missing because it went to the old
  // device.
  EXPECT_EQ(b.ts.read_file("26-12-22.txt"), "*** CONNECTED to IK2ABC\r\nnew\r\n");
  EXPECT_EQ(b.ts.printer.data, "*** CONNECTED to IK2ABC\r\n");
  EXPECT_EQ(b.ts.printer.jobs_ended, 1);
}

// --- Spots ------------------------------------------------------------------------------

// A DX-cluster line: spotter in 9 columns, frequency right-aligned in 9,
// two blanks, the spotted callsign, comment and time.
std::string spot_line(const std::string& freq, const std::string& call) {
  // The callsign starts at offset 26, which is 6 + 9 + 9 + 2. freq may have at most 9 characters:
  // beyond that the unsigned subtraction wraps and the string constructor throws.
  return "DX de " + fixed::pad("IK2ABC:", 9) + std::string(9 - freq.size(), ' ') + freq + "  " +
         fixed::pad(call, 13) + fixed::pad("CW up 5", 31) + "1200Z\r";
}

TEST(PacketSpot, FieldsComeFromFixedColumnsAfterDxDe) {
  const struct {
    std::string line;
    std::string call, freq;
  } kCases[] = {
      {spot_line("14025.0", "EA8XYZ"), "EA8XYZ", "14025.0"},
      {"*** " + spot_line("1825.5", "IK2ABC/EA8"), "IK2ABC/EA8", "1825.5"},
      {"DX de IK2ABC:    14O25.x  EA8XYZ\r", "EA8XYZ", "14O25.x"},  // kept as text
      {"DX de IK2ABC:    14025.0\r", "", "14025.0"},                // too short for a callsign
  };
  // Offsets count from "DX de", not from the start of the line, so the "*** " in front of the
  // second case changes nothing.
  for (const auto& c : kCases) {
    SpotFields f = parse_spot(c.line);
    EXPECT_EQ(f.callsign, c.call) << c.line;
    EXPECT_EQ(f.frequency, c.freq) << c.line;
  }
}

TEST(PacketSpot, SpotsAreShownOncePerVisitWithTheCountryCells) {
  Bench b;
  ASSERT_FALSE(write_country_file(b.ts.dir() / "paesi.dat",
                                  {country_entry("EA8", 1, "CANARY ISLANDS", "AF"), country_entry("I", 2, "ITALY", "EU")}));
  ASSERT_FALSE(write_prefix_file(b.ts.dir() / "prefissi.dat", {prefix_entry("EA8", 1), prefix_entry("I", 2)}));
  load_prefix_tables(b.st);
  // Each country has 39 bytes and country n starts at (n - 1) * 39, so Italy, number 2, starts at
  // 39. In the cells set here, phone is at offset 0 and CW at 1 and 13.
  std::string dx(kDxFileSize, '\0');
  dx[0] = 'C';       // 1.6 MHz phone
  dx[13] = 'W';      // 14 MHz CW
  dx[39 + 1] = 'X';  // Italy, 1.6 MHz CW
  b.ts.write_file("PROVA.dx", dx);

  auto not_shown = [&] { EXPECT_EQ(b.ts.text(12, 11, 21), std::string(21, ' ')); };
  b.keys().press(key::kTab);
  b.from_tnc(spot_line("14025.0", "EA8XYZ")).then([&] {
    EXPECT_EQ(b.ts.text(1, 33, 16), " File PROVA.LOG ");
    EXPECT_EQ(b.ts.text(25, 33, 16), " ESC per uscire ");
    EXPECT_EQ(b.ts.text(12, 11, 21), "Nominativo dello spot");
    EXPECT_EQ(b.ts.text(12, 52, 9), "Frequenza");
    EXPECT_EQ(b.ts.text(12, 33, 6), "EA8XYZ");
    EXPECT_EQ(b.ts.text(12, 62, 7), "14025.0");
    EXPECT_EQ(b.ts.text(3, 4, 74), "I dati che compaiono nella finestra sottostante sono tratti dal file  .LOG");
    EXPECT_EQ(b.ts.text(6, 4, 74), "paese ospitante deve precedere quello personale. Se lo spot non è conforme");
    EXPECT_EQ(b.ts.screen().attr(3, 4), kReceived);
    EXPECT_EQ(b.ts.text(15, 21, 3), "EA8");
    EXPECT_EQ(b.ts.text(15, 34, 14), "CANARY ISLANDS");
    EXPECT_EQ(b.ts.text(15, 66, 2), "AF");
    EXPECT_EQ(b.ts.text(19, 20, 1), "C");
    EXPECT_EQ(b.ts.text(21, 36, 1), "W");
    // Italy's X belongs in this same cell; blank here shows that the panel reads the record of the
    // spotted country.
    EXPECT_EQ(b.ts.text(21, 20, 1), " ");
  });
  b.keys().press(key::kEsc).then([&] {
    EXPECT_EQ(b.ts.text(1, 35, 13), " DISCONNESSO ");
    const std::string spot = spot_line("14025.0", "EA8XYZ");
    // The last character of the spot is its CR, which is not shown.
    EXPECT_EQ(fixed::rtrim(b.ts.text(18, 2, 78)), fixed::rtrim(spot.substr(0, spot.size() - 1)));
  });
  // The cluster repeats it: not shown again in this visit.
  b.from_tnc(spot_line("14025.0", "EA8XYZ")).then(not_shown);
  // Same callsign, another frequency: shown, and it closes by itself after a minute.
  b.from_tnc(spot_line("14026.0", "EA8XYZ")).then([&] { EXPECT_EQ(b.ts.text(12, 62, 7), "14026.0"); });
  // 61 seconds is just past the one-minute limit, and no key is pressed.
  b.keys().pause(61000).then([&] { EXPECT_EQ(b.ts.text(1, 35, 13), " DISCONNESSO "); });
  // A portable call is attributed by its beginning: the home country.
  b.from_tnc(spot_line("7005.0", "IK2ABC/EA8")).then([&] {
    EXPECT_EQ(b.ts.text(15, 34, 5), "ITALY");
    EXPECT_EQ(b.ts.text(21, 20, 1), "X");
  });
  b.keys().press(key::kEsc);
  // Spot check off: nothing shown, nor later when it is back on.
  b.keys().press(key::kF2).then([&] { EXPECT_EQ(b.ts.text(24, 28, 2), "NO"); });
  b.from_tnc(spot_line("3505.0", "EA8ZZZ")).then(not_shown);
  b.keys().press(key::kF2).pause(0).then(not_shown);
  b.keys().press(key::kEsc);
  b.run();
  // All five spot lines are in the buffer, including the repeated one and the one received with
  // the check off: those conditions affect just the spot screen.
  EXPECT_EQ(b.session->buffer_lines, 5);
}

TEST(PacketSpot, LastSpotBelongsToOneVisit) {
  Bench b;
  const std::string spot = spot_line("14025.0", "EA8XYZ");
  b.keys().press(key::kTab);
  // The link makes TAB leave the terminal in the background, so the second visit belongs to the
  // same run and just the visit is new.
  b.from_tnc("*** CONNECTED to IK2ABC\r");
  b.from_tnc(spot).press(key::kEsc);  // shown, then closed
  b.keys().press(key::kTab);          // to the background
  b.run();
  b.keys().press(key::kTab);
  b.from_tnc(spot).then([&] { EXPECT_EQ(b.ts.text(12, 11, 21), "Nominativo dello spot"); });
  // The first ESC closes the spot screen, the second leaves the terminal.
  b.keys().press(key::kEsc).press(key::kEsc);
  b.run();
}

// --- Failures ---------------------------------------------------------------------------

// A line whose every write times out.
std::unique_ptr<SerialLine> dead_line(const std::string&, int) {
  auto l = std::make_unique<ScriptedLine>();
  l->fail = true;
  return l;
}

TEST(PacketFailures, EachFailureShowsItsMessageAndEndsTheRun) {
  const struct {
    const char* name;
    SerialOpener opener;
    std::function<void(Bench&)> setup;
    int row, col;
    std::string message;
  } kCases[] = {
      {"no port", {}, [](Bench& b) { b.st.config.com_port = '-'; }, 15, 24, "Non è specificata la porta seriale."},
      {"missing device", {}, [](Bench& b) { b.st.io.settings.com1 = (b.ts.dir() / "ttyS0").string(); }, 13, 25,
       "La porta COM1 non è disponibile!"},
      {"no speed", {}, [](Bench& b) { fixed::set(b.st.config.com_speed, "-----"); }, 13, 25,
       "La porta COM1 non è disponibile!"},
      {"time-out while opening", dead_line, [](Bench&) {}, 13, 25, "Il TNC è spento o non collegato!"},
  };
  for (const auto& c : kCases) {
    Bench b(c.opener);
    // The settings change after the session is installed and still take effect, because they are
    // read when TAB opens the port.
    c.setup(b);
    b.keys().press(key::kTab).then([&] {
      // The width is taken from the CP437 form, where "è" is one byte and one screen cell; in
      // UTF-8 it is two bytes and the count would be too large.
      EXPECT_EQ(b.ts.text(c.row, c.col, static_cast<int>(cp437::from_utf8(c.message).size())), c.message) << c.name;
      EXPECT_EQ(b.ts.screen().attr(c.row, c.col), 0x70) << c.name;
    });
    b.keys().press(key::kEsc);
    b.run();
    EXPECT_FALSE(b.session->port_open()) << c.name;
    EXPECT_FALSE(b.st.packet.terminal_on_screen) << c.name;
    EXPECT_FALSE(b.st.device_aborted) << c.name;
    EXPECT_EQ(b.ts.text(5, 5, 4), "MENU") << c.name;
  }
}

TEST(PacketFailures, TimeOutInTheLoopClearsTheWindowAndEndsTheRun) {
  // The session owns the line; this pointer is set when TAB runs the opener and is good until the
  // line is closed, so it is used only inside callbacks.
  ScriptedLine* line = nullptr;
  Bench b([&](const std::string&, int) {
    auto l = std::make_unique<ScriptedLine>();
    line = l.get();
    return std::unique_ptr<SerialLine>(std::move(l));
  });
  b.keys().press(key::kTab).then([&] { line->say("*** CONNECTED to IK2ABC\r"); }).pause(0);
  b.keys().then([&] { line->say("hello\r"); }).pause(0).then([&] {
    EXPECT_TRUE(b.st.packet.connected);
    EXPECT_EQ(b.ts.text(18, 2, 5), "hello");
    // From here each write times out. F8 is the next key that writes, so the failure comes up in
    // the middle of a run with the link established.
    line->fail = true;
  });
  b.keys().press(key::kF8).then([&] {
    EXPECT_EQ(b.ts.text(13, 25, 32), "Il TNC è spento o non collegato!");
    EXPECT_EQ(b.ts.text(10, 35, 12), " ATTENZIONE ");
    EXPECT_EQ(b.ts.text(18, 2, 5), "     ");
    EXPECT_EQ(b.ts.text(22, 2, 1), " ");
    EXPECT_TRUE(b.st.device_aborted);
    // F8's own bytes are absent because the failed write recorded nothing.
    EXPECT_EQ(line->sent, kOpening + "\x03" "CONV\r");
  });
  b.keys().press(key::kEsc);
  b.run();  // the line is closed now
  EXPECT_FALSE(b.session->port_open());
  // No disconnect message ever arrived; the failure itself has to clear the link state.
  EXPECT_FALSE(b.st.packet.connected);
  EXPECT_FALSE(b.st.packet.terminal_on_screen);
  EXPECT_FALSE(b.st.device_aborted);
  EXPECT_FALSE(b.ts.exists("$buffer$.tmp"));
  EXPECT_EQ(b.ts.text(5, 5, 4), "MENU");
}

}  // namespace

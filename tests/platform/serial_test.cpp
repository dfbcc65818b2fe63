#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/serial_port.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;

// A pseudo-terminal standing for the serial device: the test holds the
// master (the TNC's end) and a slave descriptor of its own for the line's
// settings.
struct Pty {
  int master = -1, slave = -1;
  std::string path;
  Pty() {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // What the line sent: waits at most 2 s for n bytes.
  std::string take(size_t n) {
    std::string got;
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (got.size() < n && Clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[256];
      ssize_t k = read(master, buf, sizeof buf);
      if (k > 0) got.append(buf, static_cast<size_t>(k));
    }
    return got;
  }
};

// Waits at most 2 s until the line holds n received bytes.
bool holds(SerialLine& line, int n) {
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (line.waiting() < n) {
    if (Clock::now() >= end) return false;
    poll(nullptr, 0, 1);
  }
  return true;
}

TEST(SerialLineTest, OpensRaw8N1AtTheSpeedAndMovesBytesBothWays) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  auto line = open_serial_line(pty.path, 9600);
  ASSERT_TRUE(line);

  termios t{};
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CLOCAL);   // carrier and data-set-ready ignored
  EXPECT_FALSE(t.c_cflag & HUPCL);   // closing keeps the TNC's link
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_iflag & (ICRNL | IXON));
  EXPECT_FALSE(t.c_oflag & OPOST);

  // Bytes go out untranslated: CR alone, Ctrl-C, a CP437 letter.
  const std::string out = "\x03" "C IK2ABC\r\x8A";
  EXPECT_EQ(line->write(out), SerialStatus::kOk);
  EXPECT_EQ(pty.take(out.size()), out);

  // Nothing waiting: reading does not block.
  EXPECT_EQ(line->waiting(), 0);
  EXPECT_EQ(line->read_byte(), -1);
  const std::string in = "A\r\n\x07\xff";
  ASSERT_EQ(write(pty.master, in.data(), in.size()), static_cast<ssize_t>(in.size()));
  ASSERT_TRUE(holds(*line, 5));
  std::string got;
  for (int b; (b = line->read_byte()) >= 0;) got += static_cast<char>(b);
  EXPECT_EQ(got, in);
  EXPECT_EQ(line->waiting(), 0);
}

TEST(SerialLineTest, RefusesMissingDevicesOrdinaryFilesAndUnknownSpeeds) {
  TempDir tmp;
  const std::string file = (tmp.path() / "not-a-tty").string();
  { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
  EXPECT_FALSE(open_serial_line((tmp.path() / "ttyS9").string(), 9600));
  EXPECT_FALSE(open_serial_line(file, 9600));
  Pty pty;
  EXPECT_FALSE(open_serial_line(pty.path, 300));
  EXPECT_TRUE(open_serial_line(pty.path, 19200));

  const struct {
    const char* text;
    int baud;
  } kCases[] = {{"1200", 1200}, {"1800", 1800}, {"2400", 2400}, {"4800", 4800}, {"9600", 9600},
                {"19200", 19200}, {"-----", 0}, {"", 0}, {"300", 0}, {"9600 ", 0}};
  for (const auto& c : kCases) EXPECT_EQ(serial_speed(c.text), c.baud) << c.text;
}

TEST(SerialLineTest, WriteFailsWhenTheDeviceTakesNothingOrIsGone) {
  Pty pty;
  auto line = open_serial_line(pty.path, 9600, 100);
  ASSERT_TRUE(line);
  // The TNC's end reads nothing: the driver's buffer fills and the write
  // gives up after the limit instead of hanging.
  EXPECT_EQ(line->write(std::string(1 << 20, 'x')), SerialStatus::kTimeout);

  // The device goes away: a failure, never a success.
  Pty gone;
  auto orphan = open_serial_line(gone.path, 9600, 100);
  ASSERT_TRUE(orphan);
  close(gone.master);
  gone.master = -1;
  EXPECT_NE(orphan->write("D\r"), SerialStatus::kOk);
}

}  // namespace

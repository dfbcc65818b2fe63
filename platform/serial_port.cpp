/*
 * Opens a terminal device in raw mode and wraps its descriptor in a line object with bounded
 * writes and buffered, non-blocking reads. Opening turns the speed into a termios constant,
 * configures the descriptor and hands it to the line, which closes it at the end. Writing goes
 * through a shared loop that takes the actual send call and the line check as functions, so other
 * descriptors can use it too.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCtsPollMs = 10;  // modem lines give no event to wait on

class TermiosLine : public SerialLine {
 public:
  // Takes ownership of fd, which the destructor closes; copying is deleted because two owners
  // would close it twice.
  TermiosLine(int fd, int write_wait_ms) : fd_(fd), wait_ms_(write_wait_ms) {}
  ~TermiosLine() override { ::close(fd_); }
  TermiosLine(const TermiosLine&) = delete;
  TermiosLine& operator=(const TermiosLine&) = delete;

  SerialStatus write(std::string_view bytes) override {
    return write_all_within(
        fd_, bytes, wait_ms_, [this](std::string_view rest) { return ::write(fd_, rest.data(), rest.size()); },
        [this] { return clear_to_send(); });
  }

  int waiting() override {
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) < 0) queued = 0;
    // Bytes already moved into buf_ are no longer in the driver's count, so both are added.
    return static_cast<int>(len_ - pos_) + queued;
  }

  int read_byte() override {
    if (pos_ == len_) {
      ssize_t n;
      do {
        n = ::read(fd_, buf_.data(), buf_.size());
      } while (n < 0 && errno == EINTR);
      // End of input, an empty line and a read error all come back as -1.
      if (n <= 0) return -1;
      pos_ = 0;
      len_ = static_cast<size_t>(n);
    }
    return buf_[pos_++];
  }

 private:
  // Devices without modem lines (pseudo-terminals, some adapters) are always
  // clear to send.
  bool clear_to_send() const {
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) < 0) return true;
    return (bits & TIOCM_CTS) != 0;
  }

  int fd_;
  int wait_ms_;
  std::array<uint8_t, 4096> buf_{};
  size_t pos_ = 0, len_ = 0;
};

speed_t speed_constant(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return B0;
  }
}

}  // namespace

SerialStatus write_all_within(int fd, std::string_view bytes, int write_wait_ms,
                              const std::function<ssize_t(std::string_view)>& put,
                              const std::function<bool()>& clear_to_send) {
  size_t done = 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(write_wait_ms);
  while (done < bytes.size()) {
    // Rounded up, so a remaining 0.4 ms counts as 1: the waits below then sleep instead of
    // spinning with a zero time-out.
    const int left_ms =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (clear_to_send && !clear_to_send()) {
      if (left_ms <= 0) return SerialStatus::kTimeout;
      ::poll(nullptr, 0, std::min(left_ms, kCtsPollMs));
      continue;
    }
    const ssize_t n = put(bytes.substr(done));
    if (n > 0) {
      done += static_cast<size_t>(n);
      // Progress restarts the limit, so a long text may take longer than write_wait_ms in total as
      // long as bytes keep going.
      deadline = Clock::now() + std::chrono::milliseconds(write_wait_ms);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The buffer is full: wait for room, as long as the limit allows.
      if (left_ms <= 0) return SerialStatus::kTimeout;
      pollfd p{fd, POLLOUT, 0};
      // When this wait runs out, the loop still offers the bytes once more before it reports the
      // time-out.
      const int r = ::poll(&p, 1, left_ms);
      if (r < 0 && errno != EINTR) return SerialStatus::kFault;
      if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return SerialStatus::kFault;
      continue;
    }
    return SerialStatus::kFault;
  }
  return SerialStatus::kOk;
}

int serial_speed(std::string_view text) {
  static constexpr struct {
    std::string_view text;
    int baud;
  } kSpeeds[] = {{"1200", 1200}, {"1800", 1800}, {"2400", 2400}, {"4800", 4800}, {"9600", 9600}, {"19200", 19200}};
  for (const auto& s : kSpeeds)
    if (s.text == text) return s.baud;
  return 0;
}

std::unique_ptr<SerialLine> open_serial_line(const std::string& device, int baud, int write_wait_ms) {
  const speed_t speed = speed_constant(baud);
  // B0 is the marker for a speed outside the table; termios itself takes it as a request to hang
  // up.
  if (speed == B0) return nullptr;
  // Without O_NONBLOCK the open could wait for carrier; O_NOCTTY keeps the device from becoming
  // the controlling terminal of the program.
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios t{};
  if (::tcgetattr(fd, &t) < 0) {
    ::close(fd);
    return nullptr;
  }
  ::cfmakeraw(&t);
  // The size bits are cleared before CS8 is set, and clearing HUPCL keeps the modem lines raised
  // on close.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | HUPCL);
  t.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, speed) < 0 || ::cfsetospeed(&t, speed) < 0 || ::tcsetattr(fd, TCSANOW, &t) < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<TermiosLine>(fd, write_wait_ms);
}

// The serial line of the packet TNC (COM1 or COM2 of the PC, a device path
// on this machine): raw 8 data bits, no parity, 1 stop bit at 1200..19200
// baud. Writes wait a bounded time for clear-to-send and then fail with the
// device time-out; reads never block. The terminal works on SerialLine, so
// tests can hand it a pseudo-terminal or a line that fails on demand.
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

enum class SerialStatus {
  kOk,
  kTimeout,  // the device was not clear to send within the limit
  kFault,    // the device failed (unplugged, hung up)
};

enum class LinkState { kConnecting, kUp, kDown };
enum class LinkEnd {
  kNone,
  kNoName,   // the node's name cannot be resolved
  kRefused,  // the node refused the connection or cannot be reached
  kLost,     // the node closed the connection or it broke
  kClosed,   // closed by hang_up
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Sends all of bytes, in order. Each part waits at most the line's limit
  // for the device to take it; nothing is retried after a failure.
  virtual SerialStatus write(std::string_view bytes) = 0;
  // Received bytes waiting to be read.
  virtual int waiting() = 0;
  // One received byte (0..255), or -1 when none is waiting. Never blocks.
  virtual int read_byte() = 0;

  // A line to a network node instead of a device (see serial_tcp.h). A
  // device line is always up and has nothing to reconnect.
  virtual bool is_network() const { return false; }
  virtual LinkState link_state() { return LinkState::kUp; }
  // Why a network line went down; kNone while it is connecting or up.
  virtual LinkEnd link_end() const { return LinkEnd::kNone; }
  // Starts a new connection attempt of a line that is down (never blocks).
  virtual void reconnect() {}
  // Closes the connection; the line is down until reconnect.
  virtual void hang_up() {}
};

// The clear-to-send limit of every write.
constexpr int kSerialWriteWaitMs = 7000;

// Writes all of bytes to the non-blocking descriptor fd through put (one
// ::write or ::send of what is left, returning what that returns). While fd
// is full, or clear_to_send (when given) says the far end holds the line,
// it waits, at most write_wait_ms since the last bytes went: kTimeout when
// that passes, kFault when fd fails. The one write loop of the device line
// and the network line.
SerialStatus write_all_within(int fd, std::string_view bytes, int write_wait_ms,
                              const std::function<ssize_t(std::string_view)>& put,
                              const std::function<bool()>& clear_to_send = {});

// Baud rate of a configured speed text ("1200", "1800", "2400", "4800",
// "9600", "19200"); 0 for anything else.
int serial_speed(std::string_view text);

// Opens device raw, 8N1 at baud, ignoring data-set-ready and carrier, without
// waiting for any line and without hanging up the modem lines when closed
// (so a link survives the hand-over to another program). Receiving happens
// in the driver's buffer in the background. nullptr when the device does
// not exist, cannot be opened, is not a serial device or refuses the speed.
std::unique_ptr<SerialLine> open_serial_line(const std::string& device, int baud,
                                             int write_wait_ms = kSerialWriteWaitMs);

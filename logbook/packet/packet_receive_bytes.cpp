// The receive path of the packet terminal fed from a byte string instead of
// the serial port, so tests and the fuzz harness reach it without driving
// the terminal's key loop.
#include <memory>

#include "logbook/packet/packet_session.h"

namespace {

// A line that has received `bytes` and accepts every write.
class ByteLine : public SerialLine {
 public:
  explicit ByteLine(std::string_view bytes) : bytes_(bytes) {}
  SerialStatus write(std::string_view) override { return SerialStatus::kOk; }
  int waiting() override { return static_cast<int>(bytes_.size() - at_); }
  int read_byte() override { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : -1; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

void receive_bytes(PacketSession& session, std::string_view bytes) {
  std::unique_ptr<SerialLine> own = std::move(session.port_);
  session.port_ = std::make_unique<ByteLine>(bytes);
  // receive() returns after each line (the keyboard's turn) and after a
  // dropped byte: go on until the bytes are used up.
  while (session.port_ && session.port_->waiting() > 0 && !session.st_.device_aborted) session.receive();
  session.port_ = std::move(own);
}

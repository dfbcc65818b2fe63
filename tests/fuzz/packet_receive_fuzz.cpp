// The packet terminal's receive path on arbitrary bytes from the TNC: the
// ReceiveBuffer holds whole 78-byte records, one per stored line, and the
// spot parser takes any line.
#include "fuzz/fuzz_support.h"
#include "logbook/packet/packet_session.h"
#include "logbook/packet/spot_check.h"
#include "support/station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TestStation* ts = [] {
    auto* t = new TestStation();
    t->use_tiny_tables();
    return t;
  }();
  std::error_code ec;
  std::filesystem::remove(receive_buffer_path(ts->st), ec);
  ts->st.packet = PacketState{};
  ts->st.device_aborted = false;
  auto session = install_packet(ts->st, [](const std::string&, int) { return std::unique_ptr<SerialLine>(); });
  // The spot window waits a minute for ESC: the parser is fuzzed on its own.
  session->spot_check_on = false;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  receive_bytes(*session, bytes);

  const auto length = std::filesystem::file_size(receive_buffer_path(ts->st), ec);
  if (!ec) {
    FUZZ_CHECK(length % kReceiveRecord == 0);
    FUZZ_CHECK(static_cast<int>(length / kReceiveRecord) == session->buffer_lines);
  } else {
    FUZZ_CHECK(session->buffer_lines == 0);
  }
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\r', at);
    if (end == std::string_view::npos) end = bytes.size();
    const SpotFields spot = parse_spot(bytes.substr(at, end - at + (end < bytes.size() ? 1 : 0)));
    FUZZ_CHECK(spot.callsign.size() <= 16 && spot.frequency.size() <= 12);  // the bounded words of a spot
    at = end + 1;
  }
  ts->st.packet = PacketState{};
  return 0;
}

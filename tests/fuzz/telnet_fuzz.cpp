// Bytes of a DX-cluster node: the telnet filter, the login prompt watch, the
// spot line fields and the spot frequency in Hz must take anything without
// faults and keep their output bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/radio_codes.h"
#include "logbook/packet/spot_fields.h"
#include "platform/serial_tcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  // The same bytes whole and in two pieces give the same text and replies.
  TelnetFilter whole, split;
  std::string text, reply, text2, reply2;
  whole.feed(in, text, reply);
  const size_t cut = size ? data[0] % (size + 1) : 0;
  split.feed(in.substr(0, cut), text2, reply2);
  split.feed(in.substr(cut), text2, reply2);
  if (text != text2 || reply != reply2) std::abort();
  // A line feed may gain its carriage return; nothing else grows. Each of the
  // 512 options is refused at most once.
  if (text.size() > 2 * size || reply.size() > 3 * 512) std::abort();

  LoginPrompt prompt;
  prompt.feed(text);
  (void)telnet_outgoing(in);

  // Every line of the text as a spot line, with and without "DX de ".
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\r', from);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(from, end - from);
    const SpotFields f = parse_spot(line);
    const SpotFields w = spot_words("DX de " + std::string(line));
    if (f.frequency.size() > 12 || f.callsign.size() > 16 || w.frequency.size() > 12 || w.callsign.size() > 16)
      std::abort();
    // The frequency the tune key would send to the radio.
    if (khz_text_to_hz(f.frequency) < 0) std::abort();
    from = end + 1;
  }
  return 0;
}

// A DX-cluster node reached over the network instead of a TNC on a serial
// device: a COM setting "tcp:HOST:PORT" gives a SerialLine over a TCP
// connection ("telnet"). The connection is made without blocking; telnet
// option requests are refused and never reach the terminal; line ends become
// the carriage returns the terminal expects; at most 4096 received bytes wait
// in the line (the rest waits in the socket), as at a serial port.
#pragma once
#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial_port.h"

// The prefix of a COM setting that names a network node.
inline constexpr std::string_view kNetworkPrefix = "tcp:";
bool is_network_device(std::string_view device);

struct NodeAddress {
  std::string host;  // a name, an IPv4 address or an IPv6 address (without brackets)
  int port = 0;      // 1..65535
  // "HOST:PORT" as the operator wrote it, for messages.
  std::string label() const;
};
// "HOST:PORT" or "[IPV6]:PORT" (the part after "tcp:"); nothing when the
// host is empty or the port is not a number from 1 to 65535.
std::optional<NodeAddress> parse_node_address(std::string_view text);

// The telnet layer of the bytes a node sends. Option negotiation is answered
// with refusals (DO with WONT, WILL with DONT, each option refused once per
// connection so two refusing ends never loop) and dropped, like every other
// telnet command and subnegotiation; a doubled IAC is the byte 255. Line
// ends become CR LF: a line feed alone gets its carriage return, the NUL of
// a telnet CR NUL is dropped. State carries across calls, so a sequence may
// be split anywhere.
class TelnetFilter {
 public:
  // Appends the text bytes of data to text and the answers owed to the node
  // to reply.
  void feed(std::string_view data, std::string& text, std::string& reply);
  void reset() { *this = TelnetFilter(); }

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
  uint8_t verb_ = 0;
  bool after_cr_ = false;
  std::bitset<256> refused_do_, refused_will_;
};

// Finds a node's login prompt ("login: ", "Please enter your call: ",
// "call:") in the unfinished line of received text: the line holds "login"
// or "call" in any letter case and ends with ":" and optional blanks. Fires
// once; reset for a new connection.
class LoginPrompt {
 public:
  bool feed(std::string_view text);
  void reset() { *this = LoginPrompt(); }

 private:
  std::string line_;  // the unfinished line, lower case, at most 80 bytes
  bool seen_ = false;
};

// Bytes sent to the node: a carriage return not followed by a line feed
// gets one (telnet's end of line), the byte 255 is doubled.
std::string telnet_outgoing(std::string_view bytes);

// Starts connecting to the node. login_call, when not empty, answers the
// node's login prompt automatically (followed by CR LF). Never blocks: the
// line is kConnecting until the connection is up or has failed; a host name
// is resolved in the background.
std::unique_ptr<SerialLine> open_tcp_line(const NodeAddress& node, std::string login_call = {},
                                          int write_wait_ms = kSerialWriteWaitMs);

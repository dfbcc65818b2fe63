// A UDP socket that only receives, for the digital-mode programs' messages:
// bound with SO_REUSEADDR and SO_REUSEPORT so other listeners can share the
// port, joined to a multicast group when the address is one, and read
// without blocking.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct UdpEndpoint {
  std::string address = "127.0.0.1";  // IPv4, dotted
  uint16_t port = 0;                  // 0: a free port chosen by the system
};

// "PORT" or "ADDR:PORT" (IPv4 address); nullopt for anything else, with the
// reason in *error (English, one line).
std::optional<UdpEndpoint> parse_udp_endpoint(std::string_view text, std::string* error);

class UdpSocket {
 public:
  // nullptr when the socket cannot be bound (the port taken by a program that
  // does not share it, an address not of this machine) or the group cannot be
  // joined; *error says why.
  static std::unique_ptr<UdpSocket> open(const UdpEndpoint& where, std::string* error);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // The port bound (the one chosen when 0 was asked).
  uint16_t port() const { return port_; }
  bool multicast() const { return multicast_; }
  int fd() const { return fd_; }

  struct Datagram {
    std::string bytes;     // cut to the most asked for when longer
    size_t length = 0;     // the datagram's whole length
  };
  // The next waiting datagram, without waiting; nullopt when none.
  std::optional<Datagram> receive(size_t most);
  // Waits up to ms for a datagram (or a signal); true when one is waiting.
  bool wait(int ms);

 private:
  UdpSocket(int fd, uint16_t port, bool multicast) : fd_(fd), port_(port), multicast_(multicast) {}
  int fd_;
  uint16_t port_;
  bool multicast_;
};

// Sends one datagram to where (tests and benchmarks play the client); false
// on failure. A multicast group is reached through the loopback interface.
bool udp_send(const UdpEndpoint& where, std::string_view bytes);

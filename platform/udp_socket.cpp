/*
 * Opens, reads and closes IPv4 UDP sockets without ever blocking in a read, and sends single
 * datagrams. Endpoint text is first parsed into an address and port; opening then binds a
 * descriptor, joins the group if the address is multicast, and hands descriptor and actual port to
 * an object that closes it on destruction. A reader can wait for data and then receive until
 * nothing is returned. Sending shares no state with this: each call uses a socket of its own.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

bool is_multicast(in_addr a) { return (ntohl(a.s_addr) >> 28) == 0xe; }

bool to_address(const std::string& text, in_addr* a) { return inet_pton(AF_INET, text.c_str(), a) == 1; }

std::string system_error(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

std::optional<UdpEndpoint> parse_udp_endpoint(std::string_view text, std::string* error) {
  UdpEndpoint e;
  std::string_view port = text;
  // Without a colon the whole text is the port and the address keeps its default. With one, the
  // part before the last colon must be a full address, so ":5000" is refused.
  if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    e.address = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    in_addr a;
    if (!to_address(e.address, &a)) {
      *error = "'" + e.address + "' is not an IPv4 address";
      return std::nullopt;
    }
  }
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), v);
  // The end check refuses trailing characters, as in "80x"; 65536 parses as unsigned but would
  // wrap to 0 in the 16-bit port.
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || v > 65535) {
    *error = "'" + std::string(port) + "' is not a port number";
    return std::nullopt;
  }
  e.port = static_cast<uint16_t>(v);
  return e;
}

std::unique_ptr<UdpSocket> UdpSocket::open(const UdpEndpoint& where, std::string* error) {
  in_addr addr;
  if (!to_address(where.address, &addr)) {
    *error = "'" + where.address + "' is not an IPv4 address";
    return nullptr;
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = system_error("socket", errno);
    return nullptr;
  }
  // The message is built before close, which may overwrite errno.
  auto give_up = [&](const char* what) {
    *error = system_error(what, errno);
    ::close(fd);
    return nullptr;
  };
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
    return give_up("setsockopt");
  const bool multicast = is_multicast(addr);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(where.port);
  // Bound to the group itself, the socket takes only that group's datagrams.
  sa.sin_addr = addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    const std::string where_text = where.address + ":" + std::to_string(where.port);
    *error = system_error(("bind " + where_text).c_str(), errno);
    ::close(fd);
    return nullptr;
  }
  if (multicast) {
    // On the loopback interface, where the clients send by default; on the
    // default interface too when there is one.
    ip_mreq mreq{};
    mreq.imr_multiaddr = addr;
    mreq.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    const bool on_loopback = ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) == 0;
    // Saved because the second join may change errno. One successful join is enough; if both fail,
    // the loopback reason is the one reported.
    const int loopback_err = errno;
    mreq.imr_interface.s_addr = htonl(INADDR_ANY);
    const bool on_default = ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) == 0;
    if (!on_loopback && !on_default) {
      errno = loopback_err;
      return give_up("join multicast group");
    }
  }
  // Reads back the bound address, since port 0 becomes a real number only at bind.
  socklen_t len = sizeof sa;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return give_up("getsockname");
  return std::unique_ptr<UdpSocket>(new UdpSocket(fd, ntohs(sa.sin_port), multicast));
}

UdpSocket::~UdpSocket() { ::close(fd_); }

std::optional<UdpSocket::Datagram> UdpSocket::receive(size_t most) {
  Datagram d;
  d.bytes.resize(most);
  for (;;) {
    // MSG_TRUNC: the whole length is returned even when the buffer is shorter.
    const ssize_t n = ::recv(fd_, d.bytes.data(), most, MSG_TRUNC | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;  // nothing waiting (or an error reported by the system for an earlier send)
    }
    d.length = static_cast<size_t>(n);
    // With most 100 and a datagram of 150 bytes, length is 150 and bytes keeps 100. An empty
    // datagram still gives a value, with length 0.
    d.bytes.resize(std::min(d.length, most));
    return d;
  }
}

bool UdpSocket::wait(int ms) {
  pollfd p{fd_, POLLIN, 0};
  // A timeout (0) and an interrupting signal (-1) both give false.
  return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

bool udp_send(const UdpEndpoint& where, std::string_view bytes) {
  in_addr addr;
  if (!to_address(where.address, &addr)) return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (is_multicast(addr)) {
    in_addr lo;
    lo.s_addr = htonl(INADDR_LOOPBACK);
    // Loopback delivery lets listeners on this same machine receive the group's datagrams.
    const unsigned char loop = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(where.port);
  sa.sin_addr = addr;
  const ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  ::close(fd);
  return n == static_cast<ssize_t>(bytes.size());
}

// The listener socket: settings it takes, a port shared by two listeners of
// one multicast group, a port taken by a program that does not share it, and
// datagrams larger than asked for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/udp_socket.h"

namespace {

// A bare port number takes the loopback address, while an "address:port" pair keeps its own. The
// refused list holds near misses: 65536 is one above the largest 16-bit port, "1.2.3" lacks a
// part, and a host name or a trailing space is not accepted.
TEST(UdpSocket, Settings) {
  std::string why;
  auto e = parse_udp_endpoint("2237", &why);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->address, "127.0.0.1");
  EXPECT_EQ(e->port, 2237);
  e = parse_udp_endpoint("224.0.0.1:2238", &why);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->address, "224.0.0.1");
  EXPECT_EQ(e->port, 2238);
  for (const char* bad : {"", "x", "65536", "127.0.0.1:", "localhost:2237", "1.2.3:2237", "2237 ", "-1"}) {
    // Emptied before each call, so a non-empty text proves that this very setting got a reason.
    why.clear();
    EXPECT_FALSE(parse_udp_endpoint(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

TEST(UdpSocket, TwoListenersOfOneMulticastGroupBothReceive) {
  std::string why;
  // Port 0 lets the system choose a free port; the second listener must then ask for a->port() to
  // share it.
  auto a = UdpSocket::open({"239.255.42.99", 0}, &why);
  ASSERT_TRUE(a) << why;
  auto b = UdpSocket::open({"239.255.42.99", a->port()}, &why);
  ASSERT_TRUE(b) << why;
  EXPECT_TRUE(a->multicast());
  ASSERT_TRUE(udp_send({"239.255.42.99", a->port()}, "hello"));
  for (UdpSocket* s : {a.get(), b.get()}) {
    ASSERT_TRUE(s->wait(5000));
    auto d = s->receive(100);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, "hello");
  }
  EXPECT_FALSE(a->receive(100));  // nothing more, and no wait
}

TEST(UdpSocket, APortTakenWithoutSharingIsRefusedAndLongDatagramsAreMeasured) {
  const int plain = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(plain, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed sockaddr asks for port 0, so the port the kernel chose has to be read back before
  // it can serve as the taken one.
  ASSERT_EQ(::bind(plain, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  ::getsockname(plain, reinterpret_cast<sockaddr*>(&sa), &len);
  const uint16_t taken = ntohs(sa.sin_port);
  std::string why;
  EXPECT_FALSE(UdpSocket::open({"127.0.0.1", taken}, &why));
  EXPECT_NE(why.find("bind"), std::string::npos) << why;
  ::close(plain);

  auto s = UdpSocket::open({"127.0.0.1", 0}, &why);
  ASSERT_TRUE(s) << why;
  ASSERT_TRUE(udp_send({"127.0.0.1", s->port()}, std::string(3000, 'x')));
  ASSERT_TRUE(s->wait(5000));
  auto d = s->receive(1000);
  ASSERT_TRUE(d);
  // length tells the datagram's real size, 3000, although only the 1000 bytes asked for are kept,
  // so a caller can detect the cut.
  EXPECT_EQ(d->length, 3000u);
  EXPECT_EQ(d->bytes.size(), 1000u);
}

}  // namespace

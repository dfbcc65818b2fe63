/*
 * Runs a telnet connection as a serial line without a thread for its traffic: the public calls
 * that need fresh state first run one non-blocking pass, which advances the lookup, the connect,
 * the owed answers and the reading. Received bytes go through the telnet filter into a text
 * buffer, and that text also feeds the login prompt detector. Answers and the login gather in a
 * pending string that is flushed as the socket allows. Only a host name lookup runs on its own
 * thread, and it hands over its result under a mutex. Progress therefore depends on the owner
 * calling the line regularly.
 */
#include "platform/serial_tcp.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr size_t kLineBuffer = 4096;  // received bytes waiting in the line, as at a serial port
constexpr size_t kPromptLine = 80;

std::vector<sockaddr_storage> addresses_of(const addrinfo* list) {
  std::vector<sockaddr_storage> out;
  for (const addrinfo* a = list; a; a = a->ai_next) {
    // An address too large for the storage is skipped, since copying it would write past s.
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage s{};
    std::memcpy(&s, a->ai_addr, a->ai_addrlen);
    out.push_back(s);
  }
  return out;
}

// A name lookup running on a thread of its own, so connecting never waits
// for the name server. The thread owns a share of the result and may outlive
// the line.
struct Lookup {
  // Guards done and found, which the lookup thread writes and pump reads.
  std::mutex m;
  bool done = false;
  std::vector<sockaddr_storage> found;
};

addrinfo stream_hints(int flags) {
  addrinfo h{};
  h.ai_family = AF_UNSPEC;
  h.ai_socktype = SOCK_STREAM;
  h.ai_flags = flags;
  return h;
}

// The storage is larger than the address inside it, so connect gets the length that belongs to the
// family.
socklen_t length_of(const sockaddr_storage& s) {
  return s.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// While connecting, either lookup_ is set (the name is pending) or fd_ is open (the connect is
// under way). Up means fd_ is connected; down means fd_ is -1 and end_ holds the reason.
class TcpLine : public SerialLine {
 public:
  TcpLine(NodeAddress node, std::string login, int write_wait_ms)
      : node_(std::move(node)), login_(std::move(login)), wait_ms_(write_wait_ms) {
    start();
  }
  ~TcpLine() override { close_socket(); }
  TcpLine(const TcpLine&) = delete;
  TcpLine& operator=(const TcpLine&) = delete;

  // The pass comes first so that a connect that has just finished counts as up. A line still
  // connecting refuses the bytes with kFault rather than queueing them.
  SerialStatus write(std::string_view bytes) override {
    pump();
    if (state_ != LinkState::kUp) return SerialStatus::kFault;
    return send_all(telnet_outgoing(bytes));
  }

  int waiting() override {
    pump();
    return static_cast<int>(in_.size() - in_pos_);
  }

  int read_byte() override {
    if (in_pos_ == in_.size()) pump();
    if (in_pos_ == in_.size()) return -1;
    const int b = static_cast<uint8_t>(in_[in_pos_++]);
    // Once everything is read the buffer starts afresh, so a drained line needs no erase in pump.
    if (in_pos_ == in_.size()) {
      in_.clear();
      in_pos_ = 0;
    }
    return b;
  }

  bool is_network() const override { return true; }
  LinkState link_state() override {
    pump();
    return state_;
  }
  LinkEnd link_end() const override { return end_; }

  void reconnect() override {
    if (state_ == LinkState::kDown) start();
  }

  void hang_up() override {
    // Without this the next pass would find lookup_ still set, take up the connecting again and
    // undo the hang-up.
    lookup_.reset();
    down(LinkEnd::kClosed);  // closes the socket
  }

 private:
  // Begins a connection from scratch: refused options, the prompt and owed answers belong to the
  // old connection and are dropped. Unread text in in_ is kept, so the reader can still get what
  // arrived before the break.
  void start() {
    close_socket();
    filter_.reset();
    prompt_.reset();
    pending_.clear();
    end_ = LinkEnd::kNone;
    state_ = LinkState::kConnecting;
    targets_.clear();
    next_target_ = 0;
    // A numeric address needs no name server and is used at once.
    const std::string port = std::to_string(node_.port);
    addrinfo hints = stream_hints(AI_NUMERICHOST | AI_NUMERICSERV);
    addrinfo* list = nullptr;
    if (::getaddrinfo(node_.host.c_str(), port.c_str(), &hints, &list) == 0) {
      targets_ = addresses_of(list);
      ::freeaddrinfo(list);
      try_next_target();
      return;
    }
    auto lookup = std::make_shared<Lookup>();
    lookup_ = lookup;
    // The lambda holds copies of the host and port and a share of the result, never this, because
    // the line may be destroyed while the thread is still resolving.
    std::thread([lookup, host = node_.host, port] {
      addrinfo h = stream_hints(AI_NUMERICSERV | AI_ADDRCONFIG);
      addrinfo* found = nullptr;
      std::vector<sockaddr_storage> out;
      if (::getaddrinfo(host.c_str(), port.c_str(), &h, &found) == 0) {
        out = addresses_of(found);
        ::freeaddrinfo(found);
      }
      // Locked only after the lookup has finished, so pump never waits on the mutex for the name
      // server.
      std::lock_guard<std::mutex> g(lookup->m);
      lookup->found = std::move(out);
      lookup->done = true;
    }).detach();
  }

  // Connects to the next resolved address; down when none is left.
  void try_next_target() {
    while (next_target_ < targets_.size()) {
      // The index moves on before the attempt, so a connect that fails later in pump goes on with
      // the following address instead of repeating this one.
      const sockaddr_storage& a = targets_[next_target_++];
      fd_ = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd_ < 0) continue;
      int on = 1;
      ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
      int r;
      do {
        r = ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), length_of(a));
      } while (r < 0 && errno == EINTR);
      if (r == 0) {
        state_ = LinkState::kUp;
        return;
      }
      if (errno == EINPROGRESS) return;  // pump watches for the outcome
      close_socket();
    }
    // No addresses at all means the lookup failed; otherwise each one was tried and none accepted.
    down(targets_.empty() ? LinkEnd::kNoName : LinkEnd::kRefused);
  }

  void down(LinkEnd why) {
    state_ = LinkState::kDown;
    end_ = why;
    close_socket();
  }

  void close_socket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Moves the connection on without waiting: the name lookup, the connect,
  // the answers owed to the node and the received bytes, while the line has
  // room for them.
  void pump() {
    if (state_ == LinkState::kConnecting && lookup_) {
      std::lock_guard<std::mutex> g(lookup_->m);
      // The state stays kConnecting and a later pass looks again.
      if (!lookup_->done) return;
      targets_ = std::move(lookup_->found);
    }
    // Reached only with a finished lookup, because an unfinished one returned above. The lock is
    // released by now, so the share can be dropped.
    if (lookup_) {
      lookup_.reset();
      try_next_target();
    }
    if (state_ == LinkState::kConnecting && fd_ >= 0) {
      pollfd p{fd_, POLLOUT, 0};
      // A pending connect makes the socket writable when it ends, whether it worked or failed;
      // SO_ERROR then tells which.
      if (::poll(&p, 1, 0) <= 0) return;
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
      if (err != 0) {
        close_socket();
        try_next_target();
        return;
      }
      state_ = LinkState::kUp;
    }
    if (state_ != LinkState::kUp) return;
    flush_pending();
    char buf[2048];
    while (state_ == LinkState::kUp) {
      const size_t held = in_.size() - in_pos_;
      if (held >= kLineBuffer) break;
      // A line feed may become two bytes: read only what surely fits.
      const size_t room = std::min(sizeof buf, (kLineBuffer - held + 1) / 2);
      // With an empty buffer room is (4096 + 1) / 2 = 2048, which fits even if each byte doubles.
      // Rounding up keeps room at 1 or more: asking for 0 bytes would return 0 and look like a
      // closed connection.
      const ssize_t n = ::recv(fd_, buf, room, MSG_DONTWAIT);
      if (n == 0) {
        down(LinkEnd::kLost);
        break;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) down(LinkEnd::kLost);
        break;
      }
      // Drops the part already read before appending, so in_ does not grow with the length of the
      // session.
      if (in_pos_ > 0) {
        in_.erase(0, in_pos_);
        in_pos_ = 0;
      }
      // Marks where the new text begins, so that the prompt detector sees each byte once and
      // without telnet commands.
      const size_t before = in_.size();
      filter_.feed(std::string_view(buf, static_cast<size_t>(n)), in_, pending_);
      if (!login_.empty() && prompt_.feed(std::string_view(in_).substr(before))) pending_ += login_ + "\r\n";
      flush_pending();
    }
  }

  // The telnet answers and the automatic login go out without waiting; what
  // the socket cannot take now goes with the next pass.
  void flush_pending() {
    while (!pending_.empty() && state_ == LinkState::kUp) {
      // MSG_NOSIGNAL turns a write to a broken connection into an error; otherwise SIGPIPE would
      // end the program by default.
      const ssize_t n = ::send(fd_, pending_.data(), pending_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        pending_.erase(0, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) down(LinkEnd::kLost);
      return;
    }
  }

  SerialStatus send_all(const std::string& out) {
    const SerialStatus st = write_all_within(fd_, out, wait_ms_, [this](std::string_view rest) {
      return ::send(fd_, rest.data(), rest.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    });
    // A time-out leaves the connection up, although part of out may already have gone; only a
    // fault takes it down.
    if (st == SerialStatus::kFault) down(LinkEnd::kLost);
    return st;
  }

  NodeAddress node_;
  std::string login_;
  int wait_ms_;
  int fd_ = -1;
  LinkState state_ = LinkState::kConnecting;
  LinkEnd end_ = LinkEnd::kNone;
  std::shared_ptr<Lookup> lookup_;
  std::vector<sockaddr_storage> targets_;
  size_t next_target_ = 0;
  TelnetFilter filter_;
  LoginPrompt prompt_;
  std::string pending_;  // bytes owed to the node
  std::string in_;       // received text not read yet, from in_pos_
  size_t in_pos_ = 0;
};

}  // namespace

bool is_network_device(std::string_view device) { return device.substr(0, kNetworkPrefix.size()) == kNetworkPrefix; }

std::string NodeAddress::label() const {
  // Only an IPv6 host contains a colon; its brackets keep the port separable, so
  // parse_node_address can read the label back.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<NodeAddress> parse_node_address(std::string_view text) {
  NodeAddress a;
  std::string_view port;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
    a.host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
  } else {
    // The last colon splits host and port, so any colon left in the host shows an IPv6 address
    // without brackets.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    a.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    if (a.host.find(':') != std::string::npos) return std::nullopt;  // IPv6 needs its brackets
  }
  if (a.host.empty() || port.empty() || port.size() > 5) return std::nullopt;
  int n = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
  // from_chars stops at the first character that is not part of the number, so the end check
  // refuses "80x"; the range check refuses "-1" and "0".
  if (ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535) return std::nullopt;
  a.port = n;
  return a;
}

// A byte-wise state machine: kData passes text, kIac picks the kind of command, kOption takes the
// option byte, and the two kSub states skip a subnegotiation until its end.
void TelnetFilter::feed(std::string_view data, std::string& text, std::string& reply) {
  for (char ch : data) {
    const auto b = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
          break;
        }
        if (b == 0 && after_cr_) {  // telnet's CR NUL: a carriage return alone
          after_cr_ = false;
          break;
        }
        // "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is because after_cr_ remembers the
        // carriage return, even from the previous call.
        if (b == '\n' && !after_cr_) text += '\r';
        text += ch;
        after_cr_ = b == '\r';
        break;
      case State::kIac:
        if (b == kIac) {
          text += ch;
          after_cr_ = false;
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // NOP, GA, AYT and the like: nothing to show
        }
        break;
      case State::kOption: {
        // DO and WILL concern opposite ends, so the same option is remembered separately for each.
        // Bytes 255 253 1 are answered with 255 252 1 the first time and with nothing after that;
        // WONT and DONT get no answer.
        std::bitset<256>& done = verb_ == kDo ? refused_do_ : refused_will_;
        if ((verb_ == kDo || verb_ == kWill) && !done[b]) {
          done[b] = true;
          reply += static_cast<char>(kIac);
          reply += static_cast<char>(verb_ == kDo ? kWont : kDont);
          reply += ch;
        }
        state_ = State::kData;
        break;
      }
      case State::kSub:
        if (b == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        // Only IAC SE ends the subnegotiation; a doubled IAC inside it is data and leads back to
        // skipping.
        state_ = b == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

bool LoginPrompt::feed(std::string_view text) {
  if (seen_) return false;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      line_.clear();
      continue;
    }
    // Bytes past the limit are dropped, so a longer line is judged by its first 80 bytes.
    if (line_.size() < kPromptLine) line_ += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  std::string_view l = line_;
  while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
  // Judged at the end of each piece: "Log" gives false, and a following "in: " completes "login:"
  // and fires.
  if (l.empty() || l.back() != ':') return false;
  if (l.find("login") == std::string_view::npos && l.find("call") == std::string_view::npos) return false;
  seen_ = true;
  return true;
}

std::string telnet_outgoing(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    out += bytes[i];
    if (b == kIac) out += bytes[i];
    // A carriage return at the very end counts as one without a line feed: "A\r" goes out as
    // "A\r\n", and "A\r\n" is unchanged.
    if (b == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) out += '\n';
  }
  return out;
}

std::unique_ptr<SerialLine> open_tcp_line(const NodeAddress& node, std::string login_call, int write_wait_ms) {
  return std::make_unique<TcpLine>(node, std::move(login_call), write_wait_ms);
}

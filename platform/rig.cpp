#include "platform/rig.h"

#include <hamlib/rig.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <mutex>

#include "platform/clock.h"

namespace {

// A TCP connection to HOST:PORT (numeric host, or a name the resolver
// knows) is accepted within timeout_ms.
bool answers_within(const std::string& host_port, int timeout_ms) {
  const size_t colon = host_port.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = host_port.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = host_port.substr(colon + 1);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return false;
  bool ok = false;
  for (addrinfo* a = list; a && !ok; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      ok = ::poll(&p, 1, timeout_ms) > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(list);
  return ok;
}

class HamlibRadio : public Radio {
 public:
  // probe: HOST:PORT of a rigctld (model 2), tried before each opening.
  HamlibRadio(RIG* rig, std::string probe, int timeout_ms)
      : rig_(rig), probe_(std::move(probe)), timeout_ms_(timeout_ms) {}
  // A failed call closes the link to the radio, so the next use opens it
  // anew (a restarted rigctld, a radio switched on again).
  ~HamlibRadio() override {
    if (open_) rig_close(rig_);
    rig_cleanup(rig_);
  }
  HamlibRadio(const HamlibRadio&) = delete;
  HamlibRadio& operator=(const HamlibRadio&) = delete;

  std::optional<int64_t> frequency_hz() override {
    freq_t f = 0;
    if (!call([&] { return rig_get_freq(rig_, RIG_VFO_CURR, &f); })) return std::nullopt;
    return static_cast<int64_t>(std::llround(f));
  }

  std::optional<std::string> mode() override {
    rmode_t m = RIG_MODE_NONE;
    pbwidth_t width = 0;
    if (!call([&] { return rig_get_mode(rig_, RIG_VFO_CURR, &m, &width); })) return std::nullopt;
    const char* name = rig_strrmode(m);
    return std::string(name ? name : "");
  }

  bool set_frequency_hz(int64_t hz) override {
    return call([&] { return rig_set_freq(rig_, RIG_VFO_CURR, static_cast<freq_t>(hz)); });
  }

  bool set_mode(std::string_view mode) override {
    const rmode_t m = rig_parse_mode(std::string(mode).c_str());
    if (m == RIG_MODE_NONE) return false;
    return call([&] { return rig_set_mode(rig_, RIG_VFO_CURR, m, RIG_PASSBAND_NOCHANGE); });
  }

 private:
  // One hamlib call on an open radio. A link that breaks at once after
  // being opened (rigctld sometimes resets a new connection) is opened and
  // tried once more; a radio that does not answer is not.
  template <typename F>
  bool call(F&& op) {
    const bool fresh = !open_;
    if (!ensure_open()) return false;
    const int rc = op();
    if (rc == RIG_OK) return true;
    close_link();
    if (!fresh || rc == -RIG_ETIMEOUT || !ensure_open()) return false;
    if (op() == RIG_OK) return true;
    close_link();
    return false;
  }

  void close_link() {
    rig_close(rig_);
    open_ = false;
  }

  bool ensure_open() {
    if (open_) return true;
    // hamlib connects to rigctld without a time limit: a host that does not
    // answer would hold the program, so it is tried here first.
    if (!probe_.empty() && !answers_within(probe_, timeout_ms_)) return false;
    // A fresh rigctld sometimes fails an opening at once (an I/O error, not
    // a time-out); the next attempt goes through.
    int rc = rig_open(rig_);
    for (int again = 0; again < 2 && rc == -RIG_EIO; ++again) rc = rig_open(rig_);
    open_ = rc == RIG_OK;
    if (open_) rig_set_cache_timeout_ms(rig_, HAMLIB_CACHE_ALL, 0);  // always the radio's own values
    return open_;
  }

  RIG* rig_;
  std::string probe_;
  int timeout_ms_;
  bool open_ = false;
};

void set_conf(RIG* rig, const char* name, const std::string& value) {
  const token_t t = rig_token_lookup(rig, name);
  if (t != RIG_CONF_END) rig_set_conf(rig, t, value.c_str());
}

}  // namespace

std::unique_ptr<Radio> open_hamlib_radio(const RigSettings& s) {
  if (s.model <= 0) return nullptr;
  static std::once_flag quiet;
  std::call_once(quiet, [] { rig_set_debug(RIG_DEBUG_NONE); });
  RIG* rig = rig_init(static_cast<rig_model_t>(s.model));
  if (!rig) return nullptr;
  if (!s.port.empty()) set_conf(rig, "rig_pathname", s.port);
  if (s.speed > 0) set_conf(rig, "serial_speed", std::to_string(s.speed));
  set_conf(rig, "timeout", std::to_string(s.timeout_ms));
  set_conf(rig, "retry", "0");
  // rigctld's own default address when none is given.
  std::string probe;
  if (s.model == RIG_MODEL_NETRIGCTL) probe = s.port.empty() ? "127.0.0.1:4532" : s.port;
  return std::make_unique<HamlibRadio>(rig, probe, s.timeout_ms);
}

// --- QuietRadio ------------------------------------------------------------------

bool QuietRadio::may_ask() { return !silent_ || clock_.monotonic_ms() - silent_since_ms_ >= retry_ms_; }

void QuietRadio::note(bool answered) {
  if (answered == !silent_) {
    if (silent_) silent_since_ms_ = clock_.monotonic_ms();  // asked again in vain: wait again
    return;
  }
  silent_ = !answered;
  changed_ = true;
  if (silent_) silent_since_ms_ = clock_.monotonic_ms();
}

std::optional<int64_t> QuietRadio::frequency_hz() {
  if (!may_ask()) return std::nullopt;
  auto r = radio_->frequency_hz();
  note(r.has_value());
  return r;
}

std::optional<std::string> QuietRadio::mode() {
  if (!may_ask()) return std::nullopt;
  auto r = radio_->mode();
  note(r.has_value());
  return r;
}

bool QuietRadio::set_frequency_hz(int64_t hz) {
  if (!may_ask()) return false;
  const bool ok = radio_->set_frequency_hz(hz);
  note(ok);
  return ok;
}

bool QuietRadio::set_mode(std::string_view mode) {
  if (!may_ask()) return false;
  const bool ok = radio_->set_mode(mode);
  note(ok);
  return ok;
}

#include "platform/rig.h"

#include <hamlib/rig.h>

#include <cmath>
#include <mutex>

#include "platform/clock.h"

namespace {

class HamlibRadio : public Radio {
 public:
  HamlibRadio(RIG* rig) : rig_(rig) {}
  ~HamlibRadio() override {
    if (open_) rig_close(rig_);
    rig_cleanup(rig_);
  }
  HamlibRadio(const HamlibRadio&) = delete;
  HamlibRadio& operator=(const HamlibRadio&) = delete;

  std::optional<int64_t> frequency_hz() override {
    if (!ensure_open()) return std::nullopt;
    freq_t f = 0;
    if (!answered(rig_get_freq(rig_, RIG_VFO_CURR, &f))) return std::nullopt;
    return static_cast<int64_t>(std::llround(f));
  }

  std::optional<std::string> mode() override {
    if (!ensure_open()) return std::nullopt;
    rmode_t m = RIG_MODE_NONE;
    pbwidth_t width = 0;
    if (!answered(rig_get_mode(rig_, RIG_VFO_CURR, &m, &width))) return std::nullopt;
    const char* name = rig_strrmode(m);
    return std::string(name ? name : "");
  }

  bool set_frequency_hz(int64_t hz) override {
    return ensure_open() && answered(rig_set_freq(rig_, RIG_VFO_CURR, static_cast<freq_t>(hz)));
  }

  bool set_mode(std::string_view mode) override {
    const rmode_t m = rig_parse_mode(std::string(mode).c_str());
    if (m == RIG_MODE_NONE) return false;
    return ensure_open() && answered(rig_set_mode(rig_, RIG_VFO_CURR, m, RIG_PASSBAND_NOCHANGE));
  }

 private:
  bool ensure_open() {
    if (open_) return true;
    open_ = rig_open(rig_) == RIG_OK;
    if (open_) rig_set_cache_timeout_ms(rig_, HAMLIB_CACHE_ALL, 0);  // always the radio's own values
    return open_;
  }

  // A failed call closes the link to the radio, so the next use opens it
  // anew (a restarted rigctld, a radio switched on again).
  bool answered(int rc) {
    if (rc == RIG_OK) return true;
    rig_close(rig_);
    open_ = false;
    return false;
  }

  RIG* rig_;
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
  return std::make_unique<HamlibRadio>(rig);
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

#include "logbook/core/udp_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <unordered_set>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/radio_codes.h"
#include "exchange/wsjtx_message.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_table.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"
#include "platform/udp_socket.h"

namespace {

constexpr int kNoticeCol = 18;  // row 1, between the date and any title
constexpr int kNoticeMs = 5000;
constexpr int kDatagramsPerPoll = 64;

// The listeners of one station directory take turns from the duplicate test
// to the .dx merge. The lock is on the directory itself, so it needs no
// file of its own and never meets the locks of the log and .dx files that
// the append path takes.
class TurnLock {
 public:
  explicit TurnLock(const std::filesystem::path& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~TurnLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  TurnLock(const TurnLock&) = delete;
  TurnLock& operator=(const TurnLock&) = delete;

 private:
  int fd_;
};

// The duplicate test's fields (date, time, band, mode, callsign) are the
// first 28 bytes of a record.
constexpr size_t kKeySize = 28;
std::string key_of(const QsoRecord& q) {
  const QsoRecord::Bytes b = q.to_bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), kKeySize);
}

UdpQsoResult refused(std::string call, std::string notice, std::string detail) {
  UdpQsoResult r;
  r.call = std::move(call);
  r.notice = std::move(notice);
  r.detail = std::move(detail);
  return r;
}

// The short cause of a QSO the conversion refused.
std::string notice_of(std::string_view reason) {
  if (reason.starts_with("band") || reason.starts_with("frequency") || reason.starts_with("no band"))
    return "BANDA ASSENTE";
  if (reason.starts_with("mode") || reason.starts_with("no mode")) return "MODO ASSENTE";
  if (reason.starts_with("callsign") || reason.starts_with("no callsign")) return "NOMINATIVO ERR.";
  return "DATA ERRATA";
}

// The call of a message for the notices and lines of a refusal.
std::string call_of(const exchange::WsjtxMessage& m) {
  if (m.type == exchange::WsjtxType::kQsoLogged) return m.dx_call;
  const exchange::AdiFile f = exchange::parse_adi(m.adif);
  if (f.records.size() == 1)
    if (auto c = f.records.front().get("CALL")) return std::string(*c);
  return {};
}

void show_notice(AppState& st, UdpListener& u, const std::string& text, bool alert) {
  if (st.packet.terminal_on_screen) return;
  std::string cell = text.substr(0, kUdpNoticeWidth);
  cell.resize(kUdpNoticeWidth, ' ');
  // Blank-padded, so an earlier longer notice leaves nothing behind.
  u.notice_text = cell;
  u.notice_until_ms = st.clock().monotonic_ms() + kNoticeMs;
  const uint8_t saved = st.colour;
  if (alert) st.colour = st.palette.alert_on(kBlue);
  else set_colour(st, kBrightWhite, kBlue);
  put(st, 1, kNoticeCol, cell);
  st.colour = saved;
}

// The frame line comes back when the notice is still there.
void clear_notice(AppState& st, UdpListener& u) {
  if (u.notice_text.empty() || st.clock().monotonic_ms() < u.notice_until_ms) return;
  if (!st.packet.terminal_on_screen && st.screen().text(1, kNoticeCol, kUdpNoticeWidth) == u.notice_text) {
    const uint8_t saved = st.colour;
    set_colour(st, kYellow, kBlue);
    put_repeat(st, 1, kNoticeCol, "═", kUdpNoticeWidth);
    st.colour = saved;
  }
  u.notice_text.clear();
}

}  // namespace

// The keys of the log's QSOs as last seen, so that a listener reads the log
// again only when another program has changed it since (a typed QSO, a
// correction, a sort), not for each QSO it writes itself.
struct LogKeys {
  std::filesystem::path path;
  bool valid = false;
  struct stat seen {};
  std::unordered_set<std::string> keys;
  int count = 0;

  static bool same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
  }
  // Brings the keys up to date with the file; false with *error when it
  // cannot be read.
  bool refresh(const std::filesystem::path& p, std::string* error) {
    struct stat now {};
    const bool exists = ::stat(p.c_str(), &now) == 0;
    if (valid && p == path && exists && same(now, seen)) return true;
    valid = false;
    keys.clear();
    count = 0;
    path = p;
    if (!exists) return true;  // a new log: no QSO yet
    ReadResult r = read_file(p);
    if (r.error) {
      *error = *r.error;
      return false;
    }
    count = static_cast<int>(r.bytes.size() / kQsoRecordSize);
    keys.reserve(static_cast<size_t>(count) + 64);
    for (size_t at = 0; at + kQsoRecordSize <= r.bytes.size(); at += kQsoRecordSize)
      keys.emplace(r.bytes.data() + at, kKeySize);
    // The state of the bytes read; a change while reading shows next time.
    valid = ::stat(p.c_str(), &seen) == 0 && static_cast<uint64_t>(seen.st_size) == r.bytes.size();
    return true;
  }
  // After this program appended QSO n: the keys stay valid when the file is
  // exactly the one read plus that record (nobody appended in between).
  void appended(const std::string& key, int n) {
    keys.insert(key);
    struct stat now {};
    valid = valid && n == count + 1 && ::stat(path.c_str(), &now) == 0 &&
            static_cast<uint64_t>(now.st_size) == static_cast<uint64_t>(n) * kQsoRecordSize;
    count = n;
    if (valid) seen = now;
  }
};

UdpQsoResult write_received_qso(AppState& st, const QsoRecord& q) {
  LogKeys fresh;
  return write_received_qso(st, q, fresh);
}

UdpQsoResult write_received_qso(AppState& st, const QsoRecord& q, LogKeys& keys) {
  const std::string call = cp437::to_utf8(fixed::trimmed(fixed::raw(q.callsign)));
  const std::filesystem::path path = log_path(st.dir, st.log_name);
  if (path.empty()) return refused(call, "NESSUN LOG", "no log chosen");
  if (classify_log(path) == LogFormat::Old)
    return refused(call, "LOG VECCHIO", st.log_name + ".LOG is in the old 2.9 format");

  TurnLock turn(st.dir);
  std::string error;
  if (!keys.refresh(path, &error)) return refused(call, "QSO NON SCRITTO", error);
  const std::string key = key_of(q);
  if (keys.keys.count(key)) {
    UdpQsoResult r;
    r.kind = UdpQsoResult::Kind::kDuplicate;
    r.call = call;
    return r;
  }
  const int count = keys.count;
  if (count >= kMaxQsos) return refused(call, "LOG PIENO", "the log holds 30000 QSOs");
  // A new log comes into existence with its first QSO, its .dx file first.
  const auto dx_length = file_length(dx_path(st.dir, st.log_name));
  if (!dx_length || *dx_length < static_cast<uint64_t>(kDxFileSize)) {
    const DxResult dx = create_dx_file(st.dir, st.log_name);
    if (!dx.ok) return refused(call, "QSO NON SCRITTO", dx.error);
  }

  // Written through the log's append (at the real end, under its lock) and
  // the .dx merge without their windows: a received QSO arrives on any
  // screen, from inside a key-wait loop, and must never stop it with a
  // question. A refusal is told in the notice; the log never holds part of
  // a record.
  UdpQsoResult r;
  r.call = call;
  LogFile log(st.dir, st.log_name);
  const int landed = log.append(q);
  if (landed == 0) {
    const IoError& f = log.fault();
    return refused(call, "QSO NON SCRITTO", f ? std::string(*f) : log.error());
  }
  r.qso_number = landed;
  r.kind = UdpQsoResult::Kind::kWritten;
  keys.appended(key, landed);
  // A stale .dx would show wrong QSL states; without one it is built anew.
  if (!update_dx_status(st.dir, st.log_name, q).ok) remove_file(dx_path(st.dir, st.log_name));
  return r;
}

UdpListener::UdpListener(std::unique_ptr<UdpSocket> s) : socket_(std::move(s)), keys_(std::make_unique<LogKeys>()) {}
UdpListener::~UdpListener() = default;

std::shared_ptr<UdpListener> UdpListener::open(std::string_view setting, std::string* error) {
  auto where = parse_udp_endpoint(setting, error);
  if (!where) return nullptr;
  auto s = UdpSocket::open(*where, error);
  if (!s) return nullptr;
  return std::shared_ptr<UdpListener>(new UdpListener(std::move(s)));
}

uint16_t UdpListener::port() const { return socket_->port(); }

bool UdpListener::wait(int ms) { return socket_->wait(ms); }

std::vector<UdpQsoResult> UdpListener::poll(AppState& st) {
  std::vector<UdpQsoResult> results;
  for (int k = 0; k < kDatagramsPerPoll; ++k) {
    auto d = socket_->receive(exchange::kWsjtxMaxDatagram + 1);
    if (!d) break;
    if (d->length > exchange::kWsjtxMaxDatagram) continue;
    const auto m = exchange::decode_wsjtx(d->bytes);
    if (!m) continue;
    switch (m->type) {
      case exchange::WsjtxType::kStatus: {
        const int64_t hz = m->dial_hz > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(m->dial_hz);
        band_ = band_code_for_hz(hz);
        mode_ = fixed::rtrim(exchange::mode_code_of_adif(m->mode, ""));
        break;
      }
      case exchange::WsjtxType::kQsoLogged:
      case exchange::WsjtxType::kLoggedAdif: {
        const exchange::QsoConversion c = exchange::qso_from_wsjtx(*m, st.prefixes);
        if (!c.qso)
          results.push_back(refused(cp437::terminal_text(call_of(*m)), notice_of(c.reason), c.reason));
        else
          results.push_back(write_received_qso(st, *c.qso, *keys_));
        break;
      }
      default: break;
    }
  }
  return results;
}

void poll_udp_log(AppState& st) {
  UdpListener* u = st.io.udp.get();
  if (!u) return;
  for (const UdpQsoResult& r : u->poll(st)) {
    if (r.kind == UdpQsoResult::Kind::kDuplicate) continue;
    if (r.kind == UdpQsoResult::Kind::kRefused) {
      beep(st);
      show_notice(st, *u, r.notice, true);
      continue;
    }
    show_notice(st, *u, r.call + " " + std::to_string(r.qso_number), false);
    // An open QSO entry screen shows it as the last QSO registered.
    if (st.live_clock_on && !st.packet.terminal_on_screen) {
      // The screen's record buffer stays as the operator left it.
      const QsoRecord typed = st.current_qso;
      if (auto rec = LogFile(st.dir, st.log_name).read(r.qso_number)) {
        st.current_qso = *rec;
        show_qso_row(st, r.qso_number, kColumnQsl, 4);
      }
      st.current_qso = typed;
    }
  }
  clear_notice(st, *u);
}

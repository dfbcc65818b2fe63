// QSOs announced over UDP by the digital-mode programs (WSJT-X, JTDX,
// JS8Call, MSHV), written to the log as they arrive: the listener read from
// every key-wait loop, the writing of one received QSO through the append
// path of QSO entry, and the short notice on the top row.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/core/app_state.h"

class UdpSocket;
struct LogKeys;

struct UdpQsoResult {
  enum class Kind { kWritten, kDuplicate, kRefused };
  Kind kind = Kind::kRefused;
  std::string call;    // UTF-8, as stored (or as received when refused)
  int qso_number = 0;  // kWritten: where it landed
  std::string notice;  // kRefused: the cause, Italian, at most kUdpNoticeWidth
  std::string detail;  // kRefused: the cause in full, English
};

inline constexpr int kUdpNoticeWidth = 16;

// Writes one received QSO at the real end of log_name exactly as QSO entry
// writes a typed one (the same append path, then the .dx merge), unless the
// log already holds it (same callsign, date, time, band and mode). The
// listeners of one station take turns, so two of them receiving the same
// message write it once. current_qso and qso_count are left as the screen
// had them: the QSO being typed is not touched.
UdpQsoResult write_received_qso(AppState& st, const QsoRecord& q);
// The same with the keys of the log as a listener last saw them, read again
// only when the log changed since.
UdpQsoResult write_received_qso(AppState& st, const QsoRecord& q, LogKeys& keys);

class UdpListener {
 public:
  // setting: "PORT" or "ADDR:PORT" (address 127.0.0.1 by default; a
  // multicast group is joined). nullptr when it cannot be used; *error says
  // why (English, one line).
  static std::shared_ptr<UdpListener> open(std::string_view setting, std::string* error);
  ~UdpListener();

  // Reads the waiting datagrams without blocking (a bounded number per call,
  // so a flood cannot hold the keyboard): a Status keeps its band and mode,
  // each QSO message is written. The results of the QSO messages, in order.
  std::vector<UdpQsoResult> poll(AppState& st);
  // Waits up to ms for a datagram.
  bool wait(int ms);

  // Band and mode codes (trimmed) of the last Status; empty when none came
  // or the log has no code for them.
  const std::string& band() const { return band_; }
  const std::string& mode() const { return mode_; }
  uint16_t port() const;

  // The notice on the top row and when it goes.
  std::string notice_text;
  int64_t notice_until_ms = 0;

 private:
  explicit UdpListener(std::unique_ptr<UdpSocket> s);
  std::unique_ptr<UdpSocket> socket_;
  std::unique_ptr<LogKeys> keys_;
  std::string band_, mode_;
};

// The key-wait hook (refresh_status_line): reads the listener when there is
// one, shows the notice of each QSO on the top row for a few seconds and
// shows a QSO written while QSO entry is open as its last QSO.
void poll_udp_log(AppState& st);

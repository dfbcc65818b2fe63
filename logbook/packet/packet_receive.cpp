// Receiving: the bytes of the TNC into the receive window, the ReceiveBuffer,
// the CaptureFile and the printer; the connect, disconnect and spot lines;
// the review of the ReceiveBuffer.
#include <fcntl.h>
#include <unistd.h>

#include "common/fixed_text.h"
#include "common/station_files.h"
#include "logbook/core/ui.h"
#include "logbook/packet/packet_session.h"
#include "logbook/packet/spot_check.h"

namespace {
constexpr int kReviewRows = 23;  // rows 2..24

// Control bytes other than bell and carriage return never reach the window.
bool dropped(int b) { return b < 7 || (b >= 8 && b <= 12) || (b >= 14 && b <= 31); }
}  // namespace

void PacketSession::receive() {
  while (port_ && port_->waiting() > 0) {
    int b = port_->read_byte();
    if (b < 0 || dropped(b)) return;
    bool stored = true;
    if (b == 7) {
      if (pk().bell_on) {
        beep(st_);
        stored = false;  // a blank cell in the window, nothing in the buffer
      } else {
        b = 14;  // the music-note glyph
      }
    }
    if (stored) {
      // The pattern line keeps its head (where "DX de " is) and its CR.
      if (pattern_line_.size() < kPatternLineMax || b == '\r') pattern_line_ += static_cast<char>(b);
      if (b == '\r') {
        examine_line();
        pattern_line_.clear();
        if (st_.device_aborted) return;
      } else {
        buffer_line_ += static_cast<char>(b);
      }
      if (b == '\r' || buffer_line_.size() >= static_cast<size_t>(kReceiveRecord)) store_buffer_line();
    }
    if (receive_column == 80 || b == '\r') {
      scroll_receive_window();
      receive_column = 2;
      if (b == '\r') return;  // the keyboard gets its turn after every line
    }
    if (stored) st_.screen().put(19, receive_column, static_cast<uint8_t>(b), st_.palette.attr(kLightCyan, kBlue));
    ++receive_column;
  }
}

void PacketSession::examine_line() {
  const std::string& l = pattern_line_;
  if (l.find("DX de ") != std::string::npos && spot_check_on && parse_spot(l).key() != last_spot) {
    verify_spot(st_, *this, l);
    return;
  }
  // The connect and disconnect messages are a TNC's; a node's text is only text.
  if (network()) return;
  if (l.find("*** DISCONNECTED") != std::string::npos) {
    pk().connected = false;
    show_status();
    if (!send("\x03")) return;
    if (st_.config.auto_reconnect == 'S' && reconnect_armed)
      send("C " + pk().linked_call + "\r");
    else
      pk().linked_call.clear();
    return;
  }
  const size_t p = l.find(" CONNECTED to");
  if (p == std::string::npos) return;
  if (!send("\x03" "CONV\r")) return;
  reconnect_armed = true;
  pk().connected = true;
  // An automatic reconnection keeps the callsign of the first connection.
  if (pk().linked_call.empty()) {
    std::string call = p + 14 < l.size() ? l.substr(p + 14, 15) : std::string();
    while (!call.empty() && call.back() == ' ') call.pop_back();
    if (!call.empty()) call.pop_back();  // the line's CR when the callsign ends it
    pk().linked_call = call;
  }
  if (pk().bell_on)
    for (int i = 0; i < 4; ++i) beep(st_);
  show_status();
}

void PacketSession::store_buffer_line() {
  const std::string record = fixed::pad(buffer_line_, kReceiveRecord);
  // A record that cannot be written is skipped; the terminal goes on.
  if (!write_record(receive_buffer_path(st_), buffer_lines + 1, kReceiveRecord, record, {true, false})) ++buffer_lines;
  std::string text = record;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text += "\r\n";
  if (capture_on && capture_fd_ >= 0) {
    ssize_t n = ::write(capture_fd_, text.data(), text.size());
    (void)n;
  }
  if (print_on) print_line(text);
  buffer_line_.clear();
}

void PacketSession::scroll_receive_window() {
  TextScreen& s = st_.screen();
  for (int r = 3; r <= 19; ++r)
    for (int c = 2; c <= 79; ++c) s.put(r - 1, c, s.ch(r, c), s.attr(r - 1, c));
  const uint8_t a = st_.palette.attr(kLightCyan, kBlue);
  for (int c = 2; c <= 79; ++c) s.put(19, c, ' ', a);
}

// --- Capture file and printer -------------------------------------------------------

void PacketSession::set_capture(bool on) {
  if (on) {
    const ClockTime t = st_.clock().now();
    const std::string name = two_digits(t.year) + "-" + two_digits(t.month) + "-" + two_digits(t.day) + ".txt";
    capture_fd_ = ::open(station_file(st_.dir, name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (capture_fd_ < 0) {
      beep(st_);  // cannot be opened: capture stays off, so "SI" never lies
      on = false;
    }
  } else if (capture_fd_ >= 0) {
    ::close(capture_fd_);
    capture_fd_ = -1;
  }
  capture_on = on;
  show_toggle(45, on);
}

bool PacketSession::printer_do(const std::function<PrinterError()>& op) {
  if (op() == PrinterError::kNone) return true;
  const ScreenStore under = st_.screen().memory();
  beep(st_);
  open_window(st_, 10, 22, 16, 59);
  bool done = false;
  while (!done && printer_not_ready_dialog(st_)) done = op() == PrinterError::kNone;
  st_.screen().load(under);
  return done;
}

void PacketSession::set_print(bool on) {
  if (on)
    st_.io.printer->begin_job();
  else
    printer_do([this] { return st_.io.printer->end_job(); });
  print_on = on;
  show_toggle(78, on);
}

// A printer the operator gives up on switches printing off; the serial link
// is not affected.
void PacketSession::print_line(std::string_view bytes) {
  if (printer_do([&] { return st_.io.printer->write(bytes); })) return;
  set_print(false);
}

// --- Review -------------------------------------------------------------------------------

void PacketSession::review_receive_buffer() {
  save_terminal_screen();
  draw_esc_frame(st_);
  put(st_, 1, 31, " BUFFER DI RICEZIONE ", kYellow, kBlue);
  const auto path = receive_buffer_path(st_);
  int p = buffer_lines + 2;
  for (;;) {
    int first = p - kReviewRows;
    if (first > buffer_lines)
      first = buffer_lines;
    else if (first < 1)
      first = 1;
    first = std::max(first, 1);  // an empty buffer
    const ReadResult r = read_at(path, static_cast<uint64_t>(first - 1) * kReceiveRecord,
                                 static_cast<size_t>(kReviewRows) * kReceiveRecord);
    set_colour(st_, kLightCyan, kBlue);
    for (int i = 0; i < kReviewRows; ++i) {
      const size_t at = static_cast<size_t>(i) * kReceiveRecord;
      std::string text(kReceiveRecord, ' ');
      if (first + i <= buffer_lines && at < r.bytes.size()) text = fixed::pad(r.bytes.substr(at, kReceiveRecord), kReceiveRecord);
      put_raw(st_, 2 + i, 2, text);
    }
    p = first + kReviewRows;

    auto none = [&](int col) { put(st_, 25, col, "═══", kYellow, kBlue); };
    auto arrow = [&](int col, std::string_view glyph) {
      st_.colour = st_.palette.alert_on(kBlue);
      put(st_, 25, col, " " + std::string(glyph) + " ");
    };
    if (first == 1) {
      none(9);
      arrow(69, "↓");
    } else if (first == buffer_lines) {
      arrow(9, "↑");
      none(69);
    } else {
      arrow(9, "↑");
      arrow(69, "↓");
    }

    for (bool moved = false; !moved;) {
      const int k = wait_key(st_, {false, true});
      st_.console().flush_keys();
      moved = true;
      switch (k) {
        case key::kEsc: restore_terminal_screen(); return;
        case key::kUp: --p; break;
        case key::kDown: ++p; break;
        case key::kPgUp: p -= kReviewRows; break;
        case key::kPgDn: p += kReviewRows; break;
        case key::kHome: p = 1; break;
        case key::kEnd: p = buffer_lines + kReviewRows; break;
        default: moved = false;
      }
    }
  }
}

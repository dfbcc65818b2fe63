#include "logbook/packet/packet_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "common/fixed_text.h"
#include "common/station_files.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"

namespace {
constexpr int kPollMs = 30;  // key wait of the main loop while no byte is waiting
constexpr int kHelpTopic = 650;
constexpr int kSendPiece = 78;  // a one-second pause after every 78 bytes of a typed line
constexpr size_t kHistoryEntry = 77;
constexpr uint8_t kCursorGlyph = 254;  // ■
}  // namespace

std::filesystem::path receive_buffer_path(const AppState& st) { return st.dir / "$buffer$.tmp"; }

PacketSession::PacketSession(AppState& st, SerialOpener opener) : st_(st), opener_(std::move(opener)) {
  if (!opener_)
    opener_ = [](const std::string& device, int baud) { return open_serial_line(device, baud); };
}

PacketSession::~PacketSession() {
  port_.reset();
  if (capture_fd_ >= 0) ::close(capture_fd_);
}

std::shared_ptr<PacketSession> install_packet(AppState& st, SerialOpener opener) {
  auto s = std::make_shared<PacketSession>(st, std::move(opener));
  st.packet.data_waiting = [s] { return s->data_waiting(); };
  st.packet.open_terminal = [s] { s->open_packet_terminal(); };
  st.packet.disconnect = [s] { s->disconnect_link(); };
  st.packet.send_stop_file = [s] { s->send_stop_file(); };
  return s;
}

bool PacketSession::data_waiting() { return port_ && port_->waiting() > 0; }

void PacketSession::save_terminal_screen() { store_ = st_.screen().memory(); }
void PacketSession::restore_terminal_screen() { st_.screen().load(store_); }

// --- Port and failures -------------------------------------------------------

char PacketSession::port_digit() const {
  char c = st_.config.com_port;
  return (c == '1' || c == '2') ? c : 0;
}

bool PacketSession::open_port() {
  const char digit = port_digit();
  const std::string& device = digit == '1' ? st_.io.settings.com1 : st_.io.settings.com2;
  if (digit && is_network_device(device)) {
    // A network node: the speed does not matter; a malformed address is a
    // port that is not available.
    if (auto node = parse_node_address(std::string_view(device).substr(kNetworkPrefix.size()))) {
      const std::string login = st_.io.settings.cluster_login_auto ? fixed::text(st_.config.own_call) : "";
      port_ = open_tcp_line(*node, login);
      node_label_ = node->label();
      link_shown_ = LinkState::kConnecting;
      connect_started_ms_ = st_.clock().monotonic_ms();
    }
  } else {
    const int baud = serial_speed(fixed::text(st_.config.com_speed));
    if (digit && baud) port_ = opener_(device, baud);
  }
  if (!port_) {
    serial_failure(Failure::kUnavailable);
    return false;
  }
  st_.packet.network_node = network();
  return true;
}

bool PacketSession::send(std::string_view bytes) {
  if (network()) {
    // A node that is not connected takes nothing; a broken connection is
    // shown as lost. Neither ends the run.
    if (port_->link_state() != LinkState::kUp) {
      beep(st_);
      return false;
    }
    if (port_->write(bytes) == SerialStatus::kOk) return true;
    watch_link();
    return false;
  }
  if (port_ && port_->write(bytes) == SerialStatus::kOk) return true;
  serial_failure(port_ ? Failure::kTimeout : Failure::kUnavailable);
  return false;
}

void PacketSession::serial_failure(Failure f) {
  st_.device_aborted = true;
  const ScreenStore under = st_.screen().memory();
  if (f == Failure::kTimeout && shown_) {
    set_colour(st_, kLightCyan, kBlue);
    for (int r = 2; r <= 19; ++r) put(st_, r, 2, std::string(78, ' '));
    put(st_, 22, 2, " ", kLightGreen, kBlue);
    st_.console().flush_keys();
  }
  beep(st_);
  open_window(st_, 10, 22, 16, 59);
  put(st_, 10, 35, " ATTENZIONE ");
  if (f == Failure::kTimeout)
    put(st_, 13, 25, "Il TNC è spento o non collegato!");
  else
    put(st_, 13, 25, std::string("La porta COM") + (port_digit() ? port_digit() : '-') + " non è disponibile!");
  wait_for_esc(st_, false);
  // Outside the terminal the message goes and the caller's screen comes back.
  if (!shown_) st_.screen().load(under);
}

bool PacketSession::send_tnc_file(std::string_view name) {
  if (!send("\x03\r")) return false;
  ReadResult r = read_file(station_file(st_.dir, name));
  std::string out;
  out.reserve(r.bytes.size());
  for (char c : r.bytes)
    if (c != '\n') out += c;
  return out.empty() || send(out);
}

bool PacketSession::tnc_disconnect() {
  if (network()) {
    // The node is told goodbye, then the connection is closed.
    if (port_->link_state() == LinkState::kUp) (void)port_->write("bye\r");
    port_->hang_up();
    watch_link();
    return true;
  }
  return send("\x03" "D\r");
}

void PacketSession::end_run() {
  pk().connected = false;
  port_.reset();
  if (capture_fd_ >= 0) ::close(capture_fd_);
  capture_fd_ = -1;
  capture_on = false;
  if (print_on) printer_do([this] { return st_.io.printer->end_job(); });
  print_on = false;
  (void)remove_file(receive_buffer_path(st_));
}

// A serial failure ends the visit and the run; no stop file is sent.
void PacketSession::abort_visit() {
  st_.device_aborted = false;
  pk().terminal_on_screen = false;
  end_run();
  shown_ = false;
}

void PacketSession::disconnect_link() {
  if (!port_) return;
  if (!tnc_disconnect()) end_run();
}

void PacketSession::send_stop_file() {
  if (st_.device_aborted) return;  // the disconnect before it failed
  if (network()) {  // no TNC behind a network node
    end_run();
    return;
  }
  if (!port_ && !open_port()) return;
  send_tnc_file("stop.tnc");
  end_run();
}

// --- Screen ----------------------------------------------------------------------

void PacketSession::show_toggle(int col, bool on) { put(st_, 24, col, on ? "SI" : "NO", kLightGreen, kWhite); }

void PacketSession::show_status() {
  set_colour(st_, kYellow, kBlue);
  put_repeat(st_, 1, 30, "═", 31);
  if (pk().connected) {
    put(st_, 1, 31, " CONNESSO a ");
    put_raw(st_, 1, 43, pk().linked_call);
    put(st_, 1, 43 + static_cast<int>(pk().linked_call.size()), " ");
  } else {
    put(st_, 1, 35, " DISCONNESSO ");
  }
}

void PacketSession::show_cursor() { st_.screen().put(22, input_column, kCursorGlyph, st_.palette.alert_on(kBlue)); }

void PacketSession::show_count() {
  set_colour(st_, kYellow, kBlue);
  put(st_, 20, 39, "════");
  put(st_, 20, 39, spaced(input_column - 2));
}

void PacketSession::draw_menu_bar() {
  for (int row : {24, 25}) {
    st_.colour = st_.palette.menu_text();
    put(st_, row, 1, " ");
  }
  int c = menu_entry(st_, 24, 2, "F1", "Help     ");
  c = menu_entry(st_, 24, c, "F2", "VerificaSpot:         ");
  c = menu_entry(st_, 24, c, "F3", "Disco:         ");
  c = menu_entry(st_, 24, c, "F4", "Bell:        ");
  menu_entry(st_, 24, c, "F5", "Stampa:   ");
  c = menu_entry(st_, 25, 2, "F6", "Rivedi   ");
  c = menu_entry(st_, 25, c, "F7", "VerificaNominativo    ");
  c = menu_entry(st_, 25, c, "F8", "Command        ");
  c = menu_entry(st_, 25, c, "F9", "Disconnetti  ");
  menu_entry(st_, 25, c, "TAB-ESC", "i    ");
  show_toggle(28, spot_check_on);
  show_toggle(45, capture_on);
  show_toggle(61, pk().bell_on);
  show_toggle(78, print_on);
}

void PacketSession::draw_fresh_screen() {
  put(st_, 1, 1, top_frame_line(), kYellow, kBlue);
  put(st_, 20, 1, frame_line("╠", "═", "╣"));
  put(st_, 23, 1, frame_line("╚", "═", "╝"));
  // The inside of each area is cleared in its text colour: scrolling moves
  // characters only.
  for (int r = 2; r <= 22; ++r) {
    if (r == 20) continue;
    put(st_, r, 1, "║", kYellow, kBlue);
    put(st_, r, 80, "║");
    put(st_, r, 2, std::string(78, ' '), r <= 19 ? kLightCyan : kLightGreen, kBlue);
  }
  if (network()) put(st_, 23, 3, " F10 Ricollega ");  // free space of the bottom border
  show_cursor();
  draw_menu_bar();
  refresh_status_line(st_);
  hide_clock(st_);
  show_status();
  show_count();
}

void PacketSession::sending_window(std::string_view file_label) {
  st_.screen().put(22, input_column, ' ', st_.palette.attr(kLightGreen, kBlue));
  open_window(st_, 10, 18, 16, 63);
  put(st_, 12, 33, "Attendere prego.");
  put(st_, 14, 23, "Sto inviando al TNC il file " + std::string(file_label));
  put(st_, 16, 33, "════════════════");
}

// --- Visit ---------------------------------------------------------------------------

bool PacketSession::fresh_start() {
  spot_check_on = true;
  capture_on = false;
  pk().bell_on = true;
  print_on = false;
  reconnect_armed = false;
  input_column = receive_column = 2;
  input_line.clear();
  wrapped_ = false;
  pk().linked_call.clear();
  command_history.fill({});
  history_count = 0;
  history_index = 1;
  draw_fresh_screen();

  if (network()) {
    // No TNC start-up for a node: the first bytes it gets are the telnet
    // answers and what the operator types.
    start_connect_notice();
  } else if (st_.config.start_tnc == 'S') {
    save_terminal_screen();
    sending_window("START.TNC");
    if (!send_tnc_file("start.tnc")) return false;
    wait_ms_or_key(st_, 1000);
    restore_terminal_screen();
    show_cursor();
  }
  // Command mode, then the TNC's own report of the link: a " CONNECTED to"
  // in its answer sets the link up like a live connect message.
  if (!network() && (!send("\x03\r") || !send("C\r"))) return false;

  const auto buffer = receive_buffer_path(st_);
  (void)remove_file(buffer);
  int fd = file_system().open(buffer.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) file_system().close(fd);
  buffer_lines = 0;
  return true;
}

void PacketSession::open_packet_terminal() {
  if (!port_digit()) {
    beep(st_);
    open_window(st_, 13, 19, 19, 62);
    put(st_, 13, 35, " ATTENZIONE ");
    put(st_, 15, 24, "Non è specificata la porta seriale.");
    put(st_, 17, 24, "Usa CONFIGURA per specificarla.");
    wait_for_esc(st_, false);
    return;
  }
  if (!open_log(st_)) return;
  pk().terminal_on_screen = true;
  pattern_line_.clear();
  buffer_line_.clear();
  wrapped_ = input_line.size() >= kSendPiece;
  last_spot.clear();
  // A disconnect from the exit or DEROV dialog leaves the port open without
  // a link: that run is over, so its capture file and print job end here and
  // the port is opened again with the current configuration.
  if (port_ && !pk().connected) end_run();
  if (!port_ && !open_port()) {
    abort_visit();
    return;
  }
  shown_ = true;
  if (pk().connected) {
    restore_terminal_screen();
  } else if (!fresh_start()) {
    abort_visit();
    return;
  }

  for (;;) {
    refresh_status_line(st_);
    const int k = st_.console().read_key(port_->waiting() > 0 ? 0 : kPollMs);
    if (k != key::kNone && handle_key(k) == KeyResult::kLeave) return;
    if (!st_.device_aborted) receive();
    if (!st_.device_aborted && network()) watch_link();
    if (st_.device_aborted) {
      abort_visit();
      return;
    }
  }
}

void PacketSession::leave() {
  pk().data_alert = false;
  pk().terminal_on_screen = false;
  if (st_.config.stop_tnc == 'S' && !pk().connected && !network()) {
    sending_window("STOP.TNC");
    hide_clock(st_);
    if (!send_tnc_file("stop.tnc")) {
      st_.device_aborted = false;
    } else {
      wait_ms_or_key(st_, 1000);
    }
    end_run();
  } else if (pk().connected) {
    // The link stays up in the background: port, buffer and capture stay open.
    save_terminal_screen();
  } else {
    end_run();
  }
  shown_ = false;
}

// --- Keys and line editing ----------------------------------------------------------------

PacketSession::KeyResult PacketSession::handle_key(int k) {
  switch (k) {
    case key::kTab:
    case key::kEsc:
      leave();
      return KeyResult::kLeave;
    case key::kF1:
      save_terminal_screen();
      show_help(st_, kHelpTopic, HelpMode::kFullScreen);
      restore_terminal_screen();
      return KeyResult::kStay;
    case key::kF2:
      spot_check_on = !spot_check_on;
      show_toggle(28, spot_check_on);
      return KeyResult::kStay;
    case key::kF3:
      set_capture(!capture_on);
      return KeyResult::kStay;
    case key::kF4:
      pk().bell_on = !pk().bell_on;
      show_toggle(61, pk().bell_on);
      return KeyResult::kStay;
    case key::kF5:
      set_print(!print_on);
      return KeyResult::kStay;
    case key::kF6:
      review_receive_buffer();
      return KeyResult::kStay;
    case key::kF7:
      save_terminal_screen();
      draw_esc_frame(st_);
      country_lookup(st_);
      restore_terminal_screen();
      return KeyResult::kStay;
    case key::kF8:
      if (!network()) send("\x03\r");  // a node has no command mode
      return KeyResult::kStay;
    case key::kF9:
      reconnect_armed = false;
      tnc_disconnect();
      return KeyResult::kStay;
    case kReconnectKey:
      if (network()) reconnect_node();
      return KeyResult::kStay;
    case key::kUp:
    case key::kDown:
      recall(k == key::kUp ? -1 : 1);
      break;
    case key::kEnter:
      send_line();
      break;
    case key::kBackspace:
      backspace();
      break;
    default:
      // The cursor pad, F10 and Alt/Ctrl combinations are not text.
      if (key::is_extended(k)) return KeyResult::kStay;
      type_char(static_cast<uint8_t>(k));
      break;
  }
  show_count();
  wrapped_ = input_line.size() >= kSendPiece;
  return KeyResult::kStay;
}

void PacketSession::type_char(uint8_t c) {
  input_line += static_cast<char>(c);
  set_colour(st_, kLightGreen, kBlue);
  if (input_column == 79) {
    // Row 22 is full: its piece moves up to row 21 and typing goes on below.
    put(st_, 21, 2, std::string(78, ' '));
    put_raw(st_, 21, 2, std::string_view(input_line).substr(input_line.size() - kSendPiece));
    put(st_, 22, 2, std::string(78, ' '));
    input_column = 2;
  } else {
    st_.screen().put(22, input_column, c, st_.colour);
    ++input_column;
  }
  show_cursor();
}

void PacketSession::backspace() {
  const bool was_wrapped = wrapped_;
  if (!input_line.empty()) input_line.pop_back();
  input_column = std::max(2, input_column - 1);
  show_cursor();
  st_.screen().put(22, input_column + 1, ' ', st_.palette.attr(kLightGreen, kBlue));
  if (was_wrapped && (input_line.size() + 1) % kSendPiece == 0) {
    // Back across a wrap: the previous piece returns to row 22.
    set_colour(st_, kLightGreen, kBlue);
    put(st_, 21, 2, std::string(78, ' '));
    put_raw(st_, 22, 2, std::string_view(input_line).substr(input_line.size() - 77));
    input_column = 79;
    show_cursor();
  }
}

void PacketSession::send_line() {
  // A node that is not connected takes no line: it stays on the input row.
  if (network() && port_->link_state() != LinkState::kUp) {
    beep(st_);
    return;
  }
  if (++history_count == 21) {
    std::move(command_history.begin() + 2, command_history.begin() + 21, command_history.begin() + 1);
    history_count = 20;
  }
  command_history[history_count] = input_line.substr(0, kHistoryEntry);
  history_index = history_count + 1;

  set_colour(st_, kLightGreen, kBlue);
  const size_t shown = std::min(input_line.size(), static_cast<size_t>(input_column - 2));
  put(st_, 21, 2, std::string(78, ' '));
  put_raw(st_, 21, 2, std::string_view(input_line).substr(input_line.size() - shown));
  put(st_, 22, 2, std::string(78, ' '));

  const std::string out = input_line + '\r';
  for (size_t i = 0; i < out.size(); i += kSendPiece) {
    if (i > 0) wait_ms_or_key(st_, 1000);
    if (!send(std::string_view(out).substr(i, kSendPiece))) {
      if (!network()) return;  // the serial failure ends the run
      break;                   // the lost link is shown; the line is in the history
    }
  }
  input_line.clear();
  input_column = 2;
  show_cursor();
}

void PacketSession::recall(int step) {
  input_line.clear();
  put(st_, 22, 2, std::string(78, ' '), kLightGreen, kBlue);
  input_column = 2;
  show_cursor();
  if (step < 0)
    history_index = std::max(1, history_index - 1);
  else
    history_index = std::min({history_count + 1, 21, history_index + 1});
  if (history_index <= history_count)
    for (char c : command_history[history_index]) type_char(static_cast<uint8_t>(c));
}

// --- Network node ----------------------------------------------------------------------

void PacketSession::notice(std::string_view text) {
  if (!shown_) return;
  // A line of the terminal's own, between received lines; it is not
  // received text, so it stays out of the ReceiveBuffer and the capture.
  if (receive_column > 2) scroll_receive_window();
  put(st_, 19, 2, std::string(text.substr(0, kReceiveRecord)), kLightCyan, kBlue);
  scroll_receive_window();
  receive_column = 2;
}

void PacketSession::start_connect_notice() { notice("*** Collegamento con il nodo " + node_label_ + " in corso..."); }

void PacketSession::watch_link() {
  const LinkState now = port_->link_state();
  if (now == LinkState::kConnecting) {
    if (st_.clock().monotonic_ms() - connect_started_ms_ <= kNodeAnswerMs) return;
    port_->hang_up();
    link_shown_ = LinkState::kDown;
    if (shown_) {
      beep(st_);
      notice("*** Il nodo " + node_label_ + " non risponde. F10 per riprovare.");
    }
    return;
  }
  if (now == link_shown_) return;
  // What the node sent before the end is shown first.
  if (now == LinkState::kDown && port_->waiting() > 0) return;
  link_shown_ = now;
  if (now == LinkState::kUp) {
    pk().connected = true;
    reconnect_armed = true;
    pk().linked_call = node_label_.substr(0, 17);
    if (pk().bell_on)
      for (int i = 0; i < 4; ++i) beep(st_);
    if (shown_) show_status();
    return;
  }
  link_down(port_->link_end());
}

void PacketSession::link_down(LinkEnd why) {
  pk().connected = false;
  pk().linked_call.clear();
  if (!shown_) return;
  show_status();
  if (why != LinkEnd::kClosed) beep(st_);  // not when the operator closed it
  const std::string& n = node_label_;
  switch (why) {
    case LinkEnd::kNoName: notice("*** Il nome del nodo " + n + " è sconosciuto. F10 per riprovare."); break;
    case LinkEnd::kRefused: notice("*** Il nodo " + n + " rifiuta il collegamento. F10 per riprovare."); break;
    case LinkEnd::kClosed: notice("*** Collegamento con il nodo " + n + " chiuso. F10 per ricollegarti."); break;
    case LinkEnd::kLost:
    case LinkEnd::kNone:
      notice("*** Collegamento con il nodo " + n + " perso. F10 per ricollegarti.");
      break;
  }
}

void PacketSession::reconnect_node() {
  if (port_->link_state() != LinkState::kDown) {
    beep(st_);  // connected or connecting already
    return;
  }
  port_->reconnect();
  link_shown_ = LinkState::kConnecting;
  connect_started_ms_ = st_.clock().monotonic_ms();
  pattern_line_.clear();
  start_connect_notice();
}

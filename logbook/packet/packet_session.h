// The packet terminal: a simple terminal for the TNC on COM1 or COM2 and the
// link state that lives for the whole run of the logbook, so a connection
// stays up while the operator works elsewhere. The terminal is opened with
// TAB from any key-wait loop (refresh_status_line), keeps its screen while
// the link is up, stores received lines in the ReceiveBuffer "$buffer$.tmp",
// optionally in the daily CaptureFile and on the printer, and checks
// DX-cluster spots against the log.
//
// The flags the rest of the logbook sees (connected, linked_call,
// terminal_on_screen, data_alert, bell_on) are those of AppState::packet;
// the session fills in its hooks.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "logbook/core/app_state.h"
#include "platform/keys.h"
#include "platform/serial_port.h"
#include "platform/serial_tcp.h"

// Opens the serial device of the configured port at a baud rate; nullptr
// when it cannot be opened. The default is open_serial_line.
using SerialOpener = std::function<std::unique_ptr<SerialLine>(const std::string& device, int baud)>;

class PacketSession {
 public:
  PacketSession(AppState& st, SerialOpener opener);
  ~PacketSession();
  PacketSession(const PacketSession&) = delete;
  PacketSession& operator=(const PacketSession&) = delete;

  // One visit of the terminal, until the operator leaves it with TAB or ESC
  // (or a serial failure ends the run). Called only from
  // refresh_status_line, which restores the logbook's screen afterwards.
  void open_packet_terminal();
  // Sends Ctrl-C and CR, then the station file `name` byte for byte without
  // its line feeds (a missing file is empty). False after a serial failure
  // (its message shown, device_aborted set).
  bool send_tnc_file(std::string_view name);
  // Sends Ctrl-C, "D" and CR. False after a serial failure.
  bool tnc_disconnect();

  // The hooks of AppState::packet used when the logbook is left or gives way
  // to the map program: the disconnect sequence, and stop.tnc followed by
  // the end of the run. A failure shows its message over the current screen
  // (restored afterwards), ends the run and leaves device_aborted set.
  void disconnect_link();
  void send_stop_file();

  bool port_open() const { return port_ != nullptr; }
  // The line is a network node (a COM setting "tcp:HOST:PORT") rather than
  // a TNC: no TNC start-up, commands or stop file; F10 reconnects.
  bool network() const { return port_ && port_->is_network(); }
  // Received characters wait at the open port.
  bool data_waiting();

  void save_terminal_screen();
  void restore_terminal_screen();

  // The session record; values survive while the terminal is not shown.
  bool spot_check_on = true;
  bool capture_on = false;
  bool print_on = false;
  bool reconnect_armed = false;
  std::string input_line;  // CP437, no length limit
  int input_column = 2;    // 2..79 on row 22
  int receive_column = 2;  // 2..80 on row 19
  int buffer_lines = 0;
  std::array<std::string, 21> command_history{};  // entries 1..20
  int history_count = 0;
  int history_index = 1;
  // Callsign + frequency of the last spot shown in this visit.
  std::string last_spot;

  // The receive path fed with bytes directly, as if they had arrived at the
  // port (tests and the fuzz harness; packet_receive_bytes.cpp).
  friend void receive_bytes(PacketSession& session, std::string_view bytes);

 private:
  enum class Failure { kTimeout, kUnavailable };
  enum class KeyResult { kStay, kLeave };

  PacketState& pk() { return st_.packet; }
  char port_digit() const;
  bool open_port();
  bool send(std::string_view bytes);
  void serial_failure(Failure f);
  void end_run();
  void abort_visit();

  // Screen.
  bool fresh_start();
  void draw_fresh_screen();
  void draw_menu_bar();
  void show_toggle(int col, bool on);
  void show_status();
  void show_cursor();
  void show_count();
  void sending_window(std::string_view file_label);

  // Keys and line editing.
  KeyResult handle_key(int k);
  void type_char(uint8_t c);
  void backspace();
  void send_line();
  void recall(int step);
  void leave();

  // Receiving.
  void receive();
  void examine_line();
  void store_buffer_line();
  void scroll_receive_window();
  void review_receive_buffer();
  void print_line(std::string_view bytes);

  // Network node: the connection's state as the terminal's connect and
  // disconnect states, with a notice line in the receive window.
  void watch_link();
  void start_connect_notice();
  void link_down(LinkEnd why);
  void reconnect_node();
  void notice(std::string_view text);
  // Runs a printer operation; a failure opens the printer-not-ready dialog
  // (Enter retries) over the screen, which is restored. False after ESC.
  bool printer_do(const std::function<PrinterError()>& op);
  void set_capture(bool on);
  void set_print(bool on);

  AppState& st_;
  SerialOpener opener_;
  std::unique_ptr<SerialLine> port_;
  int capture_fd_ = -1;
  bool shown_ = false;  // the terminal's screen is the one displayed
  ScreenStore store_{};
  // Per visit: the line for the pattern checks (with its final CR), the line
  // for the ReceiveBuffer (at most 78 characters) and the wrap flag.
  std::string pattern_line_;
  std::string buffer_line_;
  bool wrapped_ = false;
  // Network node: its "HOST:PORT", the state last shown and when the
  // current connection attempt began (the logbook's clock).
  std::string node_label_;
  LinkState link_shown_ = LinkState::kDown;
  int64_t connect_started_ms_ = 0;
};

// The key that reconnects a network node, named on the bottom border.
constexpr int kReconnectKey = key::kF10;
// A node that has not answered a connection attempt within this time is
// given up, with a notice.
constexpr int kNodeAnswerMs = 5000;
// At most this many bytes of one received line are kept for the pattern
// checks (a node may send a line without end).
constexpr size_t kPatternLineMax = 1024;

// The ReceiveBuffer of the station directory, "$buffer$.tmp": 78-byte
// records, one per received line or 78-character piece of a longer one.
constexpr int kReceiveRecord = 78;
std::filesystem::path receive_buffer_path(const AppState& st);

// Runs the receive path on bytes as if they had arrived at the port: the
// receive window, the ReceiveBuffer, capture, printer and line checks all
// see them; what the session sends back is dropped. The session's own port
// is put back afterwards.
void receive_bytes(PacketSession& session, std::string_view bytes);

// Creates the session of this run and installs it in st.packet's hooks,
// which own it. Tests pass an opener of their own and keep the pointer.
std::shared_ptr<PacketSession> install_packet(AppState& st, SerialOpener opener = {});

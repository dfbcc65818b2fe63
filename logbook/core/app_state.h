// The program state of the logbook: what every screen shares (configuration,
// log in use, the record buffer, tables, palette, flags) and the platform
// interfaces through which screens reach the console, clock, printer, shell
// and program launcher. One object per run; screens take it by reference.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/locator.h"
#include "common/prefix_table.h"
#include "common/qso_record.h"
#include "common/region_table.h"
#include "logbook/core/modules.h"
#include "logbook/core/palette.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "platform/rig.h"
#include "platform/system.h"

class UdpListener;

struct Platform {
  Console* console = nullptr;
  Clock* clock = nullptr;
  Printer* printer = nullptr;
  Shell* shell = nullptr;
  Launcher* launcher = nullptr;
  QuietRadio* radio = nullptr;  // the station's radio; nullptr: none
  // The digital-mode programs' QSOs over UDP (RIVANTO_UDP); nullptr: none.
  std::shared_ptr<UdpListener> udp;
  Settings settings;
};

// The packet link, alive for the whole run so a connection stays up while the
// operator works elsewhere. The packet terminal fills in the hooks.
struct PacketState {
  bool connected = false;
  std::string linked_call;
  bool terminal_on_screen = false;
  bool data_alert = false;
  bool bell_on = true;
  // Characters waiting at the serial port of the open link.
  std::function<bool()> data_waiting;
  // Opens the packet terminal (TAB hot key).
  std::function<void()> open_terminal;
  // Disconnects the link (stop.tnc is sent separately, by send_stop_file).
  std::function<void()> disconnect;
  // Sends stop.tnc to the TNC (may set device_aborted).
  std::function<void()> send_stop_file;
  // The link is a network node (no TNC behind it, so no stop.tnc).
  bool network_node = false;
};

struct AppState {
  Platform io;
  std::filesystem::path dir;  // the station directory
  // The installed default tables and help copied into a station that lacks
  // them at start-up; empty: none (tests).
  std::filesystem::path defaults_dir;

  ConfigRecord config;
  std::string log_name;
  QsoRecord current_qso;
  int qso_count = 0;
  // The QSO read_qso last read and its number: write_qso rewrites it only
  // where the log still holds these bytes.
  int qso_read_number = 0;
  QsoRecord qso_as_read;
  std::string current_band;  // CP437, "───" at start-up
  std::string today_text;    // DD.MM.YYYY
  Palette palette;
  HomePosition home;

  bool live_clock_on = false;
  bool clock_changed = false;
  bool device_aborted = false;
  bool contest_entry = false;

  PrefixTable prefixes;
  CountryTable countries;
  RegionTable provinces, counties, states;

  ScreenStore logbook_store{};
  PacketState packet;
  int last_key = -1;       // the shared key variable (TAB hot key)
  int list_position = 0;   // shared by the list screens
  uint8_t colour = 0x07;   // current attribute for text writes

  Modules modules;
  // Lines shown on the normal terminal when the program ends (farewell or
  // fatal message), UTF-8.
  std::vector<std::string> final_lines;

  Console& console() { return *io.console; }
  TextScreen& screen() { return io.console->screen(); }
  Clock& clock() { return *io.clock; }
};

#include "logbook/core/rivanto.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/station_defaults.h"
#include "common/station_files.h"
#include "logbook/core/config.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/qso_fields.h"
#include "logbook/core/tables.h"
#include "logbook/core/udp_log.h"
#include "logbook/core/ui.h"

namespace fs = std::filesystem;

namespace {

// The program name in large letters, 4 rows of full blocks from column 5;
// the drop shadow falls one row below and one column to the right.
constexpr const char* kBigName[4] = {
    "########   ####  ##     ##    #####    ###    ##  #########   #######",
    "##     ##   ##   ##     ##  ##     ##  ## ##  ##     ###     ##     ##",
    "########    ##    ##   ##   #########  ##  ## ##     ###     ##     ##",
    "##     ##  ####     ###     ##     ##  ##    ###     ###      #######",
};

// Goes over the letter area plus one extra row for the shadow. The letter test comes first, so a
// shadow never covers a letter.
void draw_big_name(AppState& st) {
  const int top = 4, left = 5;
  TextScreen& s = st.screen();
  const uint8_t white = st.palette.attr(kWhite, kBlue);
  const uint8_t shade = st.palette.attr(kBlack, kBlue);
  // Cells outside the pattern count as empty. The shadow test relies on this when it asks for row
  // -1 or column -1, and so does row 4, which has no letters.
  auto filled = [&](int r, int c) {
    if (r < 0 || r > 3 || c < 0) return false;
    std::string_view line = kBigName[r];
    return c < static_cast<int>(line.size()) && line[static_cast<size_t>(c)] == '#';
  };
  for (int r = 0; r <= 4; ++r)
    for (int c = 0; c < 72; ++c) {
      // For example, pattern cell (0,1) is a letter and (1,2) is not, so (1,2) becomes a shadow
      // block at screen row 5, column 7.
      if (filled(r, c)) {
        s.put(top + r, left + c, 219, white);  // █
      } else if (filled(r - 1, c - 1)) {
        s.put(top + r, left + c, r == 4 ? 223 : 219, shade);  // ▀ under the last row, █ beside
      }
    }
}

// Name with its first letter in capitals and the rest in lower case.
std::string first_upper(std::string_view name) {
  std::string out(name);
  // Only the first character of the whole text is raised, not that of each word: "ABC DEF" gives
  // "Abc def". Lowering is limited to A-Z, so other CP437 letters stay as they are.
  for (size_t i = 0; i < out.size(); ++i) {
    const int c = static_cast<unsigned char>(out[i]);
    if (i == 0)
      out[i] = static_cast<char>(cp437::upcase(c));
    else if (c >= 'A' && c <= 'Z')
      out[i] = static_cast<char>(c + 32);
  }
  return out;
}

// Sets the current colour as well as the screen, so that later output without a colour of its own
// matches the cleared background.
void clear_white_on_black(AppState& st) {
  st.screen().clear(Palette::make_attr(7, 0));
  st.colour = Palette::make_attr(7, 0);
}

// Sends the disconnect sequence when the operator leaves with the link up.
// Returns false when the menu must be shown again (ESC or a device abort).
enum class LinkChoice { kKept, kDisconnected, kBack };
// base_row places the two question lines, and the four window edges serve to clear the caller's
// window for the STOP.TNC message. kKept and kDisconnected both mean "go on"; only kBack cancels
// the caller's action.
LinkChoice ask_disconnect(AppState& st, int base_row, int top, int left, int bottom, int right) {
  put(st, base_row, 29, "Sei connesso a ");
  put_raw(st, base_row, 44, st.packet.linked_call);
  put(st, base_row + 2, 29, "Vuoi disconnettere (S/N)?");
  answer_marker(st, base_row + 2, 55);
  for (int i = 0; i < 4; ++i) beep(st);
  YesNo a = ask_yes_no(st);
  if (a == YesNo::kEscape) return LinkChoice::kBack;
  if (a == YesNo::kNo) return LinkChoice::kKept;
  if (st.packet.disconnect) st.packet.disconnect();
  // Cleared before the abort check, so after an abort the menu comes back with the link counted as
  // closed.
  st.packet.connected = false;
  // The abort is consumed here; left set, it would be taken for an abort of the next device
  // operation.
  if (st.device_aborted) {
    st.device_aborted = false;
    return LinkChoice::kBack;
  }
  // The stop file is for a TNC only, so a network node skips it even when the configuration asks
  // for it.
  if (st.config.stop_tnc == 'S' && !st.packet.network_node) {
    clear_window(st, top, left, bottom, right);
    put(st, base_row, 33, "Attendere prego.");
    put(st, base_row + 2, 23, "Sto inviando al TNC il file STOP.TNC");
    put(st, bottom, 33, "════════════════");
    hide_clock(st);
    if (st.packet.send_stop_file) st.packet.send_stop_file();
    if (st.device_aborted) {
      st.device_aborted = false;
      return LinkChoice::kBack;
    }
    // Leaves the message on the screen for up to a second; a key cuts the wait short.
    wait_ms_or_key(st, 1000);
  }
  return LinkChoice::kDisconnected;
}

// A station directory without tables or help receives the installed
// defaults; what was copied is said on row 24, which stays blank otherwise
// until the menu bar comes.
void copy_missing_defaults(AppState& st) {
  std::string line = defaults_copy_line(copy_station_defaults(st.defaults_dir, st.dir));
  if (line.empty()) return;
  // At most 78 bytes, which also keeps 80 - size from going below zero in the centring: 40 bytes
  // start at column 21, 78 at column 2.
  if (line.size() > 78) line.resize(78);
  st.colour = st.palette.menu_text();
  put(st, 24, 1 + static_cast<int>(80 - line.size()) / 2, line);
  st.console().present();
}

// Main menu N: the dialog, then the configuration saved and read again.
void configure(AppState& st) {
  edit_config(st);
  // No speed means no port. This must precede the save, so that the file and the reloaded
  // configuration agree.
  if (fixed::raw(st.config.com_speed) == "-----") st.config.com_port = '-';
  // A failed save keeps the answers in memory for this run.
  if (save_config(st))
    load_config(st);
  else
    apply_config(st);
}

}  // namespace

// Frame first, then the name and version over it, since each frame row is written across its full
// width. Row 11 is the divider between the name and the lower part.
void draw_main_screen(AppState& st) {
  set_colour(st, kYellow, kBlue);
  put(st, 1, 1, top_frame_line());
  const std::string mid = frame_line("║", " ", "║");
  for (int r = 2; r <= 22; ++r) put(st, r, 1, r == 11 ? frame_line("╠", "═", "╣") : mid);
  put(st, 23, 1, frame_line("╚", "═", "╝"));
  draw_big_name(st);
  put(st, 11, 60, " V 3.11", kLightGreen, kBlue);
}

// Each pair is a key and the text that follows it. Where the key lies inside a word, the previous
// text ends with the word's beginning: "Co" + "n" + "figura" and "D" + "O" + "S". The blanks
// inside the texts set the spacing, so a changed text must keep its length.
void draw_main_menu_bar(AppState& st) {
  put(st, 23, 1, frame_line("╚", "═", "╝"), kYellow, kBlue);
  draw_menu_bar(st, 24,
                {{"F1", "Help     "}, {"L", "eggi    "}, {"S", "crivi        "}, {"R", "icerche     "},
                 {"D", "iplomi     "}, {"C", "ontest     "}, {"U", "tility "}});
  draw_menu_bar(st, 25,
                {{"M", "ondo      "}, {"F", "ile     "}, {"E", "lencoFiles   Co"}, {"n", "figura    D"},
                 {"O", "S         "}, {"TAB", "Packet   "}, {"ESC", "i    "}});
}

// Listens for the digital-mode programs when RIVANTO_UDP is set; a value
// that cannot be used is said once, on row 24 of the start screen, and the
// logbook goes on without listening.
static void open_udp_listener(AppState& st) {
  const std::string& setting = st.io.settings.udp;
  if (st.io.udp || setting.empty()) return;
  std::string why;
  st.io.udp = UdpListener::open(setting, &why);
  if (st.io.udp) return;
  beep(st);
  std::string line = "RIVANTO_UDP=" + setting + " non utilizzabile: nessun ascolto UDP";
  if (line.size() > 78) line.resize(78);
  put(st, 24, 2, line);
}

void startup(AppState& st) {
  // Temporary files of replacements that a killed run left behind.
  remove_stale_temporaries(st.dir);
  clear_white_on_black(st);
  load_config(st);
  draw_main_screen(st);
  st.colour = st.palette.menu_text();
  put(st, 24, 1, std::string(80, ' '));
  put(st, 25, 1, std::string(80, ' '));
  put(st, 25, 18, "Attendere prego.  Lettura files .DAT in corso.");
  refresh_status_line(st);
  st.console().present();
  copy_missing_defaults(st);
  load_award_tables(st);
  load_prefix_tables(st);
  st.colour = st.palette.menu_text();
  put(st, 25, 1, std::string(80, ' '));
  open_udp_listener(st);
  put(st, 25, 26, "Premi un tasto per proseguire.");
  wait_key(st);
  st.current_band = std::string(kNoBand);
}

namespace {
// A station directory the user cannot read: one message, and the program
// ends before it takes the directory for an empty new station.
void unreadable_station(AppState& st, const IoFailure& e) {
  beep(st);
  clear_white_on_black(st);
  std::vector<std::string> lines = {
      "Non riesco a leggere il direttorio della stazione:", cp437::terminal_text(st.dir.string()),
      "Causa: " + storage_cause_text(e.cause, 0) + ".",
      "Controlla i permessi del direttorio e avvia di nuovo RIVANTO."};
  if (!e.storage_fault()) lines[2] = cp437::terminal_text(e);
  set_colour(st, kYellow, kBlack);
  for (size_t i = 0; i < lines.size(); ++i) put(st, static_cast<int>(i) + 1, 1, lines[i].substr(0, 80));
  st.final_lines = lines;
}
}  // namespace

int run_logbook(AppState& st) {
  if (IoError e = check_station_readable(st.dir)) {
    unreadable_station(st, *e);
    return 1;
  }
  try {
    // A new station (no rivanto.ini yet) is offered the configuration first.
    const bool new_station = !file_length(station_file(st.dir, "rivanto.ini"));
    startup(st);
    if (new_station) {
      show_config_summary(st);
      draw_main_menu_bar(st);
      configure(st);
      draw_main_screen(st);
    }
    main_menu(st);
    return 0;
  } catch (const FatalError& e) {
    fatal_error_handler(st, e.code(), e.what());
    return 1;
  } catch (const KeyScriptExhausted&) {
    throw;  // a test's script ran out: the test reports it
  } catch (const std::exception& e) {
    // Any other run-time error still ends with the fatal message, never with
    // the terminal left in full-screen mode.
    fatal_error_handler(st, kErrRuntime, e.what());
    return 1;
  }
}

// Each turn draws the configuration summary and the menu bar again, then waits for one key. Only
// actions that have covered the main screen call redraw.
void main_menu(AppState& st) {
  auto redraw = [&] {
    draw_main_screen(st);
  };
  // A module that is not installed is an empty function: its key then does nothing, and the false
  // return spares the redraw.
  auto run_module = [&](const std::function<void(AppState&)>& m) {
    if (!m) return false;
    m(st);
    return true;
  };
  for (;;) {
    show_config_summary(st);
    draw_main_menu_bar(st);
    int k = wait_key(st);
    switch (k) {
      case key::kF1:
        show_help(st, 220, HelpMode::kFullScreen);
        redraw();
        break;
      case 'L':
        if (run_module(st.modules.log_reader)) redraw();
        break;
      case 'S':
        if (run_module(st.modules.qso_entry)) {
          // Turned off as soon as QSO entry returns, before the clock question and the menu are
          // drawn.
          st.live_clock_on = false;
          // Asked before the redraw because its window covers the lower part of the screen.
          if (st.clock_changed) offer_clock_reset(st);
          redraw();
        }
        break;
      case 'R':
        if (run_module(st.modules.searches)) redraw();
        break;
      case 'D':
        if (run_module(st.modules.awards)) redraw();
        break;
      case 'C':
        if (run_module(st.modules.contests)) redraw();
        break;
      case 'U':
        if (run_module(st.modules.utilities)) redraw();
        break;
      case 'M':
        launch_deduz(st);
        redraw();
        break;
      case 'F':
        // No redraw: the window lies in the lower part of the frame, and the next turn shows the
        // summary again.
        choose_log_file(st);
        break;
      case 'E':
        list_log_files(st);
        redraw();
        break;
      case 'N':
        configure(st);
        redraw();
        break;
      case 'O':
        dos_shell(st);
        redraw();
        break;
      case key::kEsc:
        // A false return means the operator changed his mind, and the loop shows the menu again.
        if (exit_program(st)) return;
        break;
      default:
        break;
    }
  }
}

void choose_log_file(AppState& st) {
  open_window(st, 13, 19, 19, 62);
  put(st, 13, 38, " File ");
  put(st, 15, 23, "Nome del file da esaminare ?");
  put(st, 17, 29, "(senza l'estensione .LOG)");
  FieldSettings f = field_settings(15, 52, 8, '!', '~');
  for (;;) {
    FieldResult r = edit_field(st, f);
    if (r.outcome == FieldOutcome::kEsc) return;
    // Ways of leaving the field other than Enter and ESC mean nothing here, so the field opens
    // again with the text typed so far.
    if (r.outcome != FieldOutcome::kEnter) {
      f.initial = r.text;
      continue;
    }
    if (r.text.empty()) {
      beep(st);
      f.initial.clear();
      continue;
    }
    if (!check_file_name(st, r.text, &f)) continue;
    // The configuration and log_name must change together: the first is what gets saved, the
    // second names the log for the rest of this run.
    fixed::set(st.config.current_file, r.text);
    st.log_name = r.text;
    save_config(st);
    return;
  }
}

// Shows the station directory's logs in upper case, five to a row, with the total below them, and
// waits for ESC.
void list_log_files(AppState& st) {
  draw_esc_frame(st);
  put(st, 1, 34, " ELENCO FILES ", kYellow, kBlue);
  set_colour(st, kLightCyan, kBlue);
  std::vector<std::string> names;
  for (const auto& p : find_log_files(st.dir)) {
    std::string n = p.filename().string();
    for (auto& ch : n) ch = static_cast<char>(cp437::upcase(static_cast<unsigned char>(ch)));
    // Twelve characters are an 8.3 name, and they leave a gap within the 15-column step.
    names.push_back(n.substr(0, 12));
  }
  std::error_code ec;
  // With the error code, a failing absolute() gives an empty path instead of an exception; the
  // empty check below covers that case.
  std::string path = fs::absolute(st.dir, ec).lexically_normal().string();
  // Drops the trailing slash that normalising can leave, but keeps a path that is only "/".
  if (!path.empty() && path.size() > 1 && path.back() == '/') path.pop_back();
  if (names.empty()) {
    beep(st);
    put(st, 3, 3, "Non ci sono files .LOG nel direttorio " + path);
  } else {
    put(st, 3, 3, "Elenco dei files .LOG nel direttorio " + path);
    // Five names a row; the total goes two rows below the row where the next
    // name would go. Rows past 21 would push it off the frame: the names
    // stop there, the total still counts them all.
    int row = 5, col = 3;
    for (const auto& n : names) {
      if (row > 21) break;
      put_raw(st, row, col, n);
      col += 15;
      // The columns are 3, 18, 33, 48 and 63; the next would be 78, so the fifth name ends the
      // row. Rows 5 to 21 hold 85 names.
      if (col >= 64) {
        col = 3;
        ++row;
      }
    }
    // Three names leave row at 5 and the total on row 7. A full list stops with row at 22, which
    // puts the total on row 24.
    put(st, row + 2, 3, "Totale" + spaced(static_cast<long long>(names.size())) + "files.");
  }
  wait_for_esc(st);
}

// The two lines are shown on the screen and also handed to run_interactive, because the console is
// suspended while the shell runs.
void dos_shell(AppState& st) {
  clear_white_on_black(st);
  set_colour(st, kBrightWhite, kBlack);
  const std::string l1 = "Per tornare a RIVANTO digita EXIT <INVIO> dal direttorio in cui sei ora.";
  const std::string l3 = "Memoria convenzionale libera" + spaced(st.io.shell->free_memory()) + "bytes.";
  put(st, 4, 1, l1);
  put(st, 6, 1, l3);
  st.console().present();
  // The shell needs the terminal to itself; resume has to follow before anything is drawn again.
  st.console().suspend();
  st.io.shell->run_interactive("\n\n\n" + l1 + "\n\n" + l3 + "\n\n");
  st.console().resume();
}

// Needs a log that opens; otherwise it returns before drawing. The link question comes before the
// final confirmation, so answering N there can leave the link already closed.
void launch_deduz(AppState& st) {
  if (!open_log(st)) return;
  draw_esc_frame(st);
  put(st, 25, 33, "════════════════", kYellow, kBlue);
  set_colour(st, kLightCyan, kBlue);
  put(st, 3, 3, "Questa funzione avvia il programma grafico DEROV.EXE, che mostra sulle mappe");
  put(st, 4, 3, "i quadrati e i campi collegati.  Occorrono una scheda VGA e un monitor");
  put(st, 5, 3, "a colori. RIVANTO viene tolto dalla memoria e sarà ricaricato alla fine del");
  put(st, 6, 3, "lavoro con DEROV.EXE.");
  const int top = 16, left = 19, bottom = 22, right = 62;
  open_window(st, top, left, bottom, right);
  put(st, 16, 37, " DEROV ");
  if (st.packet.connected) {
    if (ask_disconnect(st, 18, top, left, bottom, right) == LinkChoice::kBack) return;
  }
  clear_window(st, top, left, bottom, right);
  put(st, 19, 33, "Procedo (S/N) ?");
  put(st, 22, 33, "════════════════");
  answer_marker(st, 19, 49);
  // ESC counts as N here: anything but S returns to the menu.
  if (ask_yes_no(st) != YesNo::kYes) return;
  clear_window(st, top, left, bottom, right);
  put(st, 19, 29, "Sto caricando DEROV.EXE");
  st.console().present();
  st.console().suspend();
  // Returns the reason for a failed start, shown below.
  std::string why = st.io.launcher->exec_program("deduz");
  st.console().resume();
  // Only reached when DEROV could not be started.
  beep(st);
  clear_window(st, top, left, bottom, right);
  put(st, 18, 22, "Non riesco ad avviare DEROV:");
  // Forty characters from column 22 end at column 61, just inside the window's right edge at 62.
  put(st, 20, 22, why.substr(0, 40));
  wait_for_esc(st);
}

void offer_clock_reset(AppState& st) {
  // Cleared whatever the answer will be, so one change of the clock is asked about once.
  st.clock_changed = false;
  clear_lower_screen(st);
  open_window(st, 15, 4, 23, 77);
  put(st, 15, 35, " Scrittura ");
  put(st, 19, 12, "Hai cambiato l'ora del computer. Vuoi rimetterla (S/N) ?");
  answer_marker(st, 19, 69);
  if (ask_yes_no(st) != YesNo::kYes) return;
  clear_window(st, 15, 4, 23, 77);
  ask_new_time(st, 18);
}

bool exit_program(AppState& st) {
  const int top = 13, left = 19, bottom = 19, right = 62;
  open_window(st, top, left, bottom, right);
  put(st, 13, 31, " Abbandono RIVANTO ");
  if (st.packet.connected) {
    LinkChoice c = ask_disconnect(st, 15, top, left, bottom, right);
    if (c == LinkChoice::kBack) return false;
    if (c == LinkChoice::kDisconnected && st.config.stop_tnc == 'S') {
      st.colour = st.palette.key_label();
      put(st, 19, 33, " ESC per uscire ");
    }
  } else {
    put(st, 16, 33, "Sicuro (S/N) ?");
    answer_marker(st, 16, 48);
    if (ask_yes_no(st) != YesNo::kYes) return false;
  }
  clear_window(st, top, left, bottom, right);
  put(st, 15, 26, "Eseguo una copia di riserva dei");
  put(st, 17, 26, "files .LOG (S/N) ?");
  answer_marker(st, 17, 45);
  YesNo backup = ask_yes_no(st);
  if (backup == YesNo::kEscape) return false;
  std::vector<std::string> copy_report;
  if (backup == YesNo::kYes) {
    clear_window(st, top, left, bottom, right);
    put(st, 15, 26, "Su quale disco devo scrivere");
    put(st, 17, 26, "i files di riserva (A/B) ?");
    answer_marker(st, 17, 53);
    int drive;
    for (;;) {
      drive = wait_key(st);
      if (drive == key::kEsc) return false;
      if (drive == 'A' || drive == 'B') break;
    }
    clear_window(st, top, left, bottom, right);
    put(st, 15, 26, "Inserisci un disco formattato");
    put(st, 17, 26, std::string("nel drive ") + static_cast<char>(drive) + " e premi INVIO.");
    for (;;) {
      int k = wait_key(st);
      if (k == key::kEsc) return false;
      if (k == key::kEnter) break;
    }
    clear_white_on_black(st);
    // Every .log file of the station directory goes to the drive's directory.
    const fs::path target = drive == 'A' ? st.io.settings.drive_a : st.io.settings.drive_b;
    std::error_code ec;
    fs::create_directories(target, ec);
    ec.clear();
    int row = 1, copied = 0;
    bool failed = false;
    for (const auto& log : find_log_files(st.dir)) {
      const std::string n = log.filename().string();
      // An earlier backup copy is replaced whole or not at all.
      ReadResult in = read_file(log);
      IoError err = in.error ? in.error : write_file_atomic(target / n, in.bytes);
      std::string line = err ? "Errore nella copia di " + n + ": " + *err : n;
      if (err)
        failed = true;
      else
        ++copied;
      put(st, std::min(row, 23), 1, line);
      ++row;
      copy_report.push_back(line);
    }
    copy_report.push_back(spaced(copied) + "files copiati in " + target.string());
    if (failed) {
      put(st, 25, 1, "Copia non riuscita per alcuni files: premi un tasto.");
      // Not wait_key: its StatusLine would draw over the copy report.
      while (st.console().read_key(100) == key::kNone) {
      }
    }
  }
  // Leaving: the packet receive buffer goes, the farewell stays on the terminal.
  clear_white_on_black(st);
  std::error_code ec;
  fs::remove(st.dir / "$buffer$.tmp", ec);
  set_colour(st, kBrightWhite, kBlack);
  st.final_lines = copy_report;
  int row = 1;
  if (st.packet.connected) {
    ++row;
    st.final_lines.push_back("");
    std::string l = "Ti ricordo che sei ancora connesso con " + cp437::to_utf8(st.packet.linked_call);
    put(st, row++, 1, l);
    st.final_lines.push_back(l);
  }
  ++row;
  std::string bye = "Ciao " + cp437::to_utf8(first_upper(fixed::text(st.config.first_name))) +
                    ", a presto e buoni DX.";
  put(st, row, 1, bye);
  st.final_lines.push_back("");
  st.final_lines.push_back(bye);
  st.final_lines.push_back("");
  set_colour(st, kWhite, kBlack);
  // File names and the backup directory come from the disk and the
  // settings: they reach the terminal as glyphs only.
  for (auto& l : st.final_lines) l = cp437::glyph_text(l);
  return true;
}

void fatal_error_handler(AppState& st, int code, const std::string& detail) {
  beep(st);
  clear_white_on_black(st);
  std::string l1 = "Errore del runtime C++ n." + spaced(code) + ". Programma abortito.";
  std::string l2 = "Leggi il file ERRORI.TXT per avere spiegazioni sull'errore.";
  set_colour(st, kYellow, kBlack);
  put(st, 1, 1, l1);
  put(st, 2, 1, l2);
  st.final_lines = {l1, l2};
  if (!detail.empty()) st.final_lines.push_back(cp437::glyph_text("(" + detail + ")"));
}

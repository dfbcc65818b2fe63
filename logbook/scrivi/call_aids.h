// The callsign aids of QSO entry (normal and contest writing):
// - F3 in the callsign field opens a window with the calls that contain the
//   text typed: first those of the log, with the number and date of the
//   last QSO with them, then those of MASTER.SCP; Enter puts the chosen call
//   into the field, ESC goes back to the text typed;
// - once a callsign worked before is accepted, row 12 shows the last QSO
//   with it (number, date, band, mode, locator);
// - F3 in the locator field brings back that QSO's locator.
// One CallAids lives for one entry session. MASTER.SCP is read at the first
// F3; the log is read once, at the first callsign, and the QSOs that appear
// after that (written by this session or by another terminal) are read as
// they come, so the index always holds the whole log.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/call_index.h"
#include "common/scp_file.h"
#include "logbook/core/app_state.h"
#include "logbook/core/qso_fields.h"

// What the history keeps of the last QSO with a call.
struct LastQso {
  int number = 0;
  std::array<char, 8> date{};
  std::array<char, 3> band{};
  std::array<char, 3> mode{};
  std::array<char, 6> locator{};
};

class CallAids {
 public:
  explicit CallAids(AppState& st) : st_(st) {}

  // Sets the F3 hooks and the history line of rules.
  void attach(QsoEditRules& rules);
  // "F3" in the free space of the entry screen's MenuBar.
  void show_key();

  // F3 in the callsign field: the window over the calls containing text;
  // text becomes the call chosen with Enter and stays on ESC. An empty text
  // beeps.
  void choose_call(std::string& text);
  // F3 in the locator field: the locator of the last QSO with current_qso's
  // callsign; a beep when there is none.
  void fill_locator(std::string& text);
  // Row 12 beside " Nuovo QSO da registrare ": the last QSO with
  // current_qso's callsign, or blanks when it was not worked before.
  void show_history();
  void clear_history();

  // The last QSO of the log with call (trailing blanks ignored).
  const LastQso* last_qso(std::string_view call);
  // MASTER.SCP as read at the first F3 (nullopt before it).
  const std::optional<ScpFile::State>& scp_state() const { return scp_state_; }

 private:
  struct Entry {
    bool in_log;
    uint32_t id;
  };
  void sync_log();
  void load_scp();
  void draw_window(const std::string& fragment, const std::vector<Entry>& entries, size_t log_count, size_t top,
                   size_t selected);

  AppState& st_;
  std::unordered_map<std::string, LastQso> last_;  // call -> last QSO with it
  int indexed_ = 0;                                  // QSOs of the log read so far
  CallIndex log_index_;                              // the calls of last_
  bool log_index_stale_ = true;
  CallIndex scp_index_;
  std::optional<ScpFile::State> scp_state_;
};

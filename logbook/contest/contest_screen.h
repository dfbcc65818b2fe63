// What the two contest screens share: the QSO table with its 15-row list
// and the summary rows below it, the message area, the scrolling keys, help,
// correction, the band change, QSL labels and the print key; the dialog
// questions of the standard window (10,22)-(16,59); and the printer lines
// of the contest logs.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/contest/contest_score.h"
#include "logbook/core/app_state.h"
#include "logbook/core/scan_progress.h"

inline constexpr int kListRows = 15;  // table rows 4-18

// The distance origin of the station: home position and own_locator.
HomeStation home_station(const AppState& st);

// The contest screen: subclasses give the menu bar, the scan, the summary
// and the print-out; run() draws the screen and takes the keys until ESC.
class ContestScreen {
 public:
  // Returns at once when open_log rejects the log.
  void run();
  virtual ~ContestScreen() = default;

 protected:
  struct Look {
    int help_topic;
    std::string_view title;  // of the dialog window, on its top border
    int title_col;
    int scan_key;   // the key that starts a scan
    int label_col;  // of the last-column label on row 2
    std::string_view first_label;  // shown at the start, when not empty
  };
  ContestScreen(AppState& st, Look look) : st_(st), look_(look) {}

  virtual void draw_menu_bar() = 0;
  virtual void scan() = 0;
  virtual void next_column() = 0;  // Q
  virtual void print() = 0;        // S with a list
  virtual int column_mode() const = 0;
  virtual ContestList& list() = 0;
  virtual void show_summary() = 0;  // rows 20-23
  virtual void show_nothing_found() = 0;
  virtual void show_unknown_prefix() {}

  enum class Notice { kNone, kInterrupted, kNothingFound, kUnknownPrefix, kNothingToPrint };
  // The message to show after a scan that ended so; a read error ends the
  // program with the fatal message.
  void after_scan(ScanEnd end, const std::string& error);

  // MenuBar and table (mode 1), with the last-column label shown last.
  void draw_screen();
  // Light green label of the last column on row 2.
  void show_label(std::string label);
  // The dialog window with the screen's title.
  void open_dialog();
  // The scan window: hides the clock, "Lettura del QSO n." and the total.
  void show_scan_window(int total);
  // Shows the scan's progress figure (when a refresh is due, and always the
  // last); false when ESC was typed.
  bool scan_progress(int shown);

  AppState& st_;
  Look look_;
  int top_ = 1;  // list number of the first row shown
  Notice notice_ = Notice::kNone;

 private:
  void show_message_area();
  void show_list();
  // False for ESC.
  bool handle(int k);
  std::string label_;
  std::optional<ProgressNumber> progress_;  // of the scan window shown
};

// --- Dialog questions --------------------------------------------------------

// A text field of the dialog colours with characters lowest..highest;
// Left, F1 and F2 go on with what was typed. An answer that `accept`
// refuses beeps and starts the field again, empty. False on ESC.
bool ask_text(AppState& st, int row, int col, int length, int lowest, int highest, std::string* out,
              bool (*accept)(const std::string&) = nullptr);
// The station questions of both contests' print-outs, each in the cleared
// dialog: RX-TX, output power, antenna, height above sea level. False on ESC.
bool ask_station_details(AppState& st, std::string* equipment, std::string* power, std::string* antenna,
                         std::string* height);

// --- Print-outs ---------------------------------------------------------------

// Records of list entries [from, from + count), read in one pass over the
// span they cover. A short read ends the program with the fatal message.
std::vector<QsoRecord> read_list_records(AppState& st, const ContestList& list, int from, int count);

// A printer line of CP437 bytes built left to right.
class PrintLine {
 public:
  explicit PrintLine(AppState& st, std::string_view text = {}) : st_(st), text_(text) {}
  PrintLine& operator<<(std::string_view text) {
    text_ += text;
    return *this;
  }
  // Blanks up to column col; a line already beyond it is printed first and
  // a new one started.
  PrintLine& at(int col);
  // Prints the line with CR LF.
  void end();

 private:
  AppState& st_;
  std::string text_;
};

// Starts printed page `page` (from 1): new_sheet before every page after the
// first, then the page's first line, an empty one. False when the printer
// dialog was left with ESC, which stops the print-out.
bool begin_page(AppState& st, int page, bool continuous);
// Prints n empty lines.
void empty_lines(AppState& st, int n);

// The list screen of the country and zone awards: both show the standing
// QSOs with their country in the same framed list, take the same keys
// (scrolling, F1, C, R, F, E, S, ESC, an award key with the mode question)
// and print and make labels alike. AwardListScreen holds what they share;
// a screen derives from AwardListScreen<Screen, Run> (Run: AwardRun or
// ZoneRun) and gives what is its own, called without virtual dispatch so
// that the scan's take stays inline:
//   void draw_first_menu_row();                       MenuBar row 24
//   void own_key(int k);                              its award keys (select) and others
//   AwardRun::Take take(int n, const QsoRecord& q);   one QSO of the scan
//   void finish_run();  void resort_run();            the run's finish and "R"
//   bool five_band() const;                           the kind shown as a band matrix
//   void show_status(int row, const AwardEntry& e);   columns 74-79 of a list row
//   std::string status_text(const AwardEntry& e) const;  those 6 columns, printed
//   void show_summary();  void show_matrix();         the rows below the list
//   std::vector<std::string> summary_lines() const;   the print-out's summary
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/qso_record.h"
#include "logbook/core/app_state.h"
#include "logbook/core/report.h"
#include "logbook/core/ui.h"
#include "logbook/diplomi/award_common.h"
#include "logbook/diplomi/country_awards.h"

// The dialog box of the award screens.
inline constexpr int kAwardBoxTop = 10, kAwardBoxLeft = 22, kAwardBoxBottom = 16, kAwardBoxRight = 59;

// The list of both screens: the QSO part (show_qso_part), prefix, country,
// continent and the screen's own six columns from 74, fourteen rows.
inline AwardTable award_list_table(const char* heading) {
  return {{1, 7, 16, 21, 25, 29, 40, 44, 49, 70, 73, 80}, 14, heading};
}

// What tells the two screens apart besides their hooks.
struct AwardScreenLook {
  AwardTable table;
  std::string_view print_header;
  int help_topic;
  std::string_view other_order;  // the list's own order after "Riordino per "
  int band_title_col;            // the title of the band question's box
  std::string_view band_title;
};

// A summary value below the list: label in light cyan, the value (3 wide)
// in bright white after it.
void show_summary_value(AppState& st, int row, int col, std::string_view label, int value);
// "NAME BAND MHz" at (19,35) in yellow and "Modo MODE" below it.
void show_award_band_mode(AppState& st, std::string_view name, std::string_view mode);

// One number for each band of kFiveBands.
using BandRow = std::array<int, 5>;
struct MatrixLabel {
  int row, col;
  std::string_view text;
};
// The QSL rows of a band matrix, confirmed, awaiting and unsent, from the
// counts of the five band lists.
template <class Counts>
std::vector<BandRow> qsl_rows(const std::array<Counts, 5>& counts) {
  std::vector<BandRow> rows(3);
  for (size_t b = 0; b < 5; ++b) {
    rows[0][b] = counts[b].confirmed;
    rows[1][b] = counts[b].awaiting;
    rows[2][b] = counts[b].unsent;
  }
  return rows;
}
// The five-band matrix below the list: labels in light cyan, title at
// (19,34) in yellow, the band titles in light green, the numbers in bright
// white, the left rows from row 20 at columns 3, 8 ... 23 and the right
// rows from row 20 at columns 56, 61 ... 76.
void show_band_matrix(AppState& st, const std::vector<MatrixLabel>& labels, const std::string& title,
                      const std::vector<BandRow>& left, const std::vector<BandRow>& right);
// The same for the print-out: the band titles around title, then for each
// of the three right rows the left row (when there is one), the right row
// and the middle text at column 24.
std::vector<std::string> band_matrix_lines(const std::string& title, const std::array<std::string_view, 3>& middle,
                                           const std::vector<BandRow>& left, const std::vector<BandRow>& right);
// The print-out's summary of a list: band and mode at the sides, the
// worked and confirmed counts under their labels, the awaiting and unsent
// counts.
std::vector<std::string> award_summary_lines(const BandModeLong& bm, std::string_view worked_label, int worked,
                                             std::string_view confirmed_label, int confirmed, int awaiting,
                                             int unsent);

template <class Screen, class Run>
class AwardListScreen {
 public:
  // Until ESC; the caller has opened the log.
  void run() {
    draw_screen();
    while (!leave_) {
      st_.device_aborted = false;
      show();
      handle(award_key(st_));
    }
  }

 protected:
  using Kind = decltype(Run::award_kind);

  AwardListScreen(AppState& st, const AwardScreenLook& look) : st_(st), look_(look) {}

  void draw_screen() {
    self().draw_first_menu_row();
    ::draw_menu_bar(st_, 25,
                    {{"R", "iordina       "},
                     {"F", "requenza        "},
                     {"E", "tichette    "},
                     {"S", "tampa                     "},
                     {"ESC", "i   "}});
    draw_award_table(st_, look_.table);
  }

  // An award key: its title on the box, the mode question, then the scan.
  void select(Kind kind, int title_col, std::string_view title) {
    open_window(st_, kAwardBoxTop, kAwardBoxLeft, kAwardBoxBottom, kAwardBoxRight);
    put(st_, 10, title_col, title);
    bool escaped = false;
    std::string mode = ask_mode(st_, &escaped);
    if (escaped) return;
    run_.start(kind, st_.current_band, std::move(mode));
    scan();
  }

  AppState& st_;
  Run run_;

 private:
  Screen& self() { return static_cast<Screen&>(*this); }

  void show() {
    if (pending_ != AwardMessage::kNone || run_.entry_count() == 0) {
      show_award_message(st_, look_.table, pending_, unknown_qso_);
      pending_ = AwardMessage::kNone;
      return;
    }
    show_page();
  }

  void show_page() {
    const int count = run_.entry_count();
    const int first = first_shown_entry(scroll_pos_, count);
    blank_list_and_summary(st_, look_.table);
    for (int i = 0; i < look_.table.data_rows && first + i <= count; ++i) {
      const int row = look_.table.first_row() + i;
      const AwardEntry& e = run_.award_entries[static_cast<size_t>(first + i - 1)];
      show_entry_country(st_, row, e);
      self().show_status(row, e);
    }
    scroll_pos_ = first + 14;
    if (self().five_band())
      self().show_matrix();
    else
      self().show_summary();
  }

  void handle(int k) {
    if (award_scroll_key(k, run_.entry_count(), &scroll_pos_)) return;
    if (help_or_correction_key(st_, k, look_.help_topic, [this] { draw_screen(); })) return;
    switch (k) {
      case 'R': resort(); break;
      case 'F': change_band(); break;
      case 'E': labels(); break;
      case 'S': print(); break;
      case key::kEsc: leave_ = true; break;
      default: self().own_key(k); break;
    }
  }

  void scan() {
    scroll_pos_ = 1;
    const ScanEnd end = scan_log(st_, [this](int n, const QsoRecord& q) {
      if (self().take(n, q) != AwardRun::Take::kUnknownPrefix) return true;
      unknown_qso_ = n;
      return false;
    });
    if (end == ScanEnd::kDone)
      self().finish_run();
    else
      run_.clear();
    pending_ = scan_message(end, run_.entry_count(), self().five_band());
  }

  void resort() {
    if (run_.entry_count() == 0) return;
    show_resort_box(st_, run_.name(), !run_.sort_by_number, look_.other_order);
    self().resort_run();
  }

  void change_band() {
    open_window(st_, kAwardBoxTop, kAwardBoxLeft, kAwardBoxBottom, kAwardBoxRight);
    put(st_, 10, look_.band_title_col, look_.band_title);
    bool escaped = false;
    if (ask_band(st_, &escaped)) run_.clear();
  }

  void labels() {
    pending_ = print_award_labels(st_, run_.award_entries, &run_.awaiting_count, &run_.unsent_count);
  }

  void print() {
    pending_ = print_award_list(
        st_, run_.name(), look_.print_header, run_.award_entries,
        [this](const AwardEntry& e, const QsoRecord& q) { return award_entry_line(st_, e, q, self().status_text(e)); },
        self().summary_lines());
  }

  const AwardScreenLook& look_;
  int scroll_pos_ = 1;
  AwardMessage pending_ = AwardMessage::kNone;
  int unknown_qso_ = 0;
  bool leave_ = false;
};

/*
 * Draws and prints what stands below an award list: single counts with the band and mode, or a
 * matrix of counts for five bands. Each of the two has a screen form, written through st at fixed
 * rows, and a print-out form, returned as four lines of text. Both forms of the matrix take the
 * same BandRow rows and band titles.
 */
#include "logbook/diplomi/award_screen.h"

#include "common/fixed_text.h"
#include "logbook/core/qso_table.h"

namespace {
// The band titles of the matrix, over the numbers of each half.
constexpr std::string_view kBandTitles = "3.5    7   14   21   28";
// Column of each number of the matrix, left and right.
constexpr int kMatrixLeft[5] = {3, 8, 13, 18, 23};
constexpr int kMatrixRight[5] = {56, 61, 66, 71, 76};
}  // namespace

// The value's column is counted from the bytes of label, so label must be plain ASCII: "Paesi
// collegati " has 16, which puts the value at columns 19-21 when col is 3.
void show_summary_value(AppState& st, int row, int col, std::string_view label, int value) {
  put(st, row, col, label, kLightCyan, kBlue);
  put(st, row, col + static_cast<int>(label.size()), right_aligned(value, 3), kBrightWhite, kBlue);
}

void show_award_band_mode(AppState& st, std::string_view name, std::string_view mode) {
  // current_band is in CP437, the form band_matches compares, so it goes through put_cp437 and not
  // put.
  put_cp437(st, 19, 35, std::string(name) + " " + st.current_band + " MHz", kYellow, kBlue);
  put(st, 20, 35, "Modo " + std::string(mode));
}

void show_band_matrix(AppState& st, const std::vector<MatrixLabel>& labels, const std::string& title,
                      const std::vector<BandRow>& left, const std::vector<BandRow>& right) {
  set_colour(st, kLightCyan, kBlue);
  for (const MatrixLabel& l : labels) put(st, l.row, l.col, l.text);
  put(st, 19, 34, title, kYellow, kBlue);
  put(st, 19, 3, kBandTitles, kLightGreen, kBlue);
  put(st, 19, 56, kBandTitles);
  set_colour(st, kBrightWhite, kBlue);
  for (size_t b = 0; b < 5; ++b) {
    for (size_t r = 0; r < left.size(); ++r) put(st, 20 + static_cast<int>(r), kMatrixLeft[b], right_aligned(left[r][b], 3));
    for (size_t r = 0; r < right.size(); ++r)
      put(st, 20 + static_cast<int>(r), kMatrixRight[b], right_aligned(right[r][b], 3));
  }
}

std::vector<std::string> band_matrix_lines(const std::string& title, const std::array<std::string_view, 3>& middle,
                                           const std::vector<BandRow>& left, const std::vector<BandRow>& right) {
  std::vector<std::string> lines(4);
  const std::string titles(kBandTitles);
  lines[0] = titles + std::string(10, ' ') + title;
  put_at(lines[0], 58, titles);
  // right is read for all three rows and must have them; left may be shorter and then leaves its
  // half blank.
  for (size_t r = 0; r < 3; ++r) {
    std::string& l = lines[r + 1];
    // Each number ends under the end of its title: the third one fills columns 11-13 below "14",
    // and the last one on the right ends at column 80.
    for (size_t b = 0; b < 5; ++b) {
      if (r < left.size()) put_at(l, 1 + 5 * static_cast<int>(b), right_aligned(left[r][b], 3));
      put_at(l, 58 + 5 * static_cast<int>(b), right_aligned(right[r][b], 3));
    }
    put_at(l, 24, middle[r]);
  }
  return lines;
}

std::vector<std::string> award_summary_lines(const BandModeLong& bm, std::string_view worked_label, int worked,
                                             std::string_view confirmed_label, int confirmed, int awaiting,
                                             int unsent) {
  const std::string& mode = bm.mode_long;
  const std::string band = fixed::rtrim(bm.band_long);
  std::vector<std::string> lines(4);
  lines[0] = band + " MHz";
  put_at(lines[0], 27, std::string(worked_label) + spaced(worked));
  put_at(lines[0], 70, band + " MHz");
  lines[1] = "Modo " + mode;
  put_at(lines[1], 27, std::string(confirmed_label) + spaced(confirmed));
  put_at(lines[1], 70, "Modo " + mode);
  put_at(lines[2], 27, "In attesa della QSL n." + spaced(awaiting));
  put_at(lines[3], 27, "QSL non richieste   n." + spaced(unsent));
  return lines;
}

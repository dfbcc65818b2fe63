/*
 * Paints the record number of a scan right-aligned straight into the screen cells, and finish()
 * catches up on a number that show() had skipped between refreshes.
 */
#include "logbook/core/scan_progress.h"

#include "logbook/core/ui.h"

ProgressNumber::ProgressNumber(AppState& st, int row, int col, int fg, int bg, int last_qso, int width)
    : st_(st),
      row_(row),
      col_(col),
      final_(last_qso),
      width_(width),
      attr_(st.palette.attr(fg, bg)),
      pacer_(st.clock()) {}

void ProgressNumber::finish() {
  if (last_ > 0 && (!any_ || written_ != last_)) write(last_);
}

void ProgressNumber::write(int n) {
  // Digits are the same bytes in CP437: straight into the cells.
  char digits[12];
  int len = 0;
  // The len == 0 test makes 0 still give one digit; digits come lowest first, so 120 is stored as
  // 0, 2, 1.
  for (unsigned v = static_cast<unsigned>(n); len == 0 || v > 0; v /= 10) digits[len++] = static_cast<char>('0' + v % 10);
  int col = col_;
  for (int pad = width_ - len; pad > 0; --pad) st_.screen().put(row_, col++, ' ', attr_);
  while (len > 0) st_.screen().put(row_, col++, static_cast<uint8_t>(digits[--len]), attr_);
  st_.colour = attr_;
  written_ = n;
  any_ = true;
}

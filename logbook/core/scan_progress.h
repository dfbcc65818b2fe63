// The running QSO number of the long scans ("Lettura del QSO n."), written
// when a refresh is due (RefreshPacer: about every 20 ms, the clock looked
// at once every 64 records); the last QSO of the log is always written,
// and finish() writes the last number given, so the scan ends showing what
// a write for every record would have left on the screen, on any clock.
#pragma once
#include <cstdint>

#include "logbook/core/app_state.h"
#include "platform/refresh_pacer.h"

class ProgressNumber {
 public:
  // The number goes right-aligned in width places at (row, col), in the
  // palette colours fg on bg, which are also the current colour after a
  // number has been written (as the per-record put left them). last_qso:
  // the number of the scan's last record.
  ProgressNumber(AppState& st, int row, int col, int fg, int bg, int last_qso, int width = 5);
  // QSO n has been reached; it is written when a refresh is due, and always
  // when it is the last. True when it was written (the screen changed, so
  // the caller may present it).
  bool show(int n) {
    last_ = n;
    if (n < final_ && !pacer_.due()) return false;
    write(n);
    return true;
  }
  // Writes the last number given, if any (at the end of the scan, or when
  // it stops or is interrupted).
  void finish();

 private:
  void write(int n);

  AppState& st_;
  int row_, col_, final_, width_;
  uint8_t attr_;
  int last_ = 0, written_ = 0;
  bool any_ = false;
  RefreshPacer pacer_;
};

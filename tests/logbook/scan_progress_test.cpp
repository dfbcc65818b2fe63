// The running QSO number of the long scans: written when a refresh is due,
// always for the last record and when the scan stops.
#include "logbook/core/scan_progress.h"

#include <gtest/gtest.h>

#include "support/station.h"

TEST(ProgressNumber, WritesAtMostEveryRefreshAndAlwaysTheLast) {
  TestStation s;
  const uint8_t attr = s.st.palette.attr(kBlack, kWhite);
  {
    // The clock stands still: the first number, then only the last.
    ProgressNumber p(s.st, 12, 47, kBlack, kWhite, 1000);
    p.show(1);
    EXPECT_EQ(s.text(12, 47, 5), "    1");
    EXPECT_EQ(s.screen().attr(12, 51), attr);
    EXPECT_EQ(s.st.colour, attr);
    for (int n = 2; n < 1000; ++n) p.show(n);
    EXPECT_EQ(s.text(12, 47, 5), "    1");
    p.show(1000);
    EXPECT_EQ(s.text(12, 47, 5), " 1000");
  }
  {
    // One millisecond per record: the clock is read every 64 records and
    // the number written once 20 ms have passed.
    ProgressNumber p(s.st, 14, 48, kBlack, kWhite, 30000);
    for (int n = 1; n <= 130; ++n) {
      s.clock.advance_ms(1);
      p.show(n);
      if (n == 64) {
        EXPECT_EQ(s.text(14, 48, 5), "    1");
      }
    }
    EXPECT_EQ(s.text(14, 48, 5), "  129");
    // Stopped at 130 (ESC, or a QSO that ends the scan): finish shows it.
    p.finish();
    EXPECT_EQ(s.text(14, 48, 5), "  130");
  }
  {
    // Nothing given, nothing written.
    s.st.screen().write(16, 47, "xxxxx", attr);
    ProgressNumber p(s.st, 16, 47, kBlack, kWhite, 5);
    p.finish();
    EXPECT_EQ(s.text(16, 47, 5), "xxxxx");
  }
}

#include "platform/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "common/station_files.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) { return read_file(p).bytes; }

TEST(PrinterTest, SpoolPrinterAppendsTheExactBytes) {
  TempDir tmp;
  const fs::path spool = tmp.path() / "stampante.prn";
  std::ofstream(spool, std::ios::binary) << "PRIMA\r\n";
  SpoolPrinter p(spool);
  const std::string line1("CFM QSO with \x1bW\x01I0ABC\x1bW\x00\r\n", 26);
  const std::string line2 = "\x82\x8a\xc4\xff\f";  // CP437 letters, a rule, 255, form feed
  EXPECT_EQ(p.write(line1), PrinterError::kNone);
  EXPECT_EQ(p.write(line2), PrinterError::kNone);
  EXPECT_EQ(slurp(spool), "PRIMA\r\n" + line1 + line2);
}

TEST(PrinterTest, SpoolInAMissingDirectoryFailsAndTheDialogRetries) {
  TestStation ts;
  SpoolPrinter spool(ts.dir() / "coda" / "stampante.prn");
  EXPECT_EQ(spool.write("X"), PrinterError::kFault);

  ts.st.io.printer = &spool;
  open_window(ts.st, 10, 22, 16, 59);
  put(ts.st, 13, 33, "Attendere prego.");
  // The dialog shows while the printer is not ready; Enter after the
  // directory appears writes the same line once and the window shows its
  // progress message again.
  ts.console
      .then([&] {
        EXPECT_EQ(ts.text(12, 28, 26), "La stampante non è pronta!");
        EXPECT_EQ(ts.text(14, 29, 24), "Preparala e premi INVIO.");
        fs::create_directory(ts.dir() / "coda");
      })
      .press(key::kEnter);
  EXPECT_TRUE(printer_write(ts.st, "RIGA\r\n"));
  EXPECT_EQ(ts.text(13, 33, 16), "Attendere prego.");
  EXPECT_EQ(ts.text(12, 28, 26).find("stampante"), std::string::npos);
  EXPECT_EQ(ts.console.sounds, 1);
  EXPECT_FALSE(ts.st.device_aborted);
  EXPECT_EQ(slurp(ts.dir() / "coda" / "stampante.prn"), "RIGA\r\n");

  // ESC gives up: nothing is written and device_aborted is set.
  fs::remove_all(ts.dir() / "coda");
  ts.console.press(key::kEsc);
  EXPECT_FALSE(printer_write(ts.st, "ALTRA\r\n"));
  EXPECT_TRUE(ts.st.device_aborted);
  EXPECT_FALSE(fs::exists(ts.dir() / "coda"));
}

// CupsPrinter hands the run to whatever `lp` is first on PATH; these tests
// put a scripted one there.
class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_path_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (tmp_.path().string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

  void fake_lp(const std::string& body) {
    const fs::path lp = tmp_.path() / "lp";
    std::ofstream(lp) << "#!/bin/sh\n" << body << "\n";
    ::chmod(lp.c_str(), 0755);
  }
  fs::path at(const char* name) const { return tmp_.path() / name; }

  TempDir tmp_;
  std::string old_path_;
};

TEST_F(CupsPrinterTest, OneRunBecomesOneJobWithTheRawBytes) {
  const std::string dir = tmp_.path().string();
  fake_lp("printf '%s\\n' \"$@\" >> '" + dir + "/args'; cat > '" + dir + "/job'");
  CupsPrinter p("ufficio");
  p.begin_job();
  EXPECT_EQ(p.write(std::string("RIGA 1\r\n\x1bW\x01", 11)), PrinterError::kNone);
  EXPECT_EQ(p.write("\f"), PrinterError::kNone);
  EXPECT_FALSE(fs::exists(at("job")));  // nothing is sent before the run ends
  EXPECT_EQ(p.end_job(), PrinterError::kNone);
  EXPECT_EQ(slurp(at("job")), std::string("RIGA 1\r\n\x1bW\x01\f", 12));
  EXPECT_EQ(slurp(at("args")), "-d\nufficio\n-o\nraw\n");
  // An empty run submits nothing.
  p.begin_job();
  EXPECT_EQ(p.end_job(), PrinterError::kNone);
  EXPECT_EQ(slurp(at("args")), "-d\nufficio\n-o\nraw\n");
}

TEST_F(CupsPrinterTest, ARefusedJobFailsAndIsKeptForARetry) {
  // lp refuses without reading its input: a large run must neither kill the
  // program with a broken pipe nor count as printed.
  fake_lp("exit 1");
  CupsPrinter p("manca");
  p.begin_job();
  const std::string big(1 << 20, 'X');
  EXPECT_EQ(p.write(big), PrinterError::kNone);
  EXPECT_EQ(p.end_job(), PrinterError::kFault);

  fake_lp("cat > '" + tmp_.path().string() + "/job'");
  EXPECT_EQ(p.end_job(), PrinterError::kNone);
  EXPECT_EQ(slurp(at("job")), big);
}

TEST_F(CupsPrinterTest, MissingLpFails) {
  setenv("PATH", tmp_.path().string().c_str(), 1);  // no lp anywhere
  CupsPrinter p("ufficio");
  p.begin_job();
  p.write("RIGA\r\n");
  EXPECT_EQ(p.end_job(), PrinterError::kFault);
}

}  // namespace

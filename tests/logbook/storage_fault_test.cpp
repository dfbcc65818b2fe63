// Writes the disk refuses (full, write-protected, failing): the screens say
// why, lose nothing and write the QSO once when the operator tries again.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_defaults.h"
#include "common/station_files.h"
#include "logbook/core/correct.h"
#include "logbook/core/modules.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/log_ops.h"
#include "logbook/leggi/log_reader.h"
#include "logbook/scrivi/entry.h"
#include "support/station.h"

namespace {

// One round of the fault tests. err is the errno handed to DiskFault, cause the words the window
// must show. The tests take the screen width from the byte length of cause, so cause has to stay
// plain ASCII, one byte per column.
struct Fault {
  int err;
  const char* cause;  // row 16 of the window
};
const Fault kFaults[] = {{ENOSPC, "Causa: disco pieno."},
                         {EROFS, "Causa: disco protetto in scrittura."},
                         {EIO, "Causa: errore del disco."}};

// Country 1 is the .dx row of these QSOs and 144 SSB their slot 31, so their cell is dx_cell(1,
// 31). DL1ABC, typed by the tests, lands in row 2 instead.
QsoRecord logged(const std::string& call, int country = 1) {
  return make_qso("21.12.26", "0900", "144", "SSB", call, "59", "59", "------", "------------", '-', '-', country);
}

// A station with one QSO in its log and the .dx file built from it.
void one_qso_station(TestStation& s) {
  s.use_tiny_tables();
  s.write_log({logged("I1AAA")});
  ASSERT_TRUE(create_dx_file(s.dir(), "PROVA").ok);
}

// The answers to the entry fields in the order they are asked. An empty string leaves a field as
// the entry offers it.
const std::vector<std::string> kNewQso = {"221226", "1030", "144", "SSB", "DL1ABC", "", "", "", "", "", ""};

// The keys and checks are queued first and run only while qso_entry reads them, so each then()
// sees the screen as it is between two keys. The first ENTER on the window meets the fault again,
// the second finds it gone. Two records at the end prove that the refused attempts left no copy
// behind.
TEST(StorageFaultEntry, TheQsoStaysOnScreenAndEnterWritesItOnceTheFaultIsGone) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.cause);
    TestStation s;
    one_qso_station(s);
    const std::string log_before = s.read_file("PROVA.log");
    const std::string dx_before = s.read_file("PROVA.dx");
    // The log and the .dx must exist before the guard is set, since writes are refused from there
    // on. The fault object is declared before the guard and so outlives it.
    DiskFault disk(f.err);
    ScopedFileSystem guard(&disk);
    s.console.type("1");
    for (const std::string& field : kNewQso) s.fields({field});
    s.console
        .then([&] {
          EXPECT_EQ(s.text(15, 12, 40), "Non riesco a scrivere il file PROVA.LOG:");
          EXPECT_EQ(s.text(16, 12, static_cast<int>(std::string(f.cause).size())), f.cause);
          EXPECT_EQ(s.text(19, 12, 46), "Premi INVIO per riprovare, ESC per rinunciare.");
          EXPECT_NE(s.row(10).find("DL1ABC"), std::string::npos) << s.row(10);
          // Nothing of the QSO is in the log, nothing else changed.
          EXPECT_EQ(s.read_file("PROVA.log"), log_before);
          EXPECT_EQ(s.read_file("PROVA.dx"), dx_before);
        })
        .press(key::kEnter)  // still refused: the window stays
        .then([&] {
          EXPECT_EQ(s.text(15, 12, 40), "Non riesco a scrivere il file PROVA.LOG:");
          // Disarmed only after the second refusal has been checked, so the next ENTER is the
          // first attempt that can succeed.
          disk.armed = false;
        })
        .press(key::kEnter)
        .then([&] { EXPECT_EQ(s.text(4, 30, 6), "DL1ABC"); })  // now the last QSO of the log
        .press(key::kEsc);
    qso_entry(s.st);
    // A window too many or too few would shift the script, so leftover keys show that the dialogue
    // went another way.
    EXPECT_EQ(s.console.keys_left(), 0u);
    auto log = s.read_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], logged("I1AAA"));
    EXPECT_EQ(fixed::raw(log[1].callsign), "DL1ABC    ");
    // Country 2, slot 31: the successful retry also merged the QSO into the .dx, not just into the
    // log.
    EXPECT_EQ(s.dx_cell(2, 31), "-");
  }
}

TEST(StorageFaultEntry, EscGivesTheQsoUpAndTheLogAndDxStayAsTheyWere) {
  TestStation s;
  one_qso_station(s);
  const std::string log_before = s.read_file("PROVA.log");
  const std::string dx_before = s.read_file("PROVA.dx");
  DiskFault disk(ENOSPC);
  ScopedFileSystem guard(&disk);
  s.console.type("1");
  for (const std::string& field : kNewQso) s.fields({field});
  // The first ESC gives up the QSO in the window, and row 4 must still show the old last QSO. The
  // second ESC leaves the entry.
  s.console.press(key::kEsc).then([&] { EXPECT_EQ(s.text(4, 30, 6), "I1AAA "); }).press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_EQ(s.read_file("PROVA.log"), log_before);
  EXPECT_EQ(s.read_file("PROVA.dx"), dx_before);
}

// Refuses, while armed, the writes into files whose name ends in suffix.
class FileFault : public FileSystem {
 public:
  explicit FileFault(std::string suffix) : suffix_(std::move(suffix)) {}
  int open(const char* path, int flags, mode_t mode) override {
    const int fd = FileSystem::open(path, flags, mode);
    // The real open runs first, and the descriptor is remembered because pwrite gets no path. One
    // descriptor is held at a time: a second matching open replaces the first.
    if (fd >= 0 && std::string_view(path).ends_with(suffix_)) faulty_fd_ = fd;
    return fd;
  }
  int close(int fd) override {
    // The system hands out closed descriptor numbers again. Without this reset, a log opened next
    // under the same number would be refused as if it were the .dx.
    if (fd == faulty_fd_) faulty_fd_ = -1;
    return FileSystem::close(fd);
  }
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    // Fails the way the system call does, with -1 and errno set, before a byte reaches the file.
    // Other files pass through.
    if (armed && fd == faulty_fd_) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::pwrite(fd, buf, n, offset);
  }
  bool armed = true;

 private:
  std::string suffix_;
  int faulty_fd_ = -1;
};

// The log write succeeds and only the .dx merge fails, so the QSO must not be appended again by
// either key. ENTER repeats the merge, while ESC leaves the station without a .dx.
TEST(StorageFaultEntry, ADxMergeTheDiskRefusesIsTriedAgainOrTheDxIsBuiltAfresh) {
  for (bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "ENTER once the space is freed" : "ESC");
    TestStation s;
    one_qso_station(s);
    FileFault disk(".dx");
    ScopedFileSystem guard(&disk);
    s.console.type("1");
    for (const std::string& field : kNewQso) s.fields({field});
    s.console.then([&] {
      EXPECT_EQ(s.text(15, 12, 39), "Non riesco a scrivere il file PROVA.DX:");
      EXPECT_EQ(s.read_log().size(), 2u);  // the QSO itself is in the log
      // For ENTER the fault goes now, so the retry succeeds. For ESC it stays, so the .dx has to
      // be given up with its writes still refused.
      disk.armed = !retry;
    });
    s.console.press(retry ? key::kEnter : key::kEsc).press(key::kEsc);
    qso_entry(s.st);
    EXPECT_EQ(s.console.keys_left(), 0u);
    ASSERT_EQ(s.read_log().size(), 2u);
    if (retry) {
      EXPECT_EQ(s.dx_cell(2, 31), "-");
    } else {
      // No .dx that disagrees with the log: the next opening builds it.
      EXPECT_FALSE(s.exists("PROVA.dx"));
    }
  }
}

QsoRecord contest_qso(const std::string& call) {
  return make_qso("22.12.26", "0900", "144", "SSB", call, "59", "59", "------", "------------", '-', '-', 1);
}

// With 41 QSOs in the log the next serial is 042, sent as 59042. Had the abandoned QSO been
// counted, the second attempt would send 59043. Had it entered the duplicate check, a warning
// would take keys from the script.
TEST(StorageFaultEntry, AContestQsoGivenUpKeepsItsSerialAndStaysOutOfTheTally) {
  TestStation s;
  s.use_tiny_tables();
  s.st.config.opt_serial_number = to_flag(true);
  s.st.config.opt_dupe_check = to_flag(true);
  s.write_log(std::vector<QsoRecord>(41, contest_qso("I1AAA")));
  ASSERT_TRUE(create_dx_file(s.dir(), "PROVA").ok);
  DiskFault disk(ENOSPC);
  ScopedFileSystem guard(&disk);
  s.console.type("2");
  // The backspaces rub out what the sixth field already holds before 57 is typed.
  s.fields({"221226", "1100", "", "", "I1BBB", "\b\b\b57", "", ""});
  // The disk already works when ESC comes, so the QSO stays out of the log because it was given
  // up, not because the write failed.
  s.console.then([&] { disk.armed = false; }).press(key::kEsc);
  // The same station again: no duplicate warning, the same serial number.
  s.fields({"1101", "I1BBB", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 42u);
  EXPECT_EQ(fixed::raw(log[41].callsign), "I1BBB     ");
  EXPECT_EQ(fixed::raw(log[41].rst_sent), "59042 ");
}

// --- The station directory at start-up -------------------------------------------

namespace fs = std::filesystem;

// Sorted, because directory_iterator promises no order and two listings are compared as a whole.
std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Defaults, configuration, log and .dx are all put in place before the disk turns read-only, so
// start-up finds a complete station.
TEST(ReadOnlyStation, StartsShowsTheLogAndEveryWriteSaysItCannot) {
  TestStation s;
  s.st.modules = standard_modules();
  s.st.defaults_dir = fs::path(RIV_BINARY_DIR) / "share" / "rivanto";
  ASSERT_FALSE(copy_station_defaults(s.st.defaults_dir, s.dir()).error);
  s.save_config();
  s.write_log({logged("I1AAA")});
  ASSERT_TRUE(create_dx_file(s.dir(), "PROVA").ok);
  const std::vector<std::string> before = names(s.dir());
  const std::string log_before = s.read_file("PROVA.log");
  DiskFault disk(EROFS);
  ScopedFileSystem guard(&disk);
  auto& k = s.console;
  k.type("x");
  k.type("L").then([&] { EXPECT_EQ(s.text(4, 30, 5), "I1AAA"); }).press(key::kEsc);
  k.type("S1");
  for (const std::string& field : kNewQso) s.fields({field});
  k.then([&] { EXPECT_EQ(s.text(16, 12, 35), "Causa: disco protetto in scrittura."); }).press(key::kEsc);
  // The first ESC leaves the entry, the second asks to leave the main menu, and SN answers that.
  k.press(key::kEsc).press(key::kEsc).type("SN");
  EXPECT_EQ(run_logbook(s.st), 0);
  EXPECT_EQ(k.keys_left(), 0u);
  EXPECT_EQ(s.read_file("PROVA.log"), log_before);
  // The same names as before: the refused writes left no new file behind and removed none.
  EXPECT_EQ(names(s.dir()), before);
}

// Refuses to open the station directory, as a directory without read
// permission does for its user.
class UnreadableDirectory : public FileSystem {
 public:
  int open(const char* path, int flags, mode_t mode) override {
    // O_DIRECTORY tells the opening of a directory from that of a file, so files can still be
    // opened and only the directory is denied.
    if (flags & O_DIRECTORY) {
      errno = EACCES;
      return -1;
    }
    return FileSystem::open(path, flags, mode);
  }
};

TEST(UnreadableStation, IsNoNewStationButOneMessage) {
  TestStation s;
  s.st.defaults_dir = fs::path(RIV_BINARY_DIR) / "share" / "rivanto";
  UnreadableDirectory disk;
  ScopedFileSystem guard(&disk);
  EXPECT_EQ(run_logbook(s.st), 1);
  ASSERT_EQ(s.st.final_lines.size(), 4u);
  EXPECT_EQ(s.st.final_lines[0], "Non riesco a leggere il direttorio della stazione:");
  EXPECT_EQ(s.st.final_lines[2], "Causa: accesso negato.");
  EXPECT_EQ(s.row(1).substr(0, 50), s.st.final_lines[0]);
  // The listing goes through std::filesystem and not through the guard, so it can still look into
  // the directory. It must be empty although defaults_dir offered files to copy.
  EXPECT_TRUE(names(s.dir()).empty());  // no first-start copy, no rivanto.ini
}

// --- Record rewrites ----------------------------------------------------------

TEST(RecordRewrite, LandsOnTheQsoItReadWhereverAnotherProgramPutIt) {
  const QsoRecord a = logged("I1AAA"), b = logged("I1BBB"), c = logged("I1CCC");
  QsoRecord changed = a;
  changed.qsl_rcvd = 'R';
  struct Case {
    const char* what;
    std::vector<QsoRecord> now;  // the log when the rewrite comes
    LogFile::Rewrite outcome;
    // Counted from 1, the place where the QSO was found; 0 when it is gone.
    int where;
    std::vector<QsoRecord> after;
  };
  const Case cases[] = {
      {"unchanged", {a, b, c}, LogFile::Rewrite::kWritten, 1, {changed, b, c}},
      {"sorted", {c, b, a}, LogFile::Rewrite::kMoved, 3, {c, b, changed}},
      {"an earlier QSO deleted", {b, a, c}, LogFile::Rewrite::kMoved, 2, {b, changed, c}},
      {"deleted", {b, c}, LogFile::Rewrite::kGone, 0, {b, c}},
      {"changed by another program", {b}, LogFile::Rewrite::kGone, 0, {b}},
      {"the whole log deleted", {}, LogFile::Rewrite::kGone, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TestStation s;
    // An empty case writes no file at all, and the last check of the loop makes sure that rewrite
    // does not create one.
    if (!k.now.empty()) s.write_log(k.now);
    LogFile log(s.dir(), "PROVA");
    int where = -1;
    // The caller read QSO a at record 1, but the content decides. In the sorted case record 1 now
    // holds c, so the change must go to record 3 and c must stay untouched. where starts at -1,
    // which no case expects, so a value never set would show.
    EXPECT_EQ(log.rewrite(1, a, changed, &where), k.outcome);
    EXPECT_EQ(where, k.where);
    EXPECT_EQ(s.read_log(), k.after);
    EXPECT_EQ(s.exists("PROVA.log"), !k.now.empty());
  }
}

TEST(RecordRewrite, CorrectionAfterASortByASecondProgramCorrectsTheSameQso) {
  TestStation s;
  const QsoRecord a = logged("I1AAA"), b = logged("I1BBB");
  s.write_log({a, b});
  ASSERT_TRUE(create_dx_file(s.dir(), "PROVA").ok);
  // The swap comes after QSO 1 has been chosen and before the correction is saved, so the record
  // number held by the screen now points to I1BBB.
  s.console.type("1\r").then([&] { s.write_log({b, a}); });  // the other terminal sorts
  // Ten ENTERs step over the fields that stay as they are, up to the one that takes the R.
  for (int i = 0; i < 10; ++i) s.console.press(key::kEnter);
  s.console.type("R\r");
  EXPECT_FALSE(correct_qso(s.st));
  QsoRecord corrected = a;
  corrected.qsl_rcvd = 'R';
  EXPECT_EQ(s.read_log(), (std::vector<QsoRecord>{b, corrected}));
  EXPECT_EQ(s.dx_cell(1, 31), "R");
}

TEST(RecordRewrite, CorrectionOfAQsoDeletedMeanwhileSaysSoAndWritesNothing) {
  TestStation s;
  const QsoRecord a = logged("I1AAA"), b = logged("I1BBB");
  s.write_log({a, b});
  ASSERT_TRUE(create_dx_file(s.dir(), "PROVA").ok);
  s.console.type("1\r").then([&] { s.write_log({b}); });  // the other terminal deletes it
  for (int i = 0; i < 10; ++i) s.console.press(key::kEnter);
  s.console.type("R\r")
      .then([&] {
        EXPECT_EQ(s.text(15, 12, 41), "Il QSO n. 1 non è più nel file PROVA.LOG:");
        EXPECT_EQ(s.text(18, 12, 26), "Il file è rimasto com'era.");
      })
      .press(key::kEsc);
  // Nothing queued above has run yet, so this is still the .dx built from both QSOs.
  const std::string dx_before = s.read_file("PROVA.dx");
  // False comes back after a written correction as well, so the files and the window are the proof
  // here, not the result.
  EXPECT_FALSE(correct_qso(s.st));
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_EQ(s.read_log(), std::vector<QsoRecord>{b});
  EXPECT_EQ(s.read_file("PROVA.dx"), dx_before);
}

// Each of the three faults is met once by the QSL update and once by the correction, six rounds
// with a new station each.
TEST(StorageFaultRewrite, QslUpdateAndCorrectionKeepTheLogAndGoOn) {
  for (const Fault& f : kFaults) {
    for (bool correction : {false, true}) {
      SCOPED_TRACE(std::string(f.cause) + (correction ? " correction" : " QSL update"));
      TestStation s;
      s.write_log({logged("I2XYZ")});
      ASSERT_TRUE(create_dx_file(s.dir(), "PROVA").ok);
      const std::string log_before = s.read_file("PROVA.log");
      const std::string dx_before = s.read_file("PROVA.dx");
      DiskFault disk(f.err);
      ScopedFileSystem guard(&disk);
      auto check_window = [&] {
        EXPECT_EQ(s.text(15, 12, 40), "Non riesco a scrivere il file PROVA.LOG:");
        EXPECT_EQ(s.text(16, 12, static_cast<int>(std::string(f.cause).size())), f.cause);
        EXPECT_EQ(s.text(18, 12, 26), "Il file è rimasto com'era.");
      };
      // The same change, once the fault is gone, is written once.
      auto change = [&](bool fault_gone) {
        // Both ways run the same script with and without the fault. Only the refused run has a
        // window to check and close with ESC, so those steps are queued only then.
        if (correction) {
          s.console.type("1\r");
          for (int i = 0; i < 10; ++i) s.console.press(key::kEnter);
          s.console.type("R\r");
          if (!fault_gone) s.console.then(check_window).press(key::kEsc);
          EXPECT_FALSE(correct_qso(s.st));
        } else {
          s.console.press('A').type("I2XYZ").press(key::kEnter).type("i").press(key::kEnter).press(key::kEnter);
          if (!fault_gone) {
            s.console.then(check_window).press(key::kEsc);
            s.console.then([&] { EXPECT_EQ(s.text(4, 76, 1), "-"); });  // the row shows the log again
          }
          s.console.press('N').press('N').press(key::kEsc);
          log_reader(s.st);
        }
        EXPECT_EQ(s.console.keys_left(), 0u);
      };
      change(false);
      EXPECT_EQ(s.read_file("PROVA.log"), log_before);
      EXPECT_EQ(s.read_file("PROVA.dx"), dx_before);
      disk.armed = false;
      // Repeating the change starts again from the log on disk. It would go wrong if the refused
      // run had left half a record or a changed .dx.
      change(true);
      const auto log = s.read_log();
      ASSERT_EQ(log.size(), 1u);
      // The correction sets the received mark to R, the update turns the typed i into a sent mark
      // I. The .dx cell must follow with the same letter.
      EXPECT_EQ(correction ? log[0].qsl_rcvd : log[0].qsl_sent, correction ? 'R' : 'I');
      EXPECT_EQ(s.dx_cell(1, 31), correction ? "R" : "I");
    }
  }
}

}  // namespace

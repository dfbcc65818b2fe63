/*
 * Checks the log of QSO records and the .dx file of one-character status cells derived from it,
 * using real files in a temporary directory. The tests build record images with the fixture's
 * helpers, put them on disk, run the library and compare the resulting bytes, so what is checked
 * is the stored form as well as the return values. The log is the source and the .dx file follows
 * it: a record is written first, then the matching cell is updated or rebuilt. Write faults are
 * produced by swapping in a file system that fails on purpose, and the Italian error texts are
 * checked without any file.
 */
#include "common/log_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <fstream>

#include "common/fixed_text.h"
#include "common/station_files.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a new, empty directory, so they can all use the station name PROVA without
// seeing one another's files.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the string must be writable and holds the real
    // directory name only after the call.
    std::string tmpl = (fs::temp_directory_path() / "rivlog_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const std::string& name, const std::string& bytes) {
    // Replaces any earlier content. The unnamed stream is closed at the end of the statement, so
    // the bytes are in the file before the library looks at it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) { return read_file(dir_ / name).bytes; }

  static QsoRecord qso(const char* call, int country, const char* band, const char* mode, char sent,
                       char rcvd, const char* rst_rcvd = "59") {
    QsoRecord r;
    fixed::set(r.qso_date, "01.02.93");
    fixed::set(r.utc_time, "1200");
    fixed::set(r.band_code, band);
    fixed::set(r.mode_code, mode);
    fixed::set(r.callsign, call);
    fixed::set(r.rst_sent, "59");
    fixed::set(r.rst_rcvd, rst_rcvd);
    fixed::set(r.locator, "------");
    fixed::set(r.notes, "------------");
    r.qsl_sent = sent;
    r.qsl_rcvd = rcvd;
    r.country_no = static_cast<int16_t>(country);
    // Must come after band and mode are set, because the slot is derived from them: 144 with SSB
    // gives 31, while a pair without a slot, such as 144 with FM, gives 0.
    slot_for_band_mode(r);
    return r;
  }

  static std::string bytes(const QsoRecord& r) {
    auto b = r.to_bytes();
    // The length is passed explicitly because the binary number fields can hold zero bytes, which
    // would end a plain C string early.
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
  }

  // Uses at(), so a .dx file too short to hold the cell throws and fails the test instead of
  // reading past the end.
  char cell(int country, int slot) { return get("PROVA.dx").at(dx_cell_offset(country, slot)); }

  fs::path dir_;
};

TEST_F(LogFileTest, StationFileFindsTheNameInAnyLetterCase) {
  EXPECT_EQ(station_file(dir_, "PROVA.log"), dir_ / "PROVA.log");  // nothing yet: the new name
  put("PROVA.LOG", "x");
  EXPECT_EQ(station_file(dir_, "PROVA.log"), dir_ / "PROVA.LOG");
  put("PROVA.log", "y");
  EXPECT_EQ(station_file(dir_, "PROVA.log"), dir_ / "PROVA.log");  // the exact name wins
  // No exact match here, and both names fit. "PROVA.LOG" sorts first because capital L comes
  // before small l.
  EXPECT_EQ(station_file(dir_, "prova.log"), dir_ / "PROVA.LOG");  // then the first in name order

  // A log copied from DOS is read and appended to in place.
  fs::remove(dir_ / "PROVA.log");
  put("PROVA.LOG", bytes(qso("I2XYZ", 1, "144", "SSB", '-', '-')));
  LogFile log(dir_, "PROVA");
  EXPECT_EQ(log.qso_count(), 1);
  ASSERT_TRUE(log.write(2, qso("I2ABC", 1, "144", "SSB", '-', '-')));
  EXPECT_FALSE(fs::exists(dir_ / "PROVA.log"));
  // Two records of 64 bytes: the append went to the upper-case file and did not start a second
  // one.
  EXPECT_EQ(get("PROVA.LOG").size(), 128u);
}

TEST_F(LogFileTest, ClassifiesByLengthAndFirstRecord) {
  // Country 400 is the highest that still passes as a current record; the two copies below go
  // wrong in one field each, country 401 and slot 40.
  QsoRecord ok = qso("I2XYZ", 400, "144", "SSB", '-', '-');
  QsoRecord country401 = ok;
  country401.country_no = 401;
  QsoRecord slot40 = ok;
  slot40.slot_no = 40;
  struct Case {
    std::string bytes;
    LogFormat format;
    int count;
  };
  const Case cases[] = {
      {std::string(59, 'x'), LogFormat::TooShort, 0},
      {std::string(60, 'x'), LogFormat::Old, 0},
      {std::string(62, '\0'), LogFormat::Old, 0},  // cannot hold a record of either kind
      {bytes(ok), LogFormat::Current, 1},
      {bytes(country401), LogFormat::Old, 0},
      {bytes(slot40), LogFormat::Old, 0},
      {bytes(ok) + bytes(ok) + "xy", LogFormat::Current, 2},  // partial tail not counted
      // An old log: bytes 61-64 are the date of its second QSO.
      {std::string(60, ' ') + "01.02.93", LogFormat::Old, 0},
  };
  for (const auto& c : cases) {
    put("PROVA.log", c.bytes);
    // Classify before opening: open_log_files deletes a log that is too short, and classify_log
    // would then report Missing. The next pass writes the file again.
    EXPECT_EQ(classify_log(dir_ / "PROVA.log"), c.format) << c.bytes.size() << " bytes";
    EXPECT_EQ(open_log_files(dir_, "PROVA").qso_count, c.count) << c.bytes.size() << " bytes";
  }
  fs::remove(dir_ / "PROVA.log");
  EXPECT_EQ(classify_log(dir_ / "PROVA.log"), LogFormat::Missing);
}

TEST_F(LogFileTest, OpenDeletesTooShortLogWithItsDxAndAsksForMissingDx) {
  put("PROVA.log", std::string(59, 'x'));
  put("PROVA.dx", std::string(kDxFileSize, '\0'));
  LogOpenInfo info = open_log_files(dir_, "PROVA");
  EXPECT_EQ(info.format, LogFormat::TooShort);
  // Deleting the useless pair counts as a normal outcome, not as an error.
  EXPECT_FALSE(info.error);
  EXPECT_FALSE(fs::exists(dir_ / "PROVA.log"));
  EXPECT_FALSE(fs::exists(dir_ / "PROVA.dx"));

  put("OLD.log", std::string(60, 'x'));
  EXPECT_EQ(open_log_files(dir_, "OLD").format, LogFormat::Old);
  EXPECT_EQ(get("OLD.log"), std::string(60, 'x'));  // left untouched

  put("PROVA.log", bytes(qso("I2XYZ", 1, "144", "SSB", '-', '-')));
  EXPECT_TRUE(open_log_files(dir_, "PROVA").dx_needs_build);
  // An empty .dx file is treated like a missing one; only the full-size file further down needs no
  // build.
  put("PROVA.dx", "");
  EXPECT_TRUE(open_log_files(dir_, "PROVA").dx_needs_build);
  put("PROVA.dx", std::string(kDxFileSize, '\0'));
  EXPECT_FALSE(open_log_files(dir_, "PROVA").dx_needs_build);
}

TEST_F(LogFileTest, RecordsByNumberAppendAndScan) {
  LogFile log(dir_, "PROVA");
  EXPECT_EQ(log.qso_count(), 0);
  EXPECT_FALSE(log.read(1));
  // The three extra records make the scan end on a partly filled block after crossing two block
  // boundaries.
  const int n = 2 * LogFile::kScanBlock + 3;  // more than one block of the scan
  std::string image;
  for (int i = 1; i <= n; ++i) {
    // The remainder keeps countries within 1 to 400: record 399 gets 400 and record 400 starts
    // again at 1. The first record gets 2, so the log classifies as current.
    QsoRecord r = qso("I2XYZ", i % 400 + 1, "14", "CW", '-', '-');
    image += bytes(r);
  }
  // The file is written behind the back of the open LogFile, which reported 0 records a moment ago
  // and must now report n.
  put("PROVA.log", image);
  ASSERT_EQ(log.qso_count(), n);

  EXPECT_FALSE(log.write(n + 2, qso("K1ABC", 2, "14", "CW", '-', '-')));  // no gaps
  EXPECT_FALSE(log.write(0, qso("K1ABC", 2, "14", "CW", '-', '-')));
  ASSERT_TRUE(log.write(n + 1, qso("K1ABC", 2, "14", "CW", '-', '-')));
  ASSERT_TRUE(log.write(2, qso("VK2ABC", 3, "21", "SSB", 'S', '-')));
  EXPECT_EQ(log.qso_count(), n + 1);
  EXPECT_EQ(fixed::text(log.read(2)->callsign), "VK2ABC");
  EXPECT_EQ(fixed::text(log.read(n + 1)->callsign), "K1ABC");
  EXPECT_FALSE(log.read(n + 2));

  // The log now has n + 1 records, so asking for 20 from n - 1 yields just n - 1, n and n + 1.
  auto tail = log.read_range(n - 1, 20);
  ASSERT_EQ(tail.size(), 3u);
  EXPECT_EQ(fixed::text(tail[2].callsign), "K1ABC");

  int expected = 1;
  EXPECT_EQ(log.for_each([&](int k, const QsoRecord& r) {
    EXPECT_EQ(k, expected++);
    if (k == 2) {
      EXPECT_EQ(fixed::text(r.callsign), "VK2ABC");
    }
    return true;
  }), LogFile::Scan::Done);
  // Starting at 1 and raised once for each of the n + 1 records, the counter ends at n + 2 only if
  // none was skipped or repeated.
  EXPECT_EQ(expected, n + 2);
  EXPECT_EQ(log.for_each([](int k, const QsoRecord&) { return k < 5; }), LogFile::Scan::Stopped);
}

// Writes half of what is asked, then reports a full disk.
class FullDisk : public FileSystem {
 public:
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    // The first call succeeds with a short count, as a real disk may do when it fills up. For a
    // 64-byte record 32 bytes reach the file, so the writer has a half record to clean up. The
    // count is per object, so each block below needs its own FullDisk.
    if (calls_++ == 0) return FileSystem::pwrite(fd, buf, n / 2, offset);
    errno = ENOSPC;
    return -1;
  }
  int calls_ = 0;
};

TEST_F(LogFileTest, FullDiskReportsAndLeavesNoHalfRecord) {
  LogFile log(dir_, "PROVA");
  ASSERT_TRUE(log.write(1, qso("I2XYZ", 1, "144", "SSB", '-', '-')));
  {
    FullDisk disk;
    // Declared after the disk so that it is destroyed first; the file system in use is put back
    // before the FullDisk object goes away.
    ScopedFileSystem guard(&disk);
    EXPECT_FALSE(log.write(2, qso("I2ABC", 1, "144", "SSB", '-', '-')));
    EXPECT_NE(log.error().find("PROVA.log"), std::string::npos) << log.error();
  }
  // Without cutting the file back it would be 96 bytes long, and the next append would follow a
  // broken record.
  EXPECT_EQ(get("PROVA.log").size(), 64u);
  EXPECT_EQ(log.qso_count(), 1);

  // A replaced file stays as it was, and no temporary file is left behind.
  put("paesi.dat", "old");
  {
    FullDisk disk;
    ScopedFileSystem guard(&disk);
    IoError e = write_file_atomic(dir_ / "paesi.dat", std::string(1000, 'n'));
    ASSERT_TRUE(e);
    EXPECT_NE(e->find("disco pieno"), std::string::npos) << *e;
    EXPECT_EQ(e->cause, StorageCause::kNoRoom);
    EXPECT_EQ(e->file, "paesi.dat");
  }
  EXPECT_EQ(get("paesi.dat"), "old");
  int files = 0;
  for ([[maybe_unused]] auto& f : fs::directory_iterator(dir_)) ++files;
  // Only PROVA.log and paesi.dat; a leftover temporary file would make it three.
  EXPECT_EQ(files, 2);
}

// Every cause reaches the screens in Italian, the four storage faults with
// their advice, any other by its text or, rarest, its number.
TEST(StorageCauseText, EveryCauseIsItalian) {
  struct Case {
    int err;
    StorageCause cause;
    const char* text;
  };
  for (const Case& c : {Case{ENOSPC, StorageCause::kNoRoom, "disco pieno"},
                        Case{EDQUOT, StorageCause::kNoRoom, "disco pieno"},
                        Case{EROFS, StorageCause::kReadOnly, "disco protetto in scrittura"},
                        Case{EPERM, StorageCause::kNoPermission, "accesso negato"},
                        Case{EIO, StorageCause::kDeviceError, "errore del disco"},
                        Case{ENOENT, StorageCause::kOther, "file o direttorio inesistente"},
                        Case{ESTALE, StorageCause::kOther, "disco di rete non raggiungibile"},
                        Case{EMFILE, StorageCause::kOther, "troppi file aperti"},
                        Case{EPROTO, StorageCause::kOther, "errore di sistema n. 71"},
                        Case{0, StorageCause::kOther, "errore sconosciuto"}}) {
    EXPECT_EQ(storage_cause(c.err), c.cause) << c.err;
    // The text needs the error number as well as the cause, since kOther covers many errors that
    // differ only by number. The value 71 for EPROTO is the Linux one.
    EXPECT_EQ(storage_cause_text(storage_cause(c.err), c.err), c.text) << c.err;
    const IoFailure f = io_failure("Impossibile aprire", "/st/PROVA.LOG", c.err);
    EXPECT_EQ(std::string(f), std::string("Impossibile aprire /st/PROVA.LOG: ") + c.text);
    // The message shows the full path, but the file member keeps just the last part of it.
    EXPECT_EQ(f.file, "PROVA.LOG");
  }
}

TEST_F(LogFileTest, DxFileBuiltInOnePassWithMergeRules) {
  LogFile log(dir_, "PROVA");
  const QsoRecord qsos[] = {
      qso("I2XYZ", 5, "144", "SSB", 'S', '-'),            // 5/31: "I"
      qso("I2XYZ", 5, "144", "SSB", '-', '-'),            // later "-" leaves "I"
      qso("I2ABC", 5, "144", "FM ", 'S', 'R'),            // slot 0: not counted
      qso("I2DEF", 6, "14 ", "CW ", 'S', 'R', "------"),  // no report: not counted
      qso("JA1ABC", 7, "21 ", "RTY", '-', 'R'),           // 7/21: "R"
      qso("MM0ABC", 0, "14 ", "SSB", 'S', 'R'),           // maritime mobile
  };
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(log.write(i + 1, qsos[i]));
  // Pins the slot number that the literal 31 in the cell checks relies on.
  ASSERT_EQ(qsos[0].slot_no, 31);

  std::vector<int> seen;
  EXPECT_FALSE(create_dx_file(dir_, "PROVA", [&](int n) {
    seen.push_back(n);
    // Returning false at the third record aborts the pass.
    return n < 3;
  }).ok);
  EXPECT_FALSE(fs::exists(dir_ / "PROVA.dx"));  // an aborted pass writes nothing

  seen.clear();
  DxResult r = create_dx_file(dir_, "PROVA", [&](int n) {
    seen.push_back(n);
    return true;
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  const std::string dx = get("PROVA.dx");
  ASSERT_EQ(dx.size(), static_cast<size_t>(kDxFileSize));
  EXPECT_EQ(cell(5, 31), 'I');
  EXPECT_EQ(cell(7, 21), 'R');
  // Exactly two cells are set, so the uncounted QSOs left no mark, not even a "-".
  EXPECT_EQ(std::count(dx.begin(), dx.end(), '\0'), kDxFileSize - 2);

  auto cells = read_dx_cells(dir_, "PROVA", 5);
  // The array starts at 0 and slots at 1, so slot 31 is element 30.
  EXPECT_EQ(cells[30], 'I');
  EXPECT_EQ(cells[0], '\0');
  EXPECT_EQ(read_dx_cells(dir_, "PROVA", 401), (std::array<char, kSlotCount>{}));
}

// Cells rank from "-" through "I" (sent) to "R" (received). An update can only raise a cell, as it
// looks at one QSO; lowering it takes a rebuild, which reads the log again.
TEST_F(LogFileTest, UpdateRaisesNeverLowersAndRebuildRecomputes) {
  LogFile log(dir_, "PROVA");
  QsoRecord sent = qso("I2XYZ", 5, "144", "SSB", 'S', '-');
  QsoRecord confirmed = qso("I2ABC", 5, "144", "SSB", '-', 'R');
  ASSERT_TRUE(log.write(1, sent));
  // No .dx file yet: the update leaves it to be built from the log.
  EXPECT_TRUE(update_dx_status(dir_, "PROVA", sent).ok);
  EXPECT_FALSE(fs::exists(dir_ / "PROVA.dx"));
  ASSERT_TRUE(create_dx_file(dir_, "PROVA").ok);

  ASSERT_TRUE(log.write(2, confirmed));
  ASSERT_TRUE(update_dx_status(dir_, "PROVA", confirmed).ok);
  EXPECT_EQ(cell(5, 31), 'R');
  ASSERT_TRUE(update_dx_status(dir_, "PROVA", qso("I2DEF", 5, "144", "SSB", '-', '-')).ok);
  EXPECT_EQ(cell(5, 31), 'R');

  // The only confirmed QSO loses its QSL: the cell falls back to the others.
  confirmed.qsl_rcvd = '-';
  // The changed record must be in the log before the rebuild, which takes its result from there.
  // Record 1 still has its QSL sent, hence "I".
  ASSERT_TRUE(log.write(2, confirmed));
  ASSERT_TRUE(rebuild_dx_entry(dir_, "PROVA", 5, 31).ok);
  EXPECT_EQ(cell(5, 31), 'I');
  sent.qsl_sent = '-';
  ASSERT_TRUE(log.write(1, sent));
  ASSERT_TRUE(rebuild_dx_entry(dir_, "PROVA", 5, 31).ok);
  // Both QSOs remain without any QSL, so the cell says "-" and not NUL, which means no QSO.
  EXPECT_EQ(cell(5, 31), '-');

  const std::string before = get("PROVA.dx");
  // Country 0 and slot 0 have no cell; the call succeeds and leaves every byte as it was.
  EXPECT_TRUE(rebuild_dx_entry(dir_, "PROVA", 0, 31).ok);
  EXPECT_TRUE(rebuild_dx_entry(dir_, "PROVA", 5, 0).ok);
  EXPECT_EQ(get("PROVA.dx"), before);

  // A short .dx file reads as NUL past its end.
  put("PROVA.dx", std::string(39 * 4 + 3, '-'));
  auto cells = read_dx_cells(dir_, "PROVA", 5);
  EXPECT_EQ(cells[2], '-');
  EXPECT_EQ(cells[3], '\0');
}

}  // namespace

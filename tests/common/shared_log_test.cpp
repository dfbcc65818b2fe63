// Two programs on one station: appends land at the log's real end, record
// writes and whole-file replacements take the log's lock, and stale
// temporary files of killed replacements are removed at start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/rivanto.h"
#include "logbook/utility/maintenance.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

QsoRecord qso(const std::string& call) { return make_qso("01.02.26", "1200", "144", "CW", call); }

std::vector<std::string> calls(const std::vector<QsoRecord>& log) {
  std::vector<std::string> out;
  for (const auto& q : log) out.push_back(fixed::text(q.callsign));
  return out;
}

pid_t dead_pid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

// Two terminals on one log: each counted the log when its QSO began; the
// second QSO written must not overwrite the first.
TEST(SharedLog, TwoSessionsAppendingKeepEveryQso) {
  TestStation a;
  a.write_log({qso("I1AAA")});
  a.console.press(key::kEsc);
  ASSERT_TRUE(open_log(a.st));
  ASSERT_EQ(a.st.qso_count, 1);
  // Terminal B writes its QSO while A's is being typed.
  LogFile b(a.dir(), "PROVA");
  EXPECT_EQ(b.append(qso("I2BBB")), 2);
  a.st.current_qso = qso("I3CCC");
  EXPECT_EQ(write_qso(a.st, 2), 3);
  EXPECT_EQ(a.st.qso_count, 3);
  EXPECT_EQ(calls(a.read_log()), (std::vector<std::string>{"I1AAA", "I2BBB", "I3CCC"}));
}

TEST(SharedLog, AnAppendAfterAPartialRecordStartsAtTheWholeRecord) {
  TempDir tmp;
  std::ofstream(tmp.path() / "PROVA.log", std::ios::binary) << std::string(64 + 10, 'x');
  LogFile log(tmp.path(), "PROVA");
  EXPECT_EQ(log.append(qso("I1AAA")), 2);
  EXPECT_EQ(fs::file_size(tmp.path() / "PROVA.log"), 128u);
}

// An append that meets a replacement in progress waits for it and then goes
// to the new log, not to the old file renamed away.
TEST(SharedLog, AnAppendWaitsForAReplacementAndLandsInTheNewLog) {
  TestStation ts;
  ts.write_log({qso("I1AAA"), qso("I2BBB")});
  const fs::path path = ts.dir() / "PROVA.log";
  std::atomic<bool> locked{false};
  std::thread replacer([&] {
    FileLock lock(path, 0);
    ASSERT_TRUE(lock.held());
    locked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto one = qso("I9NEW").to_bytes();
    ASSERT_FALSE(write_file_atomic(path, std::string(reinterpret_cast<const char*>(one.data()), one.size())));
  });
  while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  LogFile log(ts.dir(), "PROVA");
  EXPECT_EQ(log.append(qso("I3CCC")), 2);
  replacer.join();
  EXPECT_EQ(calls(ts.read_log()), (std::vector<std::string>{"I9NEW", "I3CCC"}));
}

TEST(SharedLog, ReplacementsOfALockedLogChangeNothingAndSaySo) {
  TestStation ts;
  ts.write_log({qso("I2BBB"), qso("I1AAA")});
  ts.write_log({qso("I5EEE")}, "DEST");
  const std::string before = ts.read_file("PROVA.log");
  FileLock other(ts.dir() / "PROVA.log", 0);
  ASSERT_TRUE(other.held());
  const std::string busy = "Il file PROVA.LOG è in uso da un altro programma";
  EXPECT_EQ(sort_log_file(ts.dir(), "PROVA"), busy);
  EXPECT_EQ(compact_log(ts.dir(), "PROVA", {{1, 1}}).error, busy);
  EXPECT_EQ(delete_log_files(ts.dir(), "PROVA"), busy);
  EXPECT_EQ(ts.read_file("PROVA.log"), before);
  FileLock dest(ts.dir() / "DEST.log", 0);
  const std::string dest_before = ts.read_file("DEST.log");
  EXPECT_EQ(copy_qso_range(ts.dir(), "PROVA", 1, 1, "DEST"), "Il file DEST.LOG è in uso da un altro programma");
  EXPECT_EQ(ts.read_file("DEST.log"), dest_before);
}

// The sort screen tells the operator, and the logbook goes on.
TEST(SharedLog, SortScreenShowsTheLockAndGoesOn) {
  TestStation ts;
  ts.use_tiny_tables();
  ts.write_log({qso("I2BBB"), qso("I1AAA")});
  const std::string before = ts.read_file("PROVA.log");
  FileLock other(ts.dir() / "PROVA.log", 0);
  std::string line1, line2;
  ts.console.type("S")
      .then([&] {
        line1 = ts.text(17, 16, 48);
        line2 = ts.text(19, 25, 31);
      })
      .press(key::kEsc);
  sort_log(ts.st);
  EXPECT_EQ(ts.console.keys_left(), 0u);
  EXPECT_EQ(line1, "Il file PROVA.LOG è in uso da un altro programma");
  EXPECT_EQ(line2, "Il file non è stato modificato.");
  EXPECT_EQ(ts.read_file("PROVA.log"), before);
}

// Many rewrites under one held lock: each lands where its bytes are now
// (in place, or moved by another program's sort), a record no longer in the
// log is not replaced by another, and neighbouring records go out in one
// write.
struct CountingWrites : FileSystem {
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    ++writes;
    return FileSystem::pwrite(fd, buf, n, offset);
  }
  int writes = 0;
};

TEST(SharedLog, ManyRewritesUnderOneLockFollowTheirBytes) {
  TempDir dir;
  LogFile log(dir.path(), "PROVA");
  const std::vector<QsoRecord> read = {qso("A1A"), qso("B2B"), qso("C3C"), qso("D4D"), qso("E5E")};
  for (const auto& q : read) ASSERT_GT(log.append(q), 0);
  // Another program meanwhile: E5E and B2B swap places, D4D is corrected.
  QsoRecord d = read[3];
  fixed::set(d.notes, "CORRETTO");
  ASSERT_TRUE(log.write(2, read[4]));
  ASSERT_TRUE(log.write(5, read[1]));
  ASSERT_TRUE(log.write(4, d));
  std::vector<RecordRewrite> items;
  for (int n : {1, 2, 3, 4}) {
    QsoRecord after = read[n - 1];
    after.qsl_rcvd = 'R';
    items.push_back({n, record_bytes(read[n - 1]), record_bytes(after)});
  }
  CountingWrites counting;
  {
    ScopedFileSystem guard(&counting);
    FileLock lock(log_path(dir.path(), "PROVA"), 0);
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(rewrite_records_locked(lock, log_path(dir.path(), "PROVA"), kQsoRecordSize, items, false));
  }
  EXPECT_EQ(items[0].landed, 1);
  EXPECT_EQ(items[1].landed, 5);  // moved by the swap
  EXPECT_EQ(items[2].landed, 3);
  EXPECT_EQ(items[3].landed, 0);  // corrected meanwhile: left alone
  EXPECT_EQ(counting.writes, 3);  // record 1, record 3, record 5: no neighbours
  const auto now = log.read_range(1, 5);
  ASSERT_EQ(now.size(), 5u);
  EXPECT_EQ(calls(now), (std::vector<std::string>{"A1A", "E5E", "C3C", "D4D", "B2B"}));
  EXPECT_EQ(std::string() + char(now[0].qsl_rcvd) + char(now[1].qsl_rcvd) + char(now[2].qsl_rcvd) +
                char(now[3].qsl_rcvd) + char(now[4].qsl_rcvd),
            std::string() + 'R' + char(read[4].qsl_rcvd) + 'R' + char(d.qsl_rcvd) + 'R');
  EXPECT_EQ(now[3].to_bytes(), d.to_bytes());

  // Neighbours in one write.
  std::vector<RecordRewrite> run;
  for (int n : {1, 2, 3}) {
    QsoRecord after = now[n - 1];
    fixed::set(after.notes, "RUN");
    run.push_back({n, record_bytes(now[n - 1]), record_bytes(after)});
  }
  CountingWrites once;
  {
    ScopedFileSystem guard(&once);
    FileLock lock(log_path(dir.path(), "PROVA"), 0);
    EXPECT_FALSE(rewrite_records_locked(lock, log_path(dir.path(), "PROVA"), kQsoRecordSize, run, true));
  }
  EXPECT_EQ(once.writes, 1);
  EXPECT_EQ(fixed::text(log.read(3)->notes), "RUN");
}

TEST(StaleTemporaries, OnlyThoseOfAGoneProcessAreRemoved) {
  TempDir tmp;
  const std::string gone = std::to_string(dead_pid());
  const std::string alive = std::to_string(getppid());
  const std::vector<std::string> files = {
      "PROVA.log.riv" + gone + "_3.tmp",   // removed
      "rivanto.ini.riv" + gone + "_0.tmp", // removed
      "PROVA.tmp.riv" + gone + "_12.tmp",  // removed
      "PROVA.log.riv" + alive + "_0.tmp",  // its process runs
      "PROVA.log.riv" + std::to_string(getpid()) + "_0.tmp",  // this one's
      "PROVA.tmp",                          // the sort's own temporary
      ".riv" + gone + "_0.tmp",             // no target name
      "PROVA.log.riv" + gone + "_x.tmp",
      "PROVA.log.riv_1.tmp",
      "PROVA.log.riv" + gone + "_1.tmp.bak",
      "$buffer$.tmp",
  };
  for (const auto& f : files) std::ofstream(tmp.path() / f) << "x";
  fs::create_directory(tmp.path() / ("DIR.riv" + gone + "_0.tmp"));
  EXPECT_EQ(remove_stale_temporaries(tmp.path()),
            (std::vector<std::string>{"PROVA.log.riv" + gone + "_3.tmp", "PROVA.tmp.riv" + gone + "_12.tmp",
                                      "rivanto.ini.riv" + gone + "_0.tmp"}));
  for (size_t i = 3; i < files.size(); ++i) EXPECT_TRUE(fs::exists(tmp.path() / files[i])) << files[i];
  EXPECT_TRUE(fs::exists(tmp.path() / ("DIR.riv" + gone + "_0.tmp")));
}

TEST(StaleTemporaries, TheLogbookRemovesThemAtStartUp) {
  TestStation ts;
  ts.use_tiny_tables();
  ts.save_config();
  const std::string stale = "PROVA.log.riv" + std::to_string(dead_pid()) + "_0.tmp";
  ts.write_file(stale, "half");
  ts.console.press(' ').press(key::kEsc).type("SN");
  EXPECT_EQ(run_logbook(ts.st), 0);
  EXPECT_FALSE(ts.exists(stale));
}


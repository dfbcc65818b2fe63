// The converter: record rules, the screens and messages of a run, and the
// crash safety of the replacement of a log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "rivamig/rivamig.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

// The first 60 bytes of a QSO: one record of the old format.
std::string old_record(const std::string& date, const std::string& band, const std::string& mode,
                       const std::string& call) {
  // Builds a current record and cuts it to its first kOldRecordSize bytes, so the tests rely on
  // the old layout being an exact prefix of the new one.
  auto b = make_qso(date, "1200", band, mode, call, "59", "57", "JN61FV", "NOTE", 'S', 'R').to_bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), kOldRecordSize);
}

// old_country applies up to and including until, written as year, month, day: 911231 is 31.12.91.
// The defaults of 0 describe a prefix whose country never changed.
PrefixEntry prefix(const std::string& text, int country, int old_country = 0, int until = 0) {
  PrefixEntry e;
  fixed::set(e.prefix, text);
  e.country_no = static_cast<int16_t>(country);
  e.old_country_no = static_cast<int16_t>(old_country);
  e.old_until_date = until;
  return e;
}

// The continent and status are the same for every entry; only prefix, number and name vary between
// the tests' countries.
CountryEntry country(const std::string& pfx, int number, const std::string& name) {
  CountryEntry c;
  fixed::set(c.primary_prefix, pfx);
  c.country_number = static_cast<int16_t>(number);
  fixed::set(c.country_name, name);
  fixed::set(c.continent, "EU");
  c.status = 'V';
  return c;
}

// "I" and "IS0" overlap on purpose, so a call such as IS0ABC must take the longer match. UA2 is
// country 5 through 31.12.91 and country 7 afterwards.
std::vector<PrefixEntry> test_prefixes() {
  return {prefix("I", 1), prefix("IS0", 2), prefix("UA2", 7, 5, 911231)};
}

// Both writers return something that tests true on failure, hence ASSERT_FALSE. The ASSERT macros
// return from the function on failure, so it has to stay void. Each country number that
// test_prefixes can yield (1, 2, 5, 7) is present in the list.
void write_tables(const fs::path& dir) {
  ASSERT_FALSE(write_prefix_file(dir / "prefissi.dat", test_prefixes()));
  ASSERT_FALSE(write_country_file(dir / "paesi.dat",
                                  {country("I", 1, "ITALIA"), country("IS0", 2, "SARDEGNA"),
                                   country("UA", 3, "RUSSIA"), country("UA2", 4, "KALININGRAD"),
                                   country("UB", 5, "UCRAINA"), country("UC", 6, "BIELORUSSIA"),
                                   country("UR", 7, "UCRAINA NUOVA")}));
}

// The start of a screen row, as long as the expected text.
std::string row_start(TestStation& t, int row, const std::string& expected) {
  // The cut counts bytes, not screen columns, so accented letters in the expected text stay whole;
  // whatever follows on the row is ignored.
  return t.row(row).substr(0, expected.size());
}

// The three QSOs of the usual old log: IS0 on 14 SSB, a maritime mobile on
// 2K4 CW, a dated prefix on 144 packet.
const std::string kQso1 = old_record("01.02.90", "14", "SSB", "IS0ABC");
// Band 2K4 is the one field the conversion rewrites (to 2K3), and /MM stands for no country, so
// this record covers both exceptions.
const std::string kQso2 = old_record("02.02.90", "2K4", "CW", "I1XYZ/MM");
const std::string kQso3 = old_record("31.12.91", "144", "PKT", "UA2AA");
// 180 bytes. It must stay below the three records: objects at namespace scope in one file are
// initialized in the order they are written.
const std::string kOldLog = kQso1 + kQso2 + kQso3;

// Each test gets a fresh station directory with valid prefix and country tables. The usual pattern
// is to write the logs, queue the keys through run_converting, then compare the files, the screen
// and final_lines.
class RivamigTest : public ::testing::Test {
 protected:
  // Also called directly by the missing-table test, to put back the tables that its previous case
  // removed or emptied.
  void SetUp() override { write_tables(s.dir()); }

  // Enter at the start screen and S at the question, then the run.
  int run_converting(const ConvertHooks& hooks = {}) {
    // The keys are queued before the run starts, because run_rivamig returns only when the whole
    // dialog is over. A run that finds nothing to convert never asks the question, so it must
    // queue Enter alone.
    s.console.press(key::kEnter).type("s");
    return run_rivamig(s.st, hooks);
  }

  // Directory iteration has no defined order, so the names are sorted to compare them with a
  // literal list. Comparing the whole list also reveals a temporary file left behind.
  std::vector<std::string> dir_names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(s.dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The log after a complete conversion of kOldLog.
  void expect_converted(const std::string& log = "PROVA.log", const std::string& old = "PROVA.old") {
    // Three records grow from 60 to 64 bytes each: 3 * 64 = 192. The four added bytes carry the
    // country and slot numbers, so the first 60 can be compared with the old record directly.
    const std::string bytes = s.read_file(log);
    ASSERT_EQ(bytes.size(), 192u);
    EXPECT_EQ(s.read_file(old), kOldLog);
    // By record: IS0ABC is country 2 and 14 SSB is slot 13; the /MM call has country 0 and its 2K4
    // band no slot; UA2AA on 31.12.91 still falls under old country 5, and packet has no slot.
    const int16_t countries[] = {2, 0, 5};
    const int16_t slots[] = {13, 0, 0};
    for (int w = 0; w < 3; ++w) {
      std::string expected = kOldLog.substr(w * 60, 60);
      // The band starts at offset 12, after the 8 characters of the date and the 4 of the time.
      if (w == 1) expected.replace(12, 3, "2K3");
      EXPECT_EQ(bytes.substr(w * 64, 60), expected) << "QSO " << w + 1;
      auto rec = QsoRecord::from_bytes(reinterpret_cast<const uint8_t*>(bytes.data() + w * 64));
      EXPECT_EQ(rec.country_no, countries[w]) << "QSO " << w + 1;
      EXPECT_EQ(rec.slot_no, slots[w]) << "QSO " << w + 1;
    }
    EXPECT_EQ(classify_log(s.dir() / log), LogFormat::Current);
  }

  TestStation s;
};

// The expected numbers fit three consecutive slots per band, in the order phone, CW, RTTY: 21 MHz
// CW is 20, 24 MHz phone is 22, and 1K3 RTTY is 39. "AMT" shows that the mode is compared whole,
// not by its first two letters.
TEST(RivamigRecord, SlotRuleCountsAmAndFmAsPhone) {
  struct Case {
    const char* band;
    const char* mode;
    int slot;
  } cases[] = {
      {"1.6", "SSB", 1}, {"1.6", "AM ", 1}, {"1.6", "FM ", 1}, {"21 ", "CW ", 20}, {"24 ", "AM ", 22},
      {"144", "FM ", 31}, {"1K3", "RTY", 39}, {"2K4", "SSB", 0},  {"144", "PKT", 0}, {"14 ", "AMT", 0},
      {"14 ", "STV", 0},  {"70 ", "SSB", 0},  {"", "SSB", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(converter_slot(c.band, c.mode), c.slot) << c.band << c.mode;
  // The logbook's own rule leaves AM and FM without a slot.
  EXPECT_EQ(slot_for("144", "FM "), 0);
}

// IS1ABC misses "IS0" and falls back to "I", country 1. Maritime mobile gives 0, while an unknown
// or empty call gives -1, so the two results must not be merged. The UA2AA pair sits on both sides
// of the limit: 31.12.91 still gives 5, 01.01.92 gives 7.
TEST(RivamigRecord, CountryFromCallsignOnTheQsoDate) {
  PrefixTable table;
  for (const auto& e : test_prefixes()) table.add(e);
  struct Case {
    const char* date;
    const char* call;
    int country;
  } cases[] = {
      {"01.02.90", "IS0ABC", 2}, {"01.02.90", "IS1ABC", 1}, {"01.02.90", "IS0ABC/MM", 0}, {"01.02.90", "MMIS0", 0},
      {"01.02.90", "XX1ABC", -1}, {"01.02.90", "", -1},      {"31.12.91", "UA2AA", 5},
      {"01.01.92", "UA2AA", 7},
  };
  for (const auto& c : cases) {
    const std::string old = old_record(c.date, "14", "SSB", c.call);
    // With band 14 there is nothing to rewrite, so the first 60 bytes must come back unchanged,
    // whatever country is found.
    QsoRecord rec = convert_record(reinterpret_cast<const uint8_t*>(old.data()), table);
    EXPECT_EQ(rec.country_no, c.country) << c.call << " " << c.date;
    auto bytes = rec.to_bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 60), old);
  }
}

TEST_F(RivamigTest, ConvertsOldLogWithProgressAndKeepsOldCopy) {
  s.write_file("PROVA.log", kOldLog);
  std::vector<std::string> at_second;
  ConvertHooks hooks;
  // The progress texts are on the screen only during the run, so they are copied from inside the
  // hook, after the second of three records.
  hooks.converted = [&](int w) {
    if (w == 2) at_second = {s.text(14, 3, 30), s.text(16, 3, 25), s.text(18, 3, 25)};
  };
  EXPECT_EQ(run_converting(hooks), 0);

  EXPECT_EQ(at_second, (std::vector<std::string>{"Conversione del file PROVA.LOG", "QSO da convertire n.    3",
                                                 "QSO convertiti    n.    2"}));
  expect_converted();
  EXPECT_EQ(dir_names(), (std::vector<std::string>{"PROVA.log", "PROVA.old", "paesi.dat", "prefissi.dat"}));
  LogOpenInfo info = open_log_files(s.dir(), "PROVA");
  EXPECT_EQ(info.format, LogFormat::Current);
  EXPECT_EQ(info.qso_count, 3);

  // The message counts files, not QSOs: one log holding three QSOs gives 1.
  EXPECT_EQ(s.text(12, 1, 52), "Conversione eseguita. Sono stati convertiti 1 files.");
  EXPECT_EQ(s.screen().attr(12, 1), 0x07);
  EXPECT_EQ(s.st.final_lines,
            (std::vector<std::string>{"Conversione eseguita. Sono stati convertiti 1 files.", "", ""}));
}

TEST_F(RivamigTest, SecondRunConvertsNothingAndSaysSo) {
  s.write_file("PROVA.log", kOldLog);
  ASSERT_EQ(run_converting(), 0);
  const std::string converted = s.read_file("PROVA.log");

  s.st.final_lines.clear();
  // Only Enter is queued, because with no old log left the run ends without asking to proceed.
  s.console.press(key::kEnter);
  EXPECT_EQ(run_rivamig(s.st), 0);
  EXPECT_EQ(s.text(12, 1, 72), "Non ci sono files .LOG della versione precedente alla 3.0 da convertire.");
  EXPECT_EQ(s.read_file("PROVA.log"), converted);
  EXPECT_EQ(s.read_file("PROVA.old"), kOldLog);
}

// The backup follows the case of the log's own extension: DOS.LOG goes to DOS.OLD and PROVA.log to
// PROVA.old. An earlier backup is replaced whole, even when it is longer than the new one, as the
// 500 bytes against 180 show.
TEST_F(RivamigTest, AnyLetterCaseOneQsoLogAndEarlierOldReplaced) {
  // A DOS copy in capitals holding one QSO (60 bytes), and a log in small
  // letters whose earlier .old is stale.
  s.write_file("DOS.LOG", kQso1);
  s.write_file("DOS.OLD", "stale");
  s.write_file("PROVA.log", kOldLog);
  s.write_file("PROVA.old", std::string(500, 'x'));
  EXPECT_EQ(run_converting(), 0);

  expect_converted();
  EXPECT_EQ(s.read_file("DOS.OLD"), kQso1);
  const std::string dos = s.read_file("DOS.LOG");
  ASSERT_EQ(dos.size(), 64u);
  EXPECT_EQ(dos.substr(0, 60), kQso1);
  EXPECT_EQ(s.text(12, 1, 52), "Conversione eseguita. Sono stati convertiti 2 files.");
}

// NEW.log has the size of one current record, and SHORT.log is one byte short of an old one, so
// neither counts as an old log. Their presence still changes the message from "no .LOG files" to
// "none of the earlier version".
TEST_F(RivamigTest, NothingToConvertLeavesFilesAlone) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  } cases[] = {
      {{}, "Non ci sono files .LOG in questo direttorio."},
      {{{"notes.txt", "x"}}, "Non ci sono files .LOG in questo direttorio."},
      {{{"NEW.log", std::string(64, '\0')}, {"SHORT.log", std::string(59, 'x')}},
       "Non ci sono files .LOG della versione precedente alla 3.0 da convertire."},
  };
  for (const auto& c : cases) {
    TestStation t;
    for (const auto& [name, bytes] : c.files) t.write_file(name, bytes);
    t.console.press('X').press(key::kEnter);  // X is not an answer
    EXPECT_EQ(run_rivamig(t.st), 0);
    EXPECT_EQ(row_start(t, 12, c.message), c.message);
    EXPECT_EQ(t.st.final_lines, (std::vector<std::string>{c.message, "", ""}));
    EXPECT_EQ(t.console.sounds, 1);
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(t.read_file(name), bytes) << name;
    EXPECT_FALSE(t.exists("NEW.old") || t.exists("SHORT.old"));
  }
}

// An empty prefix table is reported exactly like a missing one. The tables are checked before the
// question, so the log is untouched and no .old appears.
TEST_F(RivamigTest, MissingOrEmptyTableStopsBeforeAnyChange) {
  struct Case {
    const char* file;
    bool empty_file;  // present but empty instead of missing
    std::string message;
  } cases[] = {
      {"prefissi.dat", false, "Il file PREFISSI.DAT non sta in questo direttorio."},
      {"paesi.dat", false, "Il file PAESI.DAT non sta in questo direttorio."},
      {"prefissi.dat", true, "Il file PREFISSI.DAT non sta in questo direttorio."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    s.st.final_lines.clear();
    // The station is shared by all the cases, so both tables are written afresh before this case
    // spoils one of them.
    SetUp();
    fs::remove(s.dir() / c.file);
    if (c.empty_file) s.write_file(c.file, "");
    s.write_file("PROVA.log", kOldLog);
    s.console.press(key::kEnter);  // the run ends before the question
    EXPECT_EQ(run_rivamig(s.st), 0);
    EXPECT_EQ(row_start(s, 12, c.message), c.message);
    EXPECT_EQ(s.st.final_lines, (std::vector<std::string>{c.message, "", ""}));
    EXPECT_EQ(s.exists(c.file), c.empty_file);
    EXPECT_EQ(s.read_file("PROVA.log"), kOldLog);
    EXPECT_FALSE(s.exists("PROVA.old"));
  }
}

TEST_F(RivamigTest, StartScreenEscapeAndNoLeaveEverything) {
  s.write_file("PROVA.log", kOldLog);
  TextScreen& sc = s.screen();
  // Each then() callback checks the screen at its place in the key script, while the program is
  // waiting for input. The S after the first callback must be ignored, since the start screen
  // takes only Enter or ESC.
  s.console
      .then([&] {
        EXPECT_EQ(s.text(2, 3, 22), "══════════════════════");
        EXPECT_EQ(s.text(2, 25, 24), "  RIVAMIG.EXE  V 1.0  ══");
        EXPECT_EQ(s.text(2, 78, 3), "═  ");
        EXPECT_EQ(sc.attr(2, 3), 0x1E);
        EXPECT_EQ(s.text(4, 3, 76),
                  "Questo programma converte i files scritti con RIVANTO fino alla versione 2.9");
        EXPECT_EQ(s.text(11, 3, 20), "vecchi e nuovi è sem");
        EXPECT_EQ(sc.attr(4, 3), 0x1B);
        EXPECT_EQ(s.text(14, 3, 76),
                  "══════════ Premi INVIO per continuare o ESCAPE per tornare al DOS ══════════");
        EXPECT_EQ(sc.attr(14, 3), 0x1A);
      })
      .press('S')
      .press(key::kEsc);
  EXPECT_EQ(run_rivamig(s.st), 0);
  // Leaving with ESC blanks the screen and returns it to white on black, 0x07.
  EXPECT_EQ(s.row(2), std::string(80, ' '));
  EXPECT_EQ(sc.attr(2, 3), 0x07);

  s.console.press(key::kEnter)
      .then([&] {
        EXPECT_EQ(s.text(14, 1, 55), "  RIVAMIG.EXE ha trovato 1 files .LOG da convertire.   ");
        EXPECT_EQ(s.text(16, 3, 38), "Procedere con la conversione (S/N) ? ■");
        // In an attribute byte the top bit is blinking, the next three bits the background and the
        // low four the foreground: 0x97 is blink, 1 (blue) and 7 (white).
        EXPECT_EQ(sc.attr(16, 40), 0x97);  // blinking white on blue
      })
      .press(key::kEsc)  // only S or N answers
      .press('n');
  EXPECT_EQ(run_rivamig(s.st), 0);
  EXPECT_EQ(s.row(16), std::string(80, ' '));
  EXPECT_EQ(s.read_file("PROVA.log"), kOldLog);
  EXPECT_FALSE(s.exists("PROVA.old"));
  // A refusal by the user is not an outcome to report, so no closing lines are left for the
  // terminal.
  EXPECT_TRUE(s.st.final_lines.empty());
}

// Fails every write, as a full disk does.
class FullDisk : public FileSystem {
 public:
  // Only pwrite is replaced; the other operations keep the behaviour of FileSystem. The run can
  // therefore still create its temporary file, and then has to remove it when the write fails.
  ssize_t pwrite(int, const void*, size_t, off_t) override {
    errno = ENOSPC;
    return -1;
  }
};

TEST_F(RivamigTest, DiskFullReportsAndLeavesLogUntouched) {
  s.write_file("PROVA.log", kOldLog);
  s.write_file("PROVA.old", "earlier");
  FullDisk disk;
  // The failing disk stays installed until the guard goes out of scope, so it has to be declared
  // after the disk object it points to.
  ScopedFileSystem guard(&disk);
  EXPECT_EQ(run_converting(), 1);
  const std::string first = "Errore su disco: il file PROVA.LOG è rimasto com'era.";
  EXPECT_EQ(row_start(s, 12, first), first);
  // The closing lines hold the log's name first, then the cause taken from errno, with the final
  // count further down.
  ASSERT_EQ(s.st.final_lines.size(), 5u);
  EXPECT_NE(s.st.final_lines[1].find("disco pieno"), std::string::npos) << s.st.final_lines[1];
  const std::string last = "Conversione interrotta. Sono stati convertiti 0 files.";
  EXPECT_EQ(row_start(s, 14, last), last);
  EXPECT_EQ(s.read_file("PROVA.log"), kOldLog);
  EXPECT_EQ(s.read_file("PROVA.old"), "earlier");
  // The earlier backup survives and no temporary file remains: a failed conversion leaves the
  // directory as it was.
  EXPECT_EQ(dir_names(), (std::vector<std::string>{"PROVA.log", "PROVA.old", "paesi.dat", "prefissi.dat"}));
}

// Same promise as for a full disk, with the cause worded for each errno. The message must not
// mention the .tmp file, whose name would mean nothing to the user.
TEST_F(RivamigTest, ReadOnlyOrFailingDiskReportsItsCauseAndLeavesTheLog) {
  for (const auto& [err, cause] : {std::pair{EROFS, "disco protetto in scrittura"}, std::pair{EIO, "errore del disco"}}) {
    SCOPED_TRACE(cause);
    s.write_file("PROVA.log", kOldLog);
    s.write_file("PROVA.old", "earlier");
    s.st.final_lines.clear();
    DiskFault disk(err);
    ScopedFileSystem guard(&disk);
    EXPECT_EQ(run_converting(), 1);
    ASSERT_EQ(s.st.final_lines.size(), 5u);
    EXPECT_NE(s.st.final_lines[1].find(cause), std::string::npos) << s.st.final_lines[1];
    EXPECT_EQ(s.st.final_lines[1].find(".tmp"), std::string::npos) << s.st.final_lines[1];
    EXPECT_EQ(s.read_file("PROVA.log"), kOldLog);
    EXPECT_EQ(s.read_file("PROVA.old"), "earlier");
    EXPECT_EQ(dir_names(), (std::vector<std::string>{"PROVA.log", "PROVA.old", "paesi.dat", "prefissi.dat"}));
  }
}

// --- Crash safety ----------------------------------------------------------

// Kills the process just before, or just after, the new log is renamed
// over the old one.
class KillAtLogRename : public FileSystem {
 public:
  // log is the full path of the final log, compared with the target of each rename. With after
  // false the kill comes before the replacement, with after true just behind it.
  KillAtLogRename(fs::path log, bool after) : log_(std::move(log)), after_(after) {}
  int rename(const char* from, const char* to) override {
    // Renames to another target pass through, so the kill strikes only at the step that replaces
    // the log itself.
    if (fs::path(to) != log_) return FileSystem::rename(from, to);
    // SIGKILL cannot be caught, so no destructor or cleanup code runs, as in a real crash. For the
    // same reason the return after the second raise is not reached.
    if (!after_) raise(SIGKILL);
    int r = FileSystem::rename(from, to);
    raise(SIGKILL);
    return r;
  }

 private:
  fs::path log_;
  bool after_;
};

TEST_F(RivamigTest, KilledRunLeavesOpenableLogAndRerunCompletes) {
  // The order matters: the points from kBeforeRename on are produced by KillAtLogRename, the two
  // before it by the hooks, and the test below selects them with >=.
  enum Point { kAfterRecord2, kBeforeReplace, kBeforeRename, kAfterRename };
  for (Point point : {kAfterRecord2, kBeforeReplace, kBeforeRename, kAfterRename}) {
    SCOPED_TRACE(point);
    TestStation t;
    write_tables(t.dir());
    t.write_file("PROVA.log", kOldLog);
    t.write_file("PROVA.old", "earlier");
    const fs::path log = t.dir() / "PROVA.log";

    // The run happens in a child process so that the kill does not end the test program. The keys
    // queued in the child are its own copy; the parent's console stays empty for the second run.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillAtLogRename killer(log, point == kAfterRename);
      ScopedFileSystem guard(point >= kBeforeRename ? &killer : nullptr);
      ConvertHooks hooks;
      if (point == kAfterRecord2) hooks.converted = [](int w) { if (w == 2) raise(SIGKILL); };
      if (point == kBeforeReplace) hooks.before_replace = [] { raise(SIGKILL); };
      try {
        t.console.press(key::kEnter).type("S");
        run_rivamig(t.st, hooks);
      } catch (...) {
      }
      // _exit skips the destructors of the copied station and the rest of the test program, which
      // belong to the parent alone.
      _exit(0);  // not killed: the parent reports it
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit with status 0 would mean that the chosen point was never reached, and the checks
    // below would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // The log opens: either untouched or completely converted.
    if (point == kAfterRename) {
      EXPECT_EQ(classify_log(log), LogFormat::Current);
      EXPECT_EQ(t.read_file("PROVA.log").size(), 192u);
    } else {
      EXPECT_EQ(classify_log(log), LogFormat::Old);
      EXPECT_EQ(t.read_file("PROVA.log"), kOldLog);
    }

    // Running again finishes the job (or finds it finished).
    t.console.press(key::kEnter);
    // After the rename the log is already current, so the second run asks no question and needs no
    // S.
    if (point != kAfterRename) t.console.type("S");
    EXPECT_EQ(run_rivamig(t.st), 0);
    const std::string bytes = t.read_file("PROVA.log");
    ASSERT_EQ(bytes.size(), 192u);
    EXPECT_EQ(bytes.substr(64, 60), kQso2.substr(0, 12) + "2K3" + kQso2.substr(15));
    // This holds for kAfterRename too, where the second run converts nothing: the backup must
    // therefore be complete before the new log takes the old one's place.
    EXPECT_EQ(t.read_file("PROVA.old"), kOldLog);
    LogOpenInfo info = open_log_files(t.dir(), "PROVA");
    EXPECT_EQ(info.format, LogFormat::Current);
    EXPECT_EQ(info.qso_count, 3);
  }
}

}  // namespace

// --- Hostile files and other programs ------------------------------------------

TEST_F(RivamigTest, AHugeFileIsRefusedWithAMessageNotConvertedInMemory) {
  s.write_file("PROVA.log", kOldLog);
  // A sparse 200 GB file: an old log by its first record, no log by its size.
  ASSERT_EQ(::truncate((s.dir() / "PROVA.log").c_str(), 200ll << 30), 0);
  // The size has to be checked before the content is read. The refusal counts as a failed file,
  // hence status 1, and leaves neither a backup nor a temporary file.
  EXPECT_EQ(run_converting(), 1);
  ASSERT_EQ(s.st.final_lines.size(), 5u);
  EXPECT_EQ(s.st.final_lines[0], "Errore su disco: il file PROVA.LOG è rimasto com'era.");
  EXPECT_EQ(s.st.final_lines[1], "Il file PROVA.log (214748364800 byte) è troppo grande per un log della versione 2.9");
  EXPECT_EQ(fs::file_size(s.dir() / "PROVA.log"), 200ull << 30);
  EXPECT_EQ(dir_names(), (std::vector<std::string>{"PROVA.log", "paesi.dat", "prefissi.dat"}));
}

TEST_F(RivamigTest, ARunTimeErrorEndsWithTheMessageAndLeavesTheLog) {
  s.write_file("PROVA.log", kOldLog);
  ConvertHooks hooks;
  hooks.converted = [](int w) {
    // The exception leaves the hook in the middle of the file, with two records converted.
    // run_rivamig must catch it, report its what() text and return 1, with the partial output
    // removed.
    if (w == 2) throw std::bad_alloc();
  };
  EXPECT_EQ(run_converting(hooks), 1);
  ASSERT_GE(s.st.final_lines.size(), 2u);
  EXPECT_EQ(s.st.final_lines[0], "Errore: std::bad_alloc");
  EXPECT_EQ(s.read_file("PROVA.log"), kOldLog);
  EXPECT_EQ(dir_names(), (std::vector<std::string>{"PROVA.log", "paesi.dat", "prefissi.dat"}));
}

TEST_F(RivamigTest, RecordsAddedDuringTheRunAreNotLost) {
  s.write_file("PROVA.log", kOldLog);
  ConvertHooks hooks;
  // A program that takes no lock adds a record while the log is read.
  hooks.before_replace = [&] {
    // The log grows from 180 to 240 bytes after it was read. Replacing it now would drop the
    // fourth record, so the run must notice the change and give up on this file.
    std::ofstream(s.dir() / "PROVA.log", std::ios::binary | std::ios::app) << kQso1;
  };
  EXPECT_EQ(run_converting(hooks), 1);
  EXPECT_EQ(s.st.final_lines[1], "Il file PROVA.log è cambiato durante la conversione");
  EXPECT_EQ(s.read_file("PROVA.log"), kOldLog + kQso1);
  // A second run converts all four.
  EXPECT_EQ(run_converting(), 0);
  // Four records of 64 bytes, 256 in all: the added one was picked up from the log that the first
  // run left in place.
  EXPECT_EQ(s.read_file("PROVA.log").size(), 4u * 64);
}

TEST_F(RivamigTest, ALogLockedByAnotherProgramIsLeftAlone) {
  s.write_file("PROVA.log", kOldLog);
  // The holder is this same process, so the test depends on locks that conflict between two
  // separate openings of a file, not only between processes.
  FileLock other(s.dir() / "PROVA.log", 0);
  ASSERT_TRUE(other.held());
  EXPECT_EQ(run_converting(), 1);
  EXPECT_EQ(s.st.final_lines[1], "Il file PROVA.LOG è in uso da un altro programma");
  EXPECT_EQ(s.read_file("PROVA.log"), kOldLog);
  EXPECT_EQ(dir_names(), (std::vector<std::string>{"PROVA.log", "paesi.dat", "prefissi.dat"}));
}

TEST_F(RivamigTest, StaleTemporariesOfAKilledRunAreRemovedAtStart) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child exists only to supply a process number. Waiting for it matters: until it is reaped,
  // the number still belongs to a process, and the temporary could pass for one in use.
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  // The name carries the number of the process that made it, which is how a leftover can be told
  // from the temporary of a running conversion.
  const std::string stale = "PROVA.log.riv" + std::to_string(child) + "_0.tmp";
  s.write_file(stale, "half");
  // ESC at the start screen is enough: the removal does not depend on converting anything.
  s.console.press(key::kEsc);
  run_rivamig(s.st);
  EXPECT_FALSE(fs::exists(s.dir() / stale));
}

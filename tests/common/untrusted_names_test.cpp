// Log names that come from files, settings and the command line pass the
// same rule as typed names; a refused name opens, creates and deletes
// nothing, inside or outside the station directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "deduz/deduz_station.h"
#include "logbook/core/config.h"
#include "logbook/core/log_ops.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(StoredLogName, EndsAtNulOrBlankAndPassesTheTypedRule) {
  struct Case {
    std::string stored, name;
  } cases[] = {
      {"PROVA   ", "PROVA"},
      {std::string("PROVA\0ZZ", 8), "PROVA"},
      {"PROVA ZZ", "PROVA"},
      {std::string(8, '\0'), ""},
      {"prova", "prova"},  // old configurations in small letters
      {"NUOVO_1 ", "NUOVO_1"},
      {"../VICT", ""},
      {"..", ""},
      {"/etc/pw", ""},
      {"A/B", ""},
      {"A.B", ""},
      {"\x1b[2J", ""},
      {"AB\tC", ""},
      {"CON", ""},
      {"LPT1", ""},
      {"NOVECARAT", ""},
      {"\xC8\xC9", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(stored_log_name(c.stored), c.name) << fixed::rtrim(c.stored);
  EXPECT_TRUE(valid_log_name("PROVA"));
  EXPECT_FALSE(valid_log_name(""));
  EXPECT_FALSE(valid_log_name(std::string("PR\0VA", 5)));
}

TEST(StoredLogName, RefusedNamesReachNoFile) {
  TempDir tmp;
  const fs::path station = tmp.path() / "stazione";
  fs::create_directory(station);
  write_bytes(tmp.path() / "VICT.log", "short");
  write_bytes(tmp.path() / "VICT.dx", std::string(kDxFileSize, '\0'));
  for (const std::string& name : std::vector<std::string>{"../VICT", (tmp.path() / "VICT").string(), ""}) {
    EXPECT_TRUE(log_path(station, name).empty()) << name;
    EXPECT_TRUE(dx_path(station, name).empty()) << name;
    LogOpenInfo info = open_log_files(station, name);
    EXPECT_EQ(info.format, LogFormat::Missing) << name;
    EXPECT_FALSE(info.error) << name;
    LogFile log(station, name);
    EXPECT_EQ(log.qso_count(), 0);
    EXPECT_FALSE(log.write(1, QsoRecord{}));
    EXPECT_FALSE(create_dx_file(station, name).ok);
  }
  EXPECT_TRUE(write_file_atomic({}, "x").has_value());
  EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"VICT.dx", "VICT.log", "stazione"}));
  EXPECT_TRUE(names_in(station).empty());
}

// Menu L with a configured name that climbs out of the station directory:
// "does not exist", and the files beside the station stay.
TEST(StoredLogName, LogbookTakesAnEscapingConfiguredNameAsNoLog) {
  TestStation ts;
  const fs::path station = ts.dir() / "stazione";
  fs::create_directory(station);
  ts.st.dir = station;
  write_bytes(ts.dir() / "VICT.log", "short");
  write_bytes(ts.dir() / "VICT.dx", std::string(kDxFileSize, 'x'));
  fixed::set(ts.st.config.current_file, "../VICT");
  (void)write_config_file(station, ts.st.config);
  load_config(ts.st);
  EXPECT_EQ(ts.st.log_name, "");
  std::string message;
  ts.console.then([&] { message = ts.text(13, 28, 24); }).press(key::kEsc);
  EXPECT_FALSE(open_log(ts.st));
  EXPECT_EQ(message, "Il file .LOG non esiste!");
  EXPECT_EQ(ts.read_file("VICT.log"), "short");
  EXPECT_EQ(fs::file_size(ts.dir() / "VICT.dx"), static_cast<uintmax_t>(kDxFileSize));
  EXPECT_EQ(names_in(station), (std::vector<std::string>{"rivanto.ini"}));
}

// A NUL inside the stored name ends it: the log and its .dx are PROVA.log
// and PROVA.dx, and no file is named PROVA alone.
TEST(StoredLogName, NulEndsTheConfiguredNameForEveryFile) {
  TestStation ts;
  ts.write_log({make_qso("01.02.26", "1200", "144", "CW", "I1ABC")});
  fixed::set(ts.st.config.current_file, std::string("PROVA\0ZZ", 8));
  ts.save_config();
  load_config(ts.st);
  EXPECT_EQ(ts.st.log_name, "PROVA");
  ts.console.press(key::kEsc);
  ASSERT_TRUE(open_log(ts.st));
  EXPECT_EQ(ts.st.qso_count, 1);
  EXPECT_EQ(fs::file_size(ts.dir() / "PROVA.dx"), static_cast<uintmax_t>(kDxFileSize));
  EXPECT_FALSE(fs::exists(ts.dir() / "PROVA"));
}

// DEROV's start-up drop of an empty log must not reach outside either.
TEST(StoredLogName, MapProgramDropsNoEmptyLogOutsideTheStation) {
  DeduzStation s;
  const fs::path station = s.dir() / "stazione";
  fs::create_directory(station);
  write_bytes(s.dir() / "VICT.log", "");
  ConfigRecord c;
  fixed::set(c.own_call, "I0ABC");
  fixed::set(c.current_file, "../VICT");
  (void)write_config_file(station, c);
  s.st.dir = station;
  load_deduz_config(s.st);
  EXPECT_EQ(s.st.log_name, "");
  s.device.type("144\r");
  load_worked_tables(s.st);
  EXPECT_TRUE(fs::exists(s.dir() / "VICT.log"));
  EXPECT_EQ(names_in(station), (std::vector<std::string>{"rivanto.ini"}));
}

// A sparse log far beyond any real one counts as many QSOs as an int holds,
// never a wrapped-round small or negative number.
TEST(HugeLog, CountDoesNotWrapRound) {
  TempDir tmp;
  write_bytes(tmp.path() / "PROVA.log", "");
  ASSERT_EQ(::truncate((tmp.path() / "PROVA.log").c_str(), 300ll << 30), 0);
  LogFile log(tmp.path(), "PROVA");
  EXPECT_EQ(log.qso_count(), std::numeric_limits<int>::max());
  EXPECT_EQ(open_log_files(tmp.path(), "PROVA").qso_count, std::numeric_limits<int>::max());
}

// The default data of a new station: where it is found, what a station
// receives at its first start, and that a station's own files are kept.
#include "common/station_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/station.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// An installed defaults folder: the country group (with one more file built
// with the tables), the region tables, the help and its README.
struct Defaults {
  TempDir tmp;
  fs::path dir = tmp.path() / "share" / "rivanto";
  Defaults() {
    for (const char* n : {"prefissi.dat", "paesi.dat", "entita.dat", "province.dat", "contee.dat", "stati.dat",
                          "rivanto.hlp", "README"})
      write(dir / n, std::string("default ") + n);
  }
};

TEST(StationDefaults, FoundBesideTheBuildOrUnderTheInstallPrefix) {
  TempDir t;
  const fs::path build = t.path() / "build", bin = t.path() / "usr" / "bin";
  fs::create_directories(build / "share" / "rivanto");
  fs::create_directories(bin);
  fs::create_directories(t.path() / "usr" / "share" / "rivanto");
  EXPECT_EQ(default_data_dir(build), build / "share" / "rivanto");
  EXPECT_EQ(default_data_dir(bin), bin.parent_path() / "share" / "rivanto");
  EXPECT_EQ(default_data_dir(t.path() / "nowhere"), fs::path());
  EXPECT_EQ(default_data_dir(fs::path()), fs::path());
}

TEST(StationDefaults, EmptyStationReceivesEverythingButTheReadmeOnce) {
  Defaults d;
  TempDir station;
  DefaultsCopy c = copy_station_defaults(d.dir, station.path());
  EXPECT_FALSE(c.error);
  EXPECT_EQ(names(station.path()), (std::vector<std::string>{"contee.dat", "entita.dat", "paesi.dat", "prefissi.dat",
                                                             "province.dat", "rivanto.hlp", "stati.dat"}));
  EXPECT_EQ(read(station.path() / "paesi.dat"), "default paesi.dat");
  EXPECT_EQ(defaults_copy_line(c), "Copiati i files predefiniti: prefissi e paesi, regioni, help.");

  // The second start finds a complete station and says nothing.
  write(station.path() / "paesi.dat", "edited");
  DefaultsCopy again = copy_station_defaults(d.dir, station.path());
  EXPECT_FALSE(again.copied_anything());
  EXPECT_EQ(defaults_copy_line(again), "");
  EXPECT_EQ(read(station.path() / "paesi.dat"), "edited");
}

TEST(StationDefaults, StationFilesInAnyLetterCaseAreKept) {
  struct Case {
    std::vector<std::string> present;
    std::vector<std::string> copied;
    std::string line;
  } cases[] = {
      // A DOS station: its own tables, whose country numbers its logs use,
      // are never mixed with the defaults; it still lacks a help file.
      {{"PREFISSI.DAT", "PAESI.DAT", "PROVINCE.DAT", "CONTEE.DAT", "STATI.DAT"},
       {"rivanto.hlp"},
       "Copiati i files predefiniti: help."},
      // One of the pair alone is the station's (damaged) table, not a new station.
      {{"paesi.dat", "RIVANTO.HLP"}, {"contee.dat", "province.dat", "stati.dat"},
       "Copiati i files predefiniti: regioni."},
      {{"Prefissi.Dat", "rivanto.hlp", "province.dat"}, {"contee.dat", "stati.dat"},
       "Copiati i files predefiniti: regioni."},
      {{"PREFISSI.DAT", "PAESI.DAT", "PROVINCE.DAT", "CONTEE.DAT", "STATI.DAT", "RIVANTO.HLP"}, {}, ""},
  };
  Defaults d;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    TempDir station;
    for (const auto& n : k.present) write(station.path() / n, "own " + n);
    DefaultsCopy c = copy_station_defaults(d.dir, station.path());
    EXPECT_FALSE(c.error);
    EXPECT_EQ(c.files, k.copied);
    EXPECT_EQ(defaults_copy_line(c), k.line);
    for (const auto& n : k.present) EXPECT_EQ(read(station.path() / n), "own " + n);
  }
}

// Fails the rename of the n-th atomic replacement.
class FailRename : public FileSystem {
 public:
  explicit FailRename(int n) : n_(n) {}
  int rename(const char* from, const char* to) override {
    if (++calls_ == n_) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::rename(from, to);
  }

 private:
  int n_, calls_ = 0;
};

TEST(StationDefaults, AFailedCopyLeavesNoHalfCountryGroup) {
  Defaults d;
  TempDir station;
  DefaultsCopy c;
  {
    FailRename fail(2);  // entita.dat is written, paesi.dat fails
    ScopedFileSystem guard(&fail);
    c = copy_station_defaults(d.dir, station.path());
  }
  ASSERT_TRUE(c.error);
  EXPECT_NE(c.error->find("paesi.dat"), std::string::npos) << *c.error;
  EXPECT_EQ(defaults_copy_line(c).rfind("Files predefiniti non copiati: ", 0), 0u);
  EXPECT_EQ(names(station.path()), std::vector<std::string>{});

  // The next start copies them all.
  c = copy_station_defaults(d.dir, station.path());
  EXPECT_FALSE(c.error);
  EXPECT_EQ(c.files.size(), 7u);
}

TEST(StationDefaults, NoDefaultsNoCopy) {
  TempDir station;
  EXPECT_FALSE(copy_station_defaults(fs::path(), station.path()).copied_anything());
  EXPECT_FALSE(copy_station_defaults(station.path() / "missing", station.path()).copied_anything());
  EXPECT_EQ(names(station.path()), std::vector<std::string>{});
}

}  // namespace

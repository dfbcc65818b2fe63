// The default data of a new station directory: the prefix and country
// tables built from cty.dat, the region tables and the help file, installed
// in share/rivanto beside the programs (or in the build folder's
// share/rivanto). A station that lacks them receives a copy at its first
// start, so it stays complete and the table editor always changes the
// station's own copy, never the installed one.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "common/station_files.h"

// The directory of the running program (/proc/self/exe, else argv0's).
std::filesystem::path program_dir(const char* argv0);

// Where the default data of a program in program_dir lives:
// program_dir/share/rivanto in the build tree, program_dir/../share/rivanto
// when installed; empty when there is neither.
std::filesystem::path default_data_dir(const std::filesystem::path& program_dir);

struct DefaultsCopy {
  std::vector<std::string> files;  // names written into the station directory
  std::vector<std::string> kinds;  // what they are, for the message
  IoError error;                   // the first failure; the station keeps what it had
  bool copied_anything() const { return !files.empty(); }
};

// Copies into station_dir each default file it lacks (names compared
// without letter case, so PAESI.DAT counts as paesi.dat):
// - prefissi.dat, paesi.dat and the files built with them (every file of
//   the defaults that is not a region table, the help or a README) go
//   together, and only when the station has neither prefissi.dat nor
//   paesi.dat: a station's own tables are never mixed with the default
//   country numbering;
// - province.dat, contee.dat, stati.dat and rivanto.hlp each on their own.
// Each file is written atomically; when one of the country group fails, the
// ones of that group already written are removed again.
DefaultsCopy copy_station_defaults(const std::filesystem::path& defaults_dir,
                                   const std::filesystem::path& station_dir);

// The one line that says what was copied ("" when nothing was and nothing
// failed). Plain ASCII.
std::string defaults_copy_line(const DefaultsCopy& copy);

// What the subcommands of rivlog share: their messages and the choice of the
// log they work on.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/config_record.h"
#include "common/station_files.h"
#include "tools/rivlog/commands.h"

namespace rivlog {

// The messages of one subcommand, "rivlog NAME: ..." on standard error.
struct Messages {
  const char* command;  // "export"
  // A wrong call: the message and where the usage is; returns 2.
  int usage_error(const std::string& message) const;
  // A failure of the job; returns 1.
  int fail(const std::string& message) const;
  void warn(const std::string& message) const;
};

// The command line of a command that reads one file into a log:
// FILE ("-": standard input) [--log NAME] [--dry-run] [--help].
struct FileCommandLine {
  std::string file, log;
  bool dry_run = false;
};
// Parses args into *out; returns -1 to go on, else the exit status of
// --help (the usage printed) or of a wrong call (after its message). what
// names the file in the messages ("ADIF file").
int parse_file_command(const Messages& m, const Args& args, const char* usage, const std::string& what,
                       FileCommandLine* out);

// Capitals for a-z only, as the logbook's keyboard does.
std::string upper(std::string s);

// The log a subcommand works on: the name given with --log, else the current
// log of rivanto.ini, upper-cased, through the rule of typed log names.
// Returns the exit status of a refusal (after its message), or 0 with *name
// set. A missing log is refused unless allow_missing (an import starts it),
// as are an empty one (unless allow_missing) and one of the old 2.9 format.
int choose_log(const Messages& m, const std::filesystem::path& dir, const ConfigRecord& config,
               const std::string& given, bool allow_missing, std::string* name);

// "-" as a file name: standard input for the files read, standard output
// for the files written.
inline constexpr const char* kStandardStream = "-";
bool is_standard_stream(const std::string& name);
// How messages name a file: "standard input"/"standard output" for "-".
std::string input_label(const std::string& name);
std::string output_label(const std::string& name);

// The whole of a named file, or of standard input for "-".
ReadResult read_input(const std::string& name);
// The bytes written to standard output for "-" (nothing else is printed
// there), else to the file replaced atomically.
IoError write_output(const std::string& name, std::string_view bytes);

// Where the summary line of a command that writes a file goes: standard
// error when the file itself goes to standard output.
std::FILE* summary_stream(const std::string& output_name);

// A station directory without prefix and country tables receives the
// installed defaults (tables, region tables, help) before a command reads
// them, as the other programs do at their start; the line saying so goes to
// standard error.
void copy_missing_defaults(const std::filesystem::path& dir);

}  // namespace rivlog

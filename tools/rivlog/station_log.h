// What the subcommands of rivlog share: their messages and the choice of the
// log they work on.
#pragma once
#include <filesystem>
#include <string>

#include "common/config_record.h"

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

// Capitals for a-z only, as the logbook's keyboard does.
std::string upper(std::string s);

// The log a subcommand works on: the name given with --log, else the current
// log of rivanto.ini, upper-cased, through the rule of typed log names.
// Returns the exit status of a refusal (after its message), or 0 with *name
// set. A missing log is refused unless allow_missing (an import starts it),
// as are an empty one (unless allow_missing) and one of the old 2.9 format.
int choose_log(const Messages& m, const std::filesystem::path& dir, const ConfigRecord& config,
               const std::string& given, bool allow_missing, std::string* name);

}  // namespace rivlog

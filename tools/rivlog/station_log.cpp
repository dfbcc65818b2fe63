/*
 * Gives the subcommands one way to report and one way to settle on a log. Messages puts the
 * subcommand's name before each line, passes the text through terminal_text, and returns the exit
 * status, so a caller can report and return in one statement. choose_log builds on this: it takes
 * the typed or the configured name, puts it in capitals and then judges the file behind it by its
 * format.
 */
#include "tools/rivlog/station_log.h"

#include <cstdio>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"

namespace rivlog {

int Messages::usage_error(const std::string& message) const {
  std::fprintf(stderr, "rivlog %s: %s (rivlog %s --help)\n", command, cp437::terminal_text(message).c_str(), command);
  return 2;
}

int Messages::fail(const std::string& message) const {
  std::fprintf(stderr, "rivlog %s: %s\n", command, cp437::terminal_text(message).c_str());
  return 1;
}

void Messages::warn(const std::string& message) const {
  std::fprintf(stderr, "rivlog %s: warning: %s\n", command, cp437::terminal_text(message).c_str());
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(cp437::upcase(static_cast<unsigned char>(c)));
  return s;
}

int choose_log(const Messages& m, const std::filesystem::path& dir, const ConfigRecord& config,
               const std::string& given, bool allow_missing, std::string* name) {
  if (given.empty()) {
    *name = stored_log_name(fixed::raw(config.current_file));
    if (name->empty()) return m.usage_error("no usable log set in rivanto.ini: name one with --log");
  } else {
    *name = upper(given);
    // Where a caller passes the same string as given and *name, the message shows the name already
    // in capitals.
    if (!valid_log_name(*name)) return m.fail("'" + given + "' is not a valid log name (1 to 8 letters or digits)");
  }
  *name = upper(*name);
  switch (classify_log(log_path(dir, *name))) {
    case LogFormat::Missing:
      if (!allow_missing) return m.fail(*name + ".LOG does not exist");
      break;
    case LogFormat::TooShort:
      // With allow_missing a too short log passes as well, and the caller must deal with it.
      if (!allow_missing) return m.fail(*name + ".LOG holds no QSO");
      break;
    case LogFormat::Old: return m.fail(*name + ".LOG is in the old 2.9 format: convert it with RIVAMIG first");
    case LogFormat::Current: break;
  }
  return 0;
}

}  // namespace rivlog

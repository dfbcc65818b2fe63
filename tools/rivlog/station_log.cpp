/*
 * Carries out the steps the subcommands have in common, from the command line to the last message.
 * A command that reads a file first has its arguments parsed, then settles the log with
 * choose_log, and then takes its input through read_input. Output goes through write_output, with
 * summary_stream keeping the summary apart from data on standard output. Problems are reported
 * through Messages, whose return values, 2 for a wrong call and 1 for a failed job, serve directly
 * as exit statuses. copy_missing_defaults must run before the prefix tables are loaded.
 */
#include "tools/rivlog/station_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "common/station_defaults.h"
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

int parse_file_command(const Messages& m, const Args& args, const char* usage, const std::string& what,
                       FileCommandLine* out) {
  bool have_file = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (a == "--log") {
      if (i + 1 >= args.size()) return m.usage_error("--log needs a name");
      out->log = args[++i];
    } else if (a == "--dry-run") {
      out->dry_run = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short for this branch and goes on to be taken as the file name, meaning
      // standard input.
      return m.usage_error("unknown option '" + a + "'");
    } else if (!have_file && !a.empty()) {
      out->file = a;
      have_file = true;
    } else {
      return m.usage_error(a.empty() ? "an empty file name" : "one " + what + " at a time");
    }
  }
  if (!have_file) return m.usage_error("no " + what + " named");
  return -1;
}

std::string upper(std::string s) {
  // The cast to unsigned char matters where char is signed: a CP437 byte above 127 would otherwise
  // reach upcase as a negative number.
  for (char& c : s) c = static_cast<char>(cp437::upcase(static_cast<unsigned char>(c)));
  return s;
}

int choose_log(const Messages& m, const std::filesystem::path& dir, const ConfigRecord& config,
               const std::string& given, bool allow_missing, std::string* name) {
  // Callers pass the same string as given and as *name, so given must be tested before *name is
  // written. An empty --log value counts as none given and falls back to rivanto.ini.
  if (given.empty()) {
    *name = stored_log_name(fixed::raw(config.current_file));
    if (name->empty()) return m.usage_error("no usable log set in rivanto.ini: name one with --log");
  } else {
    *name = upper(given);
    if (!valid_log_name(*name)) return m.fail("'" + given + "' is not a valid log name (1 to 8 letters or digits)");
  }
  *name = upper(*name);
  // allow_missing covers both a log that does not exist and one too short to hold a QSO. The old
  // format is refused either way.
  switch (classify_log(log_path(dir, *name))) {
    case LogFormat::Missing:
      if (!allow_missing) return m.fail(*name + ".LOG does not exist");
      break;
    case LogFormat::TooShort:
      if (!allow_missing) return m.fail(*name + ".LOG holds no QSO");
      break;
    case LogFormat::Old: return m.fail(*name + ".LOG is in the old 2.9 format: convert it with RIVAMIG first");
    case LogFormat::Current: break;
  }
  return 0;
}

bool is_standard_stream(const std::string& name) { return name == kStandardStream; }

std::string input_label(const std::string& name) { return is_standard_stream(name) ? "standard input" : name; }
std::string output_label(const std::string& name) { return is_standard_stream(name) ? "standard output" : name; }

ReadResult read_input(const std::string& name) {
  if (!is_standard_stream(name)) {
    ReadResult r = read_file(name);
    if (r.missing) r.error = name + ": file not found";
    return r;
  }
  ReadResult r;
  char buffer[65536];
  for (;;) {
    // A read may deliver less than the buffer holds, so the loop goes on until 0 marks the end of
    // input. EINTR means a signal came before any data, and the read is simply tried again.
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      r.bytes.append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      r.error = std::string("cannot read standard input: ") + std::strerror(errno);
      // What was read before the failure is dropped, so a cut-off input cannot be taken for a
      // whole file.
      r.bytes.clear();
      break;
    }
  }
  return r;
}

IoError write_output(const std::string& name, std::string_view bytes) {
  if (!is_standard_stream(name)) return write_file_atomic(name, bytes);
  // fwrite may only fill the buffer, so the flush is needed here for a full disk or a closed pipe
  // to show up as an error and not pass as success.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
    return std::string("cannot write standard output: ") + std::strerror(errno);
  return {};
}

std::FILE* summary_stream(const std::string& output_name) {
  return is_standard_stream(output_name) ? stderr : stdout;
}

void copy_missing_defaults(const std::filesystem::path& dir) {
  // One of the two tables is enough to stop the copy, so the defaults go only to a station that
  // has neither the prefix nor the country file.
  if (file_length(station_file(dir, kPrefixFileName)) || file_length(station_file(dir, kCountryFileName))) return;
  // The running program is found through /proc/self/exe.
  const std::string line = defaults_copy_line(copy_station_defaults(default_data_dir(program_dir(nullptr)), dir));
  if (!line.empty()) std::fprintf(stderr, "rivlog: %s\n", cp437::terminal_text(line).c_str());
}

}  // namespace rivlog

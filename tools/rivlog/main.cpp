// rivlog: exchanges the log of a station directory with the rest of the radio
// world. One program, one subcommand per job.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/cp437.h"
#include "common/guarded_main.h"
#include "common/version.h"
#include "tools/rivlog/commands.h"

namespace {

// run gets the arguments after the subcommand's name, and what it returns becomes the result of
// run_main.
struct Command {
  const char* name;
  int (*run)(const rivlog::Args&);
  const char* summary;
};

// Both the usage text and the dispatch in run_main walk this table, so a new subcommand needs a
// row here and its declaration in commands.h. The rows are listed in this order; names of up to
// ten characters keep the summaries aligned.
constexpr Command kCommands[] = {
    {"export", rivlog::run_export, "write QSOs of a log as an ADIF (.adi) file"},
    {"import", rivlog::run_import, "append the QSOs of an ADIF file to a log"},
    {"cabrillo", rivlog::run_cabrillo, "write a range of QSOs as a Cabrillo 3.0 contest log"},
    {"confirm", rivlog::run_confirm, "mark the QSOs an ADIF report of LoTW, eQSL or Club Log confirms"},
    {"listen", rivlog::run_listen, "write the QSOs that WSJT-X and friends announce over UDP"},
    {"zones", rivlog::run_zones, "show the WAZ, 5BWAZ or ITU zone standing of a log"},
};

void usage(std::FILE* out) {
  std::fprintf(out, "Usage: rivlog COMMAND [OPTIONS]   (in the station directory)\n\nCommands:\n");
  for (const auto& c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'rivlog COMMAND --help' describes each command.\n"
                    "  --help      this text\n  --version   the program's version\n");
}

}  // namespace

static int run_main(int argc, char** argv) {
  // A call without a command is an error, with the usage on standard error and status 2. Asking
  // for the same text with --help is a success and prints it on standard output.
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    usage(stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("rivlog (%s) %s\n", suite::kName, suite::kVersion);
    return 0;
  }
  for (const auto& c : kCommands) {
    // The program name and the subcommand are skipped: "rivlog export --from 5" passes {"--from",
    // "5"}, and "rivlog export" alone passes an empty list. Names must match exactly, capitals
    // included.
    if (first == c.name) return c.run(rivlog::Args(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "rivlog: unknown command '%s' (rivlog --help lists them)\n",
               cp437::terminal_text(first).c_str());
  return 2;
}

int main(int argc, char** argv) { return suite::guarded_main("rivlog", run_main, argc, argv); }

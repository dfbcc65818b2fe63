// rivhelp: builds the logbook's help file rivanto.hlp from its UTF-8 source.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/guarded_main.h"
#include "common/version.h"
#include "tools/lib/help_builder.h"

namespace {

void usage(std::FILE* to) {
  std::fputs(
      "usage: rivhelp SOURCE OUT | --help | --version\n"
      "Builds the help file OUT (rivanto.hlp: 80-byte CP437 lines, each topic at\n"
      "its line number and closed by a line starting with 250) from the UTF-8\n"
      "help source SOURCE (data/help/rivanto_help.txt). Fails, leaving OUT as it\n"
      "was, when a line is too wide for its topic or a topic overruns the next.\n",
      to);
}

}  // namespace

static int run_main(int argc, char** argv) {
  // Help and version count only as the sole argument. With a second word beside them the call is
  // taken as SOURCE and OUT, so "rivhelp --help x" tries to build x from a source named --help.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("rivhelp (%s) %s\n", suite::kName, suite::kVersion);
    return 0;
  }
  // A wrong count of arguments gives the usage on standard error and status 2, which keeps it
  // apart from status 1, a build that failed.
  if (argc != 3) {
    usage(stderr);
    return 2;
  }
  std::string error;
  if (!helpfile::build_help_file(argv[1], argv[2], &error)) {
    std::fprintf(stderr, "rivhelp: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) { return suite::guarded_main("rivhelp", run_main, argc, argv); }

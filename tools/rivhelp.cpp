// rivhelp: builds the logbook's help file rivanto.hlp from its UTF-8 source.
#include <cstdio>
#include <exception>
#include <cstring>
#include <string>

#include "common/cp437.h"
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
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("rivhelp (%s) %s\n", suite::kName, suite::kVersion);
    return 0;
  }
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

// Any exception that escapes is caught here, so that unwinding gives the
// terminal back (the console's destructor) before the message is printed;
// an uncaught one would abort with the terminal left raw.
int main(int argc, char** argv) {
  try {
    return run_main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: errore: %s\n", "rivhelp", cp437::terminal_text(e.what()).c_str());
  } catch (...) {
    std::fprintf(stderr, "%s: errore sconosciuto\n", "rivhelp");
  }
  return 1;
}

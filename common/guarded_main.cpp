/*
 * Gives a program its outer error handling and its replies to simple arguments, with status 1 for
 * an escaped exception and 2 for a refusal.
 */
#include "common/guarded_main.h"

#include <cstdio>
#include <exception>
#include <string_view>

#include "common/cp437.h"
#include "common/version.h"

namespace suite {

int guarded_main(const char* program, int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: errore: %s\n", program, cp437::terminal_text(e.what()).c_str());
  } catch (...) {
    // Reached by thrown values not derived from std::exception, which carry no what() to print.
    std::fprintf(stderr, "%s: errore sconosciuto\n", program);
  }
  return 1;
}

std::optional<int> answer_bare_arguments(const char* program, const char* help, int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  // Only the first word is examined, so anything after --help or --version is ignored.
  const std::string_view word = argv[1];
  if (word == "--help" || word == "-h") {
    std::fputs(help, stdout);
    return 0;
  }
  if (word == "--version") {
    std::printf("%s (%s) %s\n", program, kName, kVersion);
    return 0;
  }
  std::fprintf(stderr, "%s: argomento sconosciuto %s (%s --help)\n", program,
               cp437::terminal_text(word).c_str(), program);
  return 2;
}

int refuse(const char* program, std::string_view why) {
  std::fprintf(stderr, "%s: %s\n", program, cp437::terminal_text(why).c_str());
  return 2;
}

}  // namespace suite

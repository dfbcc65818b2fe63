#include "common/guarded_main.h"

#include <cstdio>
#include <exception>

#include "common/cp437.h"

namespace suite {

int guarded_main(const char* program, int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: errore: %s\n", program, cp437::terminal_text(e.what()).c_str());
  } catch (...) {
    std::fprintf(stderr, "%s: errore sconosciuto\n", program);
  }
  return 1;
}

}  // namespace suite

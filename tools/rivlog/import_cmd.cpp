#include <cstdio>

#include "tools/rivlog/commands.h"

namespace rivlog {

int run_import(const Args&) {
  std::fprintf(stderr, "rivlog import: not available yet\n");
  return 1;
}

}  // namespace rivlog

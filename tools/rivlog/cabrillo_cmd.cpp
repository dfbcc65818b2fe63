#include <cstdio>

#include "tools/rivlog/commands.h"

namespace rivlog {

int run_cabrillo(const Args&) {
  std::fprintf(stderr, "rivlog cabrillo: not available yet\n");
  return 1;
}

}  // namespace rivlog

#include <cstdio>

#include "tools/rivlog/commands.h"

namespace rivlog {

int run_export(const Args&) {
  std::fprintf(stderr, "rivlog export: not available yet\n");
  return 1;
}

}  // namespace rivlog

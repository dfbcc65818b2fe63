// RIVAMIG, the converter of old-format logs.
#include <cstdio>

int main() {
  std::printf("RIVAMIG: not built yet.\n");
  return 0;
}

// DEROV, the map program of worked squares and fields.
#include <cstdio>

int main() {
  std::printf("DEROV: not built yet.\n");
  return 0;
}

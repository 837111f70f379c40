// Prints the numbers of a seed (default 7), for comparing standard libraries and the web build.
#include "RandomSequence.h"

#include <cstdlib>

int main(int argc, char** argv) {
  uint32_t seed = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 7;
  std::fputs(RandomSequence(seed).c_str(), stdout);
  return 0;
}

#pragma once
// The first numbers of one seed, as text: raw bits, int ranges (small and wide spans), floats.
// Native, libc++ and web builds must all print random-seed7.txt for seed 7.

#include <cstdio>
#include <string>

#include "engine/Random.h"

inline std::string RandomSequence(uint32_t seed) {
  using eng::Random;
  std::string out;
  char buf[32];
  auto line = [&](int n, auto draw) {
    for (int i = 0; i < n; ++i) {
      std::snprintf(buf, sizeof buf, i ? " %s" : "%s", draw().c_str());
      out += buf;
    }
    out += '\n';
  };
  auto num = [&](const char* fmt, auto v) {
    char b[24];
    std::snprintf(b, sizeof b, fmt, v);
    return std::string(b);
  };
  Random::Seed(seed);
  line(6, [&] { return num("%u", Random::Raw()); });
  line(12, [&] { return num("%d", Random::Range(0, 10)); });
  line(8, [&] { return num("%d", Random::Range(-3, 1000000)); });
  line(6, [&] { return num("%.9g", double(Random::Value())); });
  line(6, [&] { return num("%.9g", double(Random::Range(-2.5f, 4.0f))); });
  return out;
}

#pragma once
// Random: uniform numbers. Float ranges include both ends; int ranges exclude the upper end
// (Range(0, 3) gives 0, 1 or 2). Seedable so a test or a bot run can be replayed; the seed
// comes from LUNCHBOX_SEED or --seed, else from the clock. One seed gives the same numbers with
// every standard library (libstdc++, libc++, the web build): the draws are our own code over the
// generator's raw 32-bit output.

#include <cstdint>

namespace eng {

class Random {
 public:
  static void Seed(uint32_t seed);
  static uint32_t Raw();                      // the generator's next 32 raw bits
  static float Value();                       // 0..1 inclusive
  static float Range(float lo, float hi);     // lo..hi inclusive
  static int Range(int lo, int hiExclusive);  // lo when hiExclusive <= lo
  static bool Chance(float p) { return Value() < p; }
};

}  // namespace eng

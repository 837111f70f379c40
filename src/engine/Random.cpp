#include "engine/Random.h"

#include <chrono>
#include <random>

namespace eng {

namespace {
std::mt19937& Engine() {
  static std::mt19937 rng(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  return rng;
}
}  // namespace

void Random::Seed(uint32_t seed) { Engine().seed(seed); }

float Random::Value() {
  // 24 random bits over 2^24 - 1 so both 0 and 1 can come out.
  return float(Engine()() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

int Random::Range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  std::uniform_int_distribution<int> d(lo, hiExclusive - 1);
  return d(Engine());
}

}  // namespace eng

#include "engine/Random.h"

#include <chrono>
#include <random>

namespace eng {

namespace {
// mt19937's raw output is fixed by the standard; the library's distributions are not (libstdc++
// and libc++ turn the same bits into different numbers), so every draw below is our own.
std::mt19937& Engine() {
  static std::mt19937 rng(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  return rng;
}
}  // namespace

void Random::Seed(uint32_t seed) { Engine().seed(seed); }

uint32_t Random::Raw() { return uint32_t(Engine()()); }

float Random::Value() {
  // 24 random bits over 2^24 - 1 so both 0 and 1 can come out.
  return float(Raw() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

int Random::Range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  // Multiply-and-shift onto [0, span), redrawing the few values that would make the low end
  // more likely than the high end.
  uint32_t span = uint32_t(int64_t(hiExclusive) - lo);
  uint64_t m = uint64_t(Raw()) * span;
  if (uint32_t(m) < span) {
    uint32_t threshold = uint32_t(-span) % span;
    while (uint32_t(m) < threshold) m = uint64_t(Raw()) * span;
  }
  return int(int64_t(lo) + int64_t(m >> 32));
}

}  // namespace eng

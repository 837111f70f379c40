// Ranges keep their documented ends, and a seed replays the same numbers.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/Random.h"

using namespace eng;

TEST(Random, RangesKeepTheirEnds) {
  Random::Seed(7);
  std::set<int> ints;
  for (int i = 0; i < 2000; ++i) {
    float f = Random::Range(-2.5f, 4.0f);
    EXPECT_GE(f, -2.5f);
    EXPECT_LE(f, 4.0f);
    float v = Random::Value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    ints.insert(Random::Range(0, 3));
  }
  EXPECT_EQ(ints, (std::set<int>{0, 1, 2})) << "the upper end is excluded, every other value comes out";
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(-3, -2), -3);
  EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, SameSeedSameSequence) {
  auto draw = [] {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) out.push_back(i % 2 ? Random::Value() : float(Random::Range(0, 1000)));
    return out;
  };
  Random::Seed(42);
  auto a = draw();
  Random::Seed(42);
  EXPECT_EQ(draw(), a);
  Random::Seed(43);
  EXPECT_NE(draw(), a);
}

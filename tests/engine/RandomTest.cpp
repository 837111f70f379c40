// Ranges keep their documented ends, and a seed replays the same numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "engine/Random.h"
#include "port/RandomSequence.h"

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
    // Integer ranges exclude the upper end, unlike the float range above, whose check accepts both
    // ends.
    ints.insert(Random::Range(0, 3));
  }
  EXPECT_EQ(ints, (std::set<int>{0, 1, 2})) << "the upper end is excluded, every other value comes out";
  // An empty or reversed range gives its first argument, and -3 to -2 holds the single value -3.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(-3, -2), -3);
  EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, SameSeedSameSequence) {
  auto draw = [] {
    std::vector<float> out;
    // Alternates integer and float draws, so the replay covers both kinds mixed in one sequence.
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

// The numbers of seed 7 are fixed for good: the libc++ and web checks print the same file.
TEST(Random, SeedSevenGivesTheRecordedNumbers) {
  // The macro is a string literal joined to the path, so the file is found from whatever folder
  // the test runs in.
  std::ifstream f(LUNCHBOX_SOURCE_DIR "/tests/port/random-seed7.txt");
  ASSERT_TRUE(f) << "tests/port/random-seed7.txt";
  std::stringstream expected;
  expected << f.rdbuf();
  EXPECT_EQ(RandomSequence(7), expected.str());
}

TEST(Random, WideIntRangesReachBothEnds) {
  Random::Seed(3);
  int lo = 0, hi = 0;
  for (int i = 0; i < 4000; ++i) {
    int v = Random::Range(-2, 2);
    EXPECT_TRUE(v >= -2 && v < 2) << v;
    // Each comparison adds 0 or 1. With 4000 draws over -2, -1, 0 and 1, about 1000 land on each
    // end, so 800 leaves room for chance.
    lo += v == -2;
    hi += v == 1;
    // The width of this range, 2^32 - 1, does not fit in a signed 32-bit int.
    int w = Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_TRUE(w >= INT32_MIN && w < INT32_MAX);
  }
  EXPECT_GT(lo, 800) << "four values, each about a quarter of the draws";
  EXPECT_GT(hi, 800);
}

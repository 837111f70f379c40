// Test entry: quiet engine log unless a test asks, a fixed seed, and the baked resources.
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "engine/Resources.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  eng::Random::Seed(12345);
  eng::Resources::SetRoot(LUNCHBOX_TEST_RES);
  return RUN_ALL_TESTS();
}

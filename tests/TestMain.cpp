// Test entry: quiet engine log unless a test asks, a fixed seed, and the baked resources.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Core/Game.h"
#include "engine/Random.h"
#include "engine/Resources.h"

int main(int argc, char** argv) {
  // Nothing a test does may open a browser or another program on a developer's desktop.
  setenv("LUNCHBOX_TEST", "1", 1);
  testing::InitGoogleTest(&argc, argv);
  eng::Random::Seed(12345);
  Game::AdsEnabled = false;
  eng::Resources::SetRoot(LUNCHBOX_TEST_RES);
  return RUN_ALL_TESTS();
}

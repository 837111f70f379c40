// Test entry: no browser or other program started, and every test begins and ends on a fresh
// run of the process (FreshRun), whatever ran before it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "FreshRun.h"

namespace {

struct FreshRuns : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { FreshRun(); }
  void OnTestEnd(const testing::TestInfo&) override { FreshRun(); }
};

}  // namespace

int main(int argc, char** argv) {
  // Nothing a test does may open a browser or another program on a developer's desktop.
  setenv("LUNCHBOX_TEST", "1", 1);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshRuns);
  FreshRun();
  return RUN_ALL_TESTS();
}

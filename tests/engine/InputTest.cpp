// Touch phases over frames, single-touch mode, mouse buttons and the back key.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Input.h"

using namespace eng;

namespace {

struct InputFixture : testing::Test {
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::multiTouch = true; }
  static std::vector<long long> Ids() {
    std::vector<long long> ids;
    for (int i = 0; i < Input::TouchCount(); ++i) ids.push_back(Input::GetTouch(i).id);
    return ids;
  }
};

}  // namespace

TEST_F(InputFixture, TouchPhasesAcrossFrames) {
  // frame 1: down
  Input::BeginFrame();
  Input::TouchDown(7, {10, 20});
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).id, 7);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Input::TouchMove(7, {11, 21});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began) << "moving in the frame it went down";
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(11, 21));

  // frame 2: held still; frame 3: moved
  Input::BeginFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::BeginFrame();
  Input::TouchMove(7, {30, 40});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);

  // frame 4: up, reported once at its last position; frame 5: gone
  Input::BeginFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::TouchUp(7, {31, 41});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(31, 41));
  Input::TouchMove(7, {0, 0});
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(31, 41)) << "an ended touch no longer moves";
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);

  // Cancel works the same; events for unknown ids change nothing.
  Input::TouchDown(8, {1, 1});
  Input::BeginFrame();
  Input::TouchUp(8, {2, 2}, true);
  Input::TouchUp(99, {0, 0});
  Input::TouchMove(98, {0, 0});
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputFixture, SingleTouchModeReportsOnlyTheFirstFinger) {
  Input::multiTouch = false;
  Input::TouchDown(1, {1, 1});
  Input::TouchDown(2, {2, 2});
  EXPECT_EQ(Ids(), std::vector<long long>{1});
  Input::multiTouch = true;
  EXPECT_EQ(Ids(), (std::vector<long long>{1, 2}));
  Input::multiTouch = false;

  // The first finger lifts while the second stays: the second never turns into a press.
  Input::BeginFrame();
  Input::TouchUp(1, {1, 1});
  EXPECT_EQ(Ids(), std::vector<long long>{1});
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);

  // Once the screen is free, the next finger is the first one again.
  Input::TouchUp(2, {2, 2});
  Input::BeginFrame();
  Input::TouchDown(3, {3, 3});
  ASSERT_EQ(Ids(), std::vector<long long>{3});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(InputFixture, MouseAndBackKey) {
  Input::MouseMove({5, 6});
  Input::MouseButtonEvent(1, true);
  Input::MouseButtonEvent(7, true);  // no such button: ignored
  EXPECT_EQ(Input::MousePosition(), Vec2(5, 6));
  EXPECT_FALSE(Input::MouseButton(0));
  EXPECT_TRUE(Input::MouseButton(1));
  EXPECT_FALSE(Input::MouseButton(7));
  Input::BeginFrame();
  EXPECT_TRUE(Input::MouseButton(1)) << "buttons stay held across frames";
  Input::MouseButtonEvent(1, false);
  EXPECT_FALSE(Input::MouseButton(1));

  EXPECT_FALSE(Input::BackDown());
  Input::BackKey();
  EXPECT_TRUE(Input::BackDown());
  EXPECT_TRUE(Input::BackDown()) << "every reader in the frame sees it";
  Input::BeginFrame();
  EXPECT_FALSE(Input::BackDown());
}

TEST_F(InputFixture, AReleaseInThePressFrameWaitsForTheNextFrame) {
  // The first finger taps within one frame and the second taps after it in the same poll:
  // each press is seen for a frame, then its release, in order.
  Input::BeginFrame();
  Input::TouchDown(1, {1, 1});
  Input::TouchUp(1, {2, 2});
  Input::TouchDown(2, {5, 5});
  Input::TouchUp(2, {6, 6});
  ASSERT_EQ(Ids(), std::vector<long long>{1});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(1, 1));

  Input::BeginFrame();
  ASSERT_EQ(Ids(), (std::vector<long long>{1, 2})) << "the second finger went down after the first lifted";
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(2, 2));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  Input::BeginFrame();
  ASSERT_EQ(Ids(), std::vector<long long>{2});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(6, 6));
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);

  // A cancelled touch was never a tap: it may go within its frame.
  Input::TouchDown(3, {0, 0});
  Input::TouchUp(3, {0, 0}, true);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);

  // Mouse: a double click in one poll gives down, up, down, up over four frames, and the moves
  // between them keep their place.
  Input::MouseMove({1, 0});
  Input::MouseButtonEvent(0, true);
  Input::MouseButtonEvent(0, false);
  Input::MouseMove({2, 0});
  Input::MouseButtonEvent(0, true);
  Input::MouseButtonEvent(0, false);
  std::vector<std::pair<bool, float>> seen;
  for (int frame = 0; frame < 5; frame++) {
    seen.emplace_back(Input::MouseButton(0), Input::MousePosition().x);
    Input::BeginFrame();
  }
  const std::vector<std::pair<bool, float>> want = {{true, 1}, {false, 2}, {true, 2}, {false, 2}, {false, 2}};
  EXPECT_EQ(seen, want);

  // A press held over a frame boundary is released at once.
  Input::MouseButtonEvent(0, true);
  Input::BeginFrame();
  Input::MouseButtonEvent(0, false);
  EXPECT_FALSE(Input::MouseButton(0));
}

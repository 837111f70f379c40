// The one world-space pointer: lazy sampling once per frame, touch, mouse and bot input.
#include "PointerFixture.h"

namespace {

using PointerTest = PointerFixture;

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_EQ(a.z, 0);
}

}  // namespace

TEST_F(PointerTest, TouchPressHoldReleaseSeenAlikeByEveryQueryOfAFrame) {
  // A known pixel: three quarters across, a quarter up.
  Frame([] { eng::Input::TouchDown(1, {810, 600}); });
  ExpectNear(Pointer::Pos(), {2.7f, -6, 0});
  EXPECT_TRUE(Pointer::Pressed());
  EXPECT_TRUE(Pointer::Pressed()) << "a second query in the same frame";
  EXPECT_TRUE(Pointer::Down());
  EXPECT_FALSE(Pointer::Released());

  TouchMove({-1, 2, 0});
  EXPECT_FALSE(Pointer::Pressed());
  EXPECT_FALSE(Pointer::Pressed());
  EXPECT_TRUE(Pointer::Down());
  ExpectNear(Pointer::Pos(), {-1, 2, 0});

  TouchUp({-1.5f, 2.5f, 0});
  EXPECT_FALSE(Pointer::Down());
  EXPECT_TRUE(Pointer::Released());
  EXPECT_TRUE(Pointer::Released());
  ExpectNear(Pointer::Pos(), {-1.5f, 2.5f, 0});

  Frame();
  EXPECT_FALSE(Pointer::Released());
  EXPECT_FALSE(Pointer::Down());
}

TEST_F(PointerTest, EndedAndCancelledTouchesReadUpAtTheirLastPosition) {
  for (bool canceled : {false, true}) {
    TouchDown({0, 0, 0});
    EXPECT_TRUE(Pointer::Pressed());
    TouchUp({1, 3, 0}, canceled);
    EXPECT_FALSE(Pointer::Down()) << canceled;
    EXPECT_TRUE(Pointer::Released()) << canceled;
    ExpectNear(Pointer::Pos(), {1, 3, 0});
    Frame();
    EXPECT_FALSE(Pointer::Released());
  }
}

TEST_F(PointerTest, MouseWhenNoTouchAndTouchBeforeMouse) {
  Frame([] { eng::Input::MouseMove(Px({2, -4, 0})); });
  ExpectNear(Pointer::Pos(), {2, -4, 0});
  EXPECT_FALSE(Pointer::Down()) << "the cursor moves without a button";

  Frame([] { eng::Input::MouseButtonEvent(0, true); });
  EXPECT_TRUE(Pointer::Pressed());
  Frame([] { eng::Input::MouseButtonEvent(0, false); });
  EXPECT_TRUE(Pointer::Released());

  // The mouse button held elsewhere does not count while a finger is on the screen.
  Frame([] { eng::Input::MouseButtonEvent(0, true); });
  TouchDown({-3, 5, 0});
  ExpectNear(Pointer::Pos(), {-3, 5, 0});
  TouchUp({-3, 5, 0});
  EXPECT_FALSE(Pointer::Down());
  Frame();
  EXPECT_TRUE(Pointer::Pressed()) << "the finger gone, the held mouse button reads as a new press";
  ExpectNear(Pointer::Pos(), {2, -4, 0});
}

TEST_F(PointerTest, BotControlIgnoresTheDeviceAndTakesEffectAtTheNextSample) {
  Pointer::BotControl = true;
  TouchDown({1, 1, 0});
  Frame([] { eng::Input::MouseButtonEvent(0, true); });
  EXPECT_FALSE(Pointer::Down()) << "touch and mouse are both ignored";
  ExpectNear(Pointer::Pos(), {0, 0, 0});

  // Set after this frame's sample: seen from the next frame on.
  Pointer::BotSet({4, -7, 0}, true);
  EXPECT_FALSE(Pointer::Down());
  Frame();
  EXPECT_TRUE(Pointer::Pressed());
  EXPECT_EQ(Pointer::Pos(), Vec3(4, -7, 0));
  TouchUp({1, 1, 0});
  EXPECT_TRUE(Pointer::Down()) << "a real finger lifting changes nothing";
  Pointer::BotSet({4, -6, 0}, false);
  Frame();
  EXPECT_TRUE(Pointer::Released());
  EXPECT_EQ(Pointer::Pos(), Vec3(4, -6, 0));

  // Back on the device: the mouse button is still held.
  Pointer::BotControl = false;
  Frame();
  EXPECT_TRUE(Pointer::Pressed());
}

TEST_F(PointerTest, PressedComparesWithThePreviousSampleNotThePreviousFrame) {
  // Nobody looks while the finger goes down: the first look still sees the press.
  TouchDown({0, 0, 0});
  Frames(3);
  EXPECT_TRUE(Pointer::Pressed());
  Frame();
  EXPECT_FALSE(Pointer::Pressed());

  // A tap that starts and ends between two looks is not seen at all.
  TouchUp({0, 0, 0});
  EXPECT_TRUE(Pointer::Released());
  TouchDown({0, 0, 0});
  TouchUp({0, 0, 0});
  Frame();
  EXPECT_FALSE(Pointer::Pressed());
  EXPECT_FALSE(Pointer::Released());
  EXPECT_FALSE(Pointer::Down());
}

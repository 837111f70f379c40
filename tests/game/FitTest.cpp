// Fitting the design world to screens of different shapes, densities and insets.
#include <gtest/gtest.h>

#include "Core/Fit.h"
#include "engine/Camera.h"
#include "engine/Screen.h"

namespace {

// Checks how a screen's pixel size, density and safe area become the visible world height and the
// band left for play. Each test sets the static engine screen or Fit's emulated one, calls
// Fit::Setup, and reads the results from Fit's static members or the camera. SetUp makes the
// camera whose orthoSize receives the half height. The screen density is static and outlives a
// test, so TearDown resets it along with the scene.
struct FitTest : testing::Test {
  eng::Camera* cam = nullptr;
  void SetUp() override { cam = Node::Create("cam")->Add<eng::Camera>(); }
  void TearDown() override {
    Scene::Clear();
    eng::Screen::dpi = 0;
  }
  static void Screen(int w, int h, float dpi) {
    eng::Screen::SetSize(w, h);
    eng::Screen::dpi = dpi;
  }
};

}  // namespace

TEST_F(FitTest, TallPhoneNumbers) {
  Screen(1080, 2400, 420);
  Fit::Setup();
  EXPECT_FLOAT_EQ(Fit::HalfH, 12.0f);
  EXPECT_FLOAT_EQ(cam->orthoSize, 12.0f);
  // At 420 dpi a dp is 420 / 160 = 2.625 px, and a pixel is 24 / 2400 = 0.01 units. A dp is then
  // 0.02625 units, and the 56 dp banner 147 px or 1.47 units.
  EXPECT_NEAR(Fit::DpWorld, 0.02625f, 1e-6);
  EXPECT_NEAR(Fit::BannerPx, 147, 1e-3);
  EXPECT_NEAR(Fit::BannerTop, 12.0f, 1e-5);
  EXPECT_NEAR(Fit::Top, 10.53f, 1e-4);
  EXPECT_NEAR(Fit::Bottom, -12.0f, 1e-5);
  EXPECT_NEAR(Fit::BannerH(), 1.47f, 1e-4);
}

TEST_F(FitTest, HalfHeightForScreenShapes) {
  // The expected half height is the larger of 9.6 and 5.4 * h / w: 1080 x 2400 gives 12, while
  // 1536 x 2048 gives 7.2 and stays at 9.6.
  struct Case {
    int w, h;
    float halfH;
  } cases[] = {
      {1536, 2048, 9.6f},  // tablet: wider than the design, full height shown
      {1000, 1000, 9.6f},  // square
      {1920, 1080, 9.6f},  // landscape
      {720, 1280, 9.6f},   // exactly 9:16
      {100, 0, 9.6f},      // a zero height counts as one pixel
      {1, 1, 9.6f},       {1080, 2400, 12.0f},
  };
  for (auto& c : cases) {
    Screen(c.w, c.h, 420);
    Fit::Setup();
    EXPECT_NEAR(Fit::HalfH, c.halfH, 1e-4) << c.w << "x" << c.h;
  }
  // The tablet shows 14.4 units across.
  Screen(1536, 2048, 320);
  Fit::Setup();
  EXPECT_NEAR(Fit::HalfH * 1536 / 2048 * 2, 14.4f, 1e-4);
}

TEST_F(FitTest, NoDensityReportedUsesDefault) {
  Screen(1080, 2400, 0);
  Fit::Setup();
  EXPECT_NEAR(Fit::BannerPx, 2.75f * 56, 1e-3);
}

TEST_F(FitTest, InsetsMoveTheUsableBand) {
  Screen(1080, 2400, 420);
  // The rect's y counts up from the bottom edge, so the safe area spans pixels 100 to 2320. The
  // banner hangs below the notch: Top = 12 - 2.27 = 9.73.
  eng::Screen::safeArea = {0, 100, 1080, 2400 - 100 - 80};  // notch of 80 on top, bar of 100 below
  Fit::Setup();
  EXPECT_NEAR(Fit::BannerTop, 12.0f - 0.8f, 1e-4);
  EXPECT_NEAR(Fit::Top, 12.0f - 0.01f * (80 + 147), 1e-4);
  EXPECT_NEAR(Fit::Bottom, -12.0f + 1.0f, 1e-4);
}

TEST_F(FitTest, ChangedOnlyWhenSizeOrSafeAreaDiffers) {
  Screen(1080, 2400, 420);
  EXPECT_TRUE(Fit::Changed()) << "never fitted yet";
  Fit::Setup();
  EXPECT_FALSE(Fit::Changed());
  eng::Screen::safeArea.h -= 90;  // a notch appears
  EXPECT_TRUE(Fit::Changed());
  Fit::Setup();
  EXPECT_FALSE(Fit::Changed());
  Screen(2400, 1080, 420);
  EXPECT_TRUE(Fit::Changed());
}

TEST_F(FitTest, EmulatedResolutionAndInsets) {
  Screen(540, 960, 96);  // the real window is ignored
  Fit::OverrideRes = {1536, 2048};
  Fit::Setup();
  EXPECT_EQ(Fit::W(), 1536);
  EXPECT_FLOAT_EQ(Fit::BannerDp, 96) << "tablet shape";
  // A dp is 1536 / 768 = 2 px here, so the banner is 192 px.
  EXPECT_NEAR(Fit::BannerPx, 1536 / 768.0f * 96, 1e-3);

  Fit::OverrideRes = {1080, 2400};
  // The first inset comes off the top, the second off the bottom.
  Fit::EmuInsets = {120, 60};
  Fit::Setup();
  EXPECT_FLOAT_EQ(Fit::BannerDp, 56);
  EXPECT_NEAR(Fit::BannerPx, 147, 1e-3);
  Rect safe = Fit::Safe();
  EXPECT_EQ(safe.y, 60);
  EXPECT_EQ(safe.h, 2400 - 180);
  EXPECT_NEAR(Fit::BannerTop, 12.0f - 1.2f, 1e-4);
  EXPECT_NEAR(Fit::Bottom, -12.0f + 0.6f, 1e-4);
}

TEST_F(FitTest, WorldMapsScreenCornersToTheVisibleWorld) {
  Screen(1080, 2400, 420);
  Fit::Setup();
  Vec3 lo = Fit::World({0, 0}), hi = Fit::World({1080, 2400}), mid = Fit::World({540, 1200});
  EXPECT_NEAR(lo.x, -5.4f, 1e-4);
  EXPECT_NEAR(lo.y, -12.0f, 1e-4);
  EXPECT_NEAR(hi.x, 5.4f, 1e-4);
  EXPECT_NEAR(hi.y, 12.0f, 1e-4);
  EXPECT_NEAR(mid.x, 0, 1e-4);
  EXPECT_EQ(mid.z, 0);
}

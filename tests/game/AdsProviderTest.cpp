// The mediation provider's reactions to its SDK (retries, view failures) and, end to end, the
// desktop test SDK under the advertising facade.
#include "AdsFixture.h"

namespace {

struct AdProviderTest : AdsTest {};

}  // namespace

// The mediation provider's retries

TEST_F(AdProviderTest, FailedLoadsRetryWithADoublingBackOff) {
  Start();
  sdk->Initialized();
  const float expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (float d : expected) {
    double failedAt = Time::realtime;
    int n = sdk->Loads(F::Interstitial);
    sdk->LoadFailed(F::Interstitial);
    while (sdk->Loads(F::Interstitial) == n && Time::realtime < failedAt + 100) Frame(0.05f);
    EXPECT_NEAR(sdk->loadTimes[F::Interstitial].back() - failedAt, d, 0.051) << d;
  }
  EXPECT_EQ(Logged("[Ads] load failed kind=0 204 No fill"), 7);

  // A success resets the delay; other kinds keep their own.
  sdk->Loaded(F::Interstitial);
  sdk->ready.erase(F::Interstitial);
  for (F f : {F::Interstitial, F::Rewarded}) {
    double failedAt = Time::realtime;
    int n = sdk->Loads(f);
    sdk->LoadFailed(f, 3, "network");
    while (sdk->Loads(f) == n && Time::realtime < failedAt + 100) Frame(0.05f);
    EXPECT_NEAR(sdk->loadTimes[f].back() - failedAt, 2, 0.051);
  }
  EXPECT_EQ(Logged("[Ads] load failed kind=1 3 network"), 1);

  // The waits run on real time, whatever the game's clock.
  Time::timeScale = 0;
  double failedAt = Time::realtime;
  sdk->LoadFailed(F::Rewarded);
  Run(4.1f, 0.05f);
  EXPECT_NEAR(sdk->loadTimes[F::Rewarded].back() - failedAt, 4, 0.051);
}

TEST_F(AdProviderTest, ViewLoadFailuresAreOnlyLogged) {
  AdIds::MRec = "00112233aabbccdd";
  StartLoaded();
  Ads::ShowMRec();
  int loads = int(sdk->calls.size());
  sdk->LoadFailed(F::Banner, 7, "no banner");
  sdk->LoadFailed(F::MRec, 8, "no mrec");
  Run(70);
  EXPECT_EQ(Logged("[Ads] banner load failed 7 no banner"), 1);
  EXPECT_EQ(Logged("[Ads] mrec load failed 8 no mrec"), 1);
  EXPECT_EQ(int(sdk->calls.size()), loads) << "no further attempt";
}

// End to end with the desktop test SDK

namespace {

struct DesktopAdsTest : AdsTest {
  eng::DesktopAdSdk* desk = nullptr;
  void StartDesktop() {
    auto s = std::make_unique<eng::DesktopAdSdk>();
    s->loadDelayMin = s->loadDelayMax = 0.5f;
    s->initDelay = 0.2f;
    desk = s.get();
    Ads::Init(false, std::move(s));
    Run(1.5f);
  }
  // Screen pixels of a world point through the fitted camera.
  static Vec2 Px(Vec3 w) { return Fit::Cam->WorldToScreen(w); }
  void Tap(Vec3 w) {
    eng::Input::BeginFrame();
    eng::Input::TouchDown(1, Px(w));
    Scene::Step(1.0f / 60);
    eng::Input::BeginFrame();
    eng::Input::TouchUp(1, Px(w));
    Scene::Step(1.0f / 60);
  }
};

}  // namespace

// The strip lies below the top inset: a device's own notch, or the one an emulated screen is
// given (--res with --insets), which the window's safe area knows nothing of.
TEST_F(DesktopAdsTest, BannerSitsInTheReservedStrip) {
  struct Case {
    int w, h;
    float deviceTop;  // the device's top inset, pixels
    bool emulated;
    Vec2 insets;  // emulated top and bottom insets, pixels
  } cases[] = {
      {1080, 2400, 0, false, {}},       {1536, 2048, 0, false, {}},       {1080, 2400, 120, false, {}},
      {1080, 2400, 0, true, {120, 60}}, {1536, 2048, 0, true, {120, 60}}, {720, 1280, 0, true, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " device inset " << c.deviceTop
                                    << (c.emulated ? " emulated" : ""));
    Ads::Reset();
    Scene::Clear();
    Fit::Reset();
    Fit::BannerDp = 56;
    eng::Screen::SetSize(c.w, c.h);
    eng::Screen::safeArea = {0, 0, float(c.w), float(c.h) - c.deviceTop};
    if (c.emulated) Fit::OverrideRes = {c.w, c.h}, Fit::EmuInsets = c.insets;
    Node::Create("cam")->Add<eng::Camera>();
    Fit::Setup();
    StartDesktop();
    Node* banner = desk->ViewNode(F::Banner, AdIds::Banner);
    ASSERT_NE(banner, nullptr);
    auto* creative = banner->Find("border")->Get<eng::SpriteRenderer>();
    Bounds b = creative->WorldBounds();
    float inset = (c.deviceTop + c.insets.x) * 2 * Fit::HalfH / float(c.h);  // world units
    EXPECT_NEAR(Fit::BannerTop, Fit::HalfH - inset, 1e-3) << "the strip starts below the inset";
    EXPECT_LE(b.center.y + b.extents.y, Fit::BannerTop + 1e-3);
    EXPECT_GE(b.center.y - b.extents.y, Fit::Top - 1e-3);
    EXPECT_GT(b.extents.y * 2, 0.8f * Fit::BannerH()) << "fills most of the strip";
    EXPECT_GE(creative->sortingOrder, 5000) << "above the fader";
  }
}

TEST_F(DesktopAdsTest, InterstitialClosedByThePlayerReleasesTheGame) {
  StartDesktop();
  ASSERT_TRUE(Ads::Provider->InterstitialReady());
  int done = 0;
  Ads::Interstitial("level_1", [&] { done++; });
  Run(1);
  EXPECT_TRUE(Ads::displayed) << "reported on screen";
  EXPECT_EQ(Time::timeScale, 0);
  Tap(desk->CloseButtonPos());
  Run(0.1f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_EQ(Time::timeScale, 1);
  Run(1);
  EXPECT_TRUE(Ads::Provider->InterstitialReady()) << "the next one has loaded";
}

// The desktop test-mode ad SDK: delayed loads and failures, events in a later frame, and the
// full-screen overlay with its own close button, driven through real input.
#include "engine/DesktopAdSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"

using namespace eng;

namespace {

// Drives a DesktopAdSdk through hand-stepped frames of 1/60 s and checks the callbacks it raises,
// the overlay and views it draws, and what it logs. The fixture turns each callback into one line
// of text in `events`, so a test can compare order and content together. Tests that need a running
// SDK call Ready first, and those that show a full-screen ad call Load before each showing,
// because a showing uses the loaded ad up. Input goes through the same Input calls for touch,
// mouse and back key, and its effect is read after a further frame.
struct DesktopAdSdkTest : testing::Test {
  std::unique_ptr<DesktopAdSdk> sdk;
  std::vector<std::string> events;
  Camera* cam = nullptr;

  void SetUp() override {
    Screen::SetSize(1080, 2400);
    cam = Node::Create("cam")->Add<Camera>();
    // With the 2400 px screen height this gives 2400 / (2 * 12) = 100 px per world unit.
    cam->orthoSize = 12;
    sdk = std::make_unique<DesktopAdSdk>();
    sdk->initDelay = 0.2f;
    // Equal bounds fix the delay at 0.5 s, so the 0.6 s that Load runs is enough.
    sdk->loadDelayMin = sdk->loadDelayMax = 0.5f;
    sdk->adSeconds = 5;
    auto& ev = sdk->events;
    ev.initialized = [this] { events.push_back("initialized"); };
    ev.loaded = [this](AdFormat f, const std::string& u) { Note("loaded", f, u); };
    ev.loadFailed = [this](AdFormat f, const std::string& u, const AdError& e) {
      Note("loadFailed", f, u);
      // Note has just pushed this event's line, so back() is that line; the result reads like
      // "loadFailed rewarded u2 204".
      events.back() += " " + std::to_string(e.code);
    };
    ev.displayed = [this](AdFormat f, const std::string& u) { Note("displayed", f, u); };
    ev.hidden = [this](AdFormat f, const std::string& u) { Note("hidden", f, u); };
    ev.displayFailed = [this](AdFormat f, const std::string& u, const AdError&) {
      Note("displayFailed", f, u);
    };
    ev.rewardReceived = [this](const std::string& u) { events.push_back("reward " + u); };
  }
  void TearDown() override {
    // The callbacks capture this fixture and write to `events`, which is declared after `sdk` and
    // would be destroyed before it. Resetting here ends the SDK while the list still exists.
    sdk.reset();
    Scene::Clear();
  }
  void Note(const char* what, AdFormat f, const std::string& unit) {
    events.push_back(std::string(what) + " " + AdFormatName(f) + " " + unit);
  }
  static void Frame() {
    Input::BeginFrame();
    Scene::Step(1.0f / 60);
  }
  static void Run(float seconds) {
    // The small margin keeps rounding in the summed steps from adding a frame: a sum that lands a
    // hair under the target still ends the loop.
    for (double end = Time::realtime + seconds - 1e-6; Time::realtime < end;) Frame();
  }
  bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }

  void Ready() {
    // Must come before Initialize, which returns false while no privacy settings are given.
    sdk->SetPrivacy(AdPrivacy::ForChildren());
    sdk->Initialize();
    Run(0.3f);
    // A failed ASSERT returns from this helper only; the calling test carries on after it.
    ASSERT_TRUE(sdk->Initialized());
  }
  // Loads `f` on unit "u1" and waits for it.
  void Load(AdFormat f) {
    sdk->LoadAd(f, "u1");
    Run(0.6f);
    ASSERT_TRUE(sdk->IsAdReady(f, "u1"));
  }
  // The back key going down in a frame of its own.
  static void Back() {
    Input::BeginFrame();
    // Sent between BeginFrame and Step because BeginFrame clears the key: sent ahead of Frame(),
    // it would be gone before the scene stepped.
    Input::BackKey();
    Scene::Step(1.0f / 60);
  }
  // A press and release at world point `w`, through the first touch.
  void Tap(Vec3 w) {
    // Converted at the time of the tap, so it follows the current screen size and camera.
    Vec2 px = cam->WorldToScreen(w);
    Input::BeginFrame();
    Input::TouchDown(1, px);
    Scene::Step(1.0f / 60);
    // The release gets its own frame, since Input holds back a release that arrives in the frame
    // of its press.
    Input::BeginFrame();
    Input::TouchUp(1, px);
    Scene::Step(1.0f / 60);
  }
};

}  // namespace

TEST_F(DesktopAdSdkTest, RewardOnlyWhenWatchedToTheEnd) {
  Ready();
  Load(AdFormat::Rewarded);

  // Closed early: shown and hidden, no reward.
  events.clear();
  sdk->ShowAd(AdFormat::Rewarded, "u1", "skip_level");
  EXPECT_TRUE(events.empty()) << "nothing is reported inside the call";
  ASSERT_NE(sdk->Overlay(), nullptr);
  Run(2);
  EXPECT_EQ(events, std::vector<std::string>{"displayed rewarded u1"});
  // 2 s of the 5 s ad have run, and the tolerance of 0.05 s allows for about three frames.
  EXPECT_NEAR(sdk->Remaining(), 3, 0.05f);
  Tap(sdk->CloseButtonPos());
  // The close is reported in a frame after the one that handled the tap, so one more is stepped
  // before reading `events`.
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"displayed rewarded u1", "hidden rewarded u1"}));
  EXPECT_FALSE(sdk->Showing());
  EXPECT_FALSE(sdk->IsAdReady(AdFormat::Rewarded, "u1")) << "showing used the ad up";

  // Watched to the end, then closed: the reward comes before the close.
  Load(AdFormat::Rewarded);
  events.clear();
  sdk->ShowAd(AdFormat::Rewarded, "u1", "skip_level");
  // Stops 0.1 s short of the 5 s length; the next run reaches 5.2 s and crosses it.
  Run(4.9f);
  EXPECT_FALSE(Has("reward u1"));
  Run(0.3f);
  EXPECT_TRUE(Has("reward u1"));
  Run(3);  // the ad stays until it is closed
  EXPECT_TRUE(sdk->Showing());
  Tap(sdk->CloseButtonPos());
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"displayed rewarded u1", "reward u1", "hidden rewarded u1"}));
  EXPECT_EQ(sdk->Overlay(), nullptr);
  EXPECT_EQ(Scene::FindTop("[AdSdk]")->Find("ad_overlay"), nullptr) << "the overlay is gone";
}

TEST_F(DesktopAdSdkTest, OverlayCoversEverythingAndOnlyItsCloseButtonCloses) {
  Ready();
  Load(AdFormat::Interstitial);
  sdk->ShowAd(AdFormat::Interstitial, "u1", "level_2");
  Frame();
  Node* overlay = sdk->Overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->Parent(), Scene::FindTop("[AdSdk]"));
  std::vector<Renderer*> drawn;
  overlay->GetAllInChildren<Renderer>(drawn);
  // Without this an empty list would pass the loop below without checking anything.
  ASSERT_FALSE(drawn.empty());
  for (Renderer* r : drawn) EXPECT_GE(r->sortingOrder, DesktopAdSdk::OverlayOrder);
  // The placement name given to ShowAd is expected on the overlay as a text of its own, with "@ "
  // in front.
  bool placement = false;
  for (Renderer* r : drawn)
    if (auto* t = dynamic_cast<TextRenderer*>(r); t && t->text == "@ level_2") placement = true;
  EXPECT_TRUE(placement);

  // A tap elsewhere, and a press on the button released off it, close nothing.
  Tap({0, 0, 0});
  Vec2 on = cam->WorldToScreen(sdk->CloseButtonPos()), off = cam->WorldToScreen({0, 0, 0});
  Input::BeginFrame();
  Input::TouchDown(1, on);
  Scene::Step(1.0f / 60);
  Input::BeginFrame();
  Input::TouchUp(1, off);
  Scene::Step(1.0f / 60);
  Run(0.5f);
  EXPECT_TRUE(sdk->Showing());

  // The mouse works as well as a touch.
  Input::MouseMove(on);
  // Unlike the back key, a held button survives BeginFrame, so it can be set ahead of Frame().
  Input::MouseButtonEvent(0, true);
  Frame();
  Input::MouseButtonEvent(0, false);
  Frame();
  Frame();
  EXPECT_FALSE(sdk->Showing());
  EXPECT_TRUE(Has("hidden interstitial u1"));
}

TEST_F(DesktopAdSdkTest, LoadsTakeTimeAndCanBeToldToFail) {
  sdk->LoadAd(AdFormat::Interstitial, "u1");
  Frame();
  EXPECT_EQ(events, std::vector<std::string>{"loadFailed interstitial u1 -1"}) << "before initialising";

  // Widens the fixture's fixed delay to a range, so the load below is timed instead of assumed.
  sdk->loadDelayMin = 0.5f;
  sdk->loadDelayMax = 1.5f;
  Ready();
  events.clear();
  double asked = Time::realtime;
  sdk->LoadAd(AdFormat::Interstitial, "u1");
  while (events.empty() && Time::realtime < asked + 5) Frame();
  ASSERT_EQ(events, std::vector<std::string>{"loaded interstitial u1"});
  EXPECT_GE(Time::realtime - asked, 0.5);
  // The longest delay is 1.5 s; the extra 0.1 s leaves room for the load to be noticed on a frame
  // boundary.
  EXPECT_LE(Time::realtime - asked, 1.6);

  sdk->SetFailLoads(AdFormat::Rewarded, true);
  sdk->LoadAd(AdFormat::Rewarded, "u2");
  // Longer than the 1.5 s maximum delay, so the failure has arrived whatever delay was picked.
  Run(2);
  EXPECT_TRUE(Has("loadFailed rewarded u2 204"));
  EXPECT_FALSE(sdk->IsAdReady(AdFormat::Rewarded, "u2"));

  // Showing what is not loaded fails, reported in a later frame.
  events.clear();
  sdk->ShowAd(AdFormat::Rewarded, "u2", "skip_level");
  EXPECT_TRUE(events.empty());
  Frame();
  EXPECT_EQ(events, std::vector<std::string>{"displayFailed rewarded u2"});
  EXPECT_FALSE(sdk->Showing());
}

TEST_F(DesktopAdSdkTest, ViewsDrawWhileShownAndRefresh) {
  Ready();
  sdk->refreshSeconds = 30;
  sdk->CreateAdView(AdFormat::MRec, "m1", AdViewPosition::BottomCenter, false);
  sdk->ShowAdView(AdFormat::MRec, "m1");
  Run(0.2f);
  EXPECT_EQ(sdk->ViewNode(AdFormat::MRec, "m1"), nullptr) << "still loading";
  // Brings the total to 0.7 s, past the 0.5 s load delay that the first 0.2 s fell short of.
  Run(0.5f);
  Node* n = sdk->ViewNode(AdFormat::MRec, "m1");
  ASSERT_NE(n, nullptr);
  EXPECT_LT(n->Position().y, 0) << "at the bottom";

  // Looks the view up afresh on each call, so no node pointer is kept across a refresh; gives an
  // empty string when there is no view or no text.
  auto caption = [&] {
    std::vector<TextRenderer*> texts;
    if (Node* v = sdk->ViewNode(AdFormat::MRec, "m1")) v->GetAllInChildren<TextRenderer>(texts);
    return texts.empty() ? std::string() : texts.back()->text;
  };
  EXPECT_EQ(caption(), "Test MRec #1");
  sdk->StartAdViewRefresh(AdFormat::MRec, "m1");
  // Just past one 30 s period and far from a second, so the number in the caption rises by exactly
  // one.
  Run(30.1f);
  EXPECT_EQ(caption(), "Test MRec #2");

  sdk->HideAdView(AdFormat::MRec, "m1");
  Frame();
  EXPECT_EQ(sdk->ViewNode(AdFormat::MRec, "m1"), nullptr);
}

TEST_F(DesktopAdSdkTest, TabletByAspect) {
  struct Case {
    // Orientation must not matter: 1536x2048 and 2048x1536 both have a long to short side ratio of
    // 1.33 and count as tablets, while 1080x1920 at 1.78 does not.
    int w, h;
    bool tablet;
  } cases[] = {{1080, 2400, false}, {1080, 1920, false}, {1536, 2048, true}, {2048, 1536, true}};
  for (auto& c : cases) {
    Screen::SetSize(c.w, c.h);
    EXPECT_EQ(sdk->IsTablet(), c.tablet) << c.w << "x" << c.h;
  }
}

TEST_F(DesktopAdSdkTest, StartsOnlyOnceToldTheAudienceAndLogsWhatItWasTold) {
  std::vector<std::string> lines;
  // The sink writes to the local `lines`, so the old one must be back before this test returns.
  // The checks here are all EXPECT, which lets a failing run still reach the restore at the end.
  auto old = Log::SetSink([&](LogLevel, std::string_view s) { lines.emplace_back(s); });
  EXPECT_FALSE(sdk->Initialize());
  Run(1);
  EXPECT_FALSE(sdk->Initialized());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(lines, std::vector<std::string>{"[AdSdk] initialize refused: privacy settings not given"});
  sdk->LoadAd(AdFormat::Interstitial, "u1");
  Run(2);
  EXPECT_FALSE(sdk->IsAdReady(AdFormat::Interstitial, "u1")) << "nothing loads on a refused start";

  lines.clear();
  sdk->SetPrivacy(AdPrivacy::ForChildren());
  EXPECT_TRUE(sdk->Initialize());
  // A repeated call succeeds too and logs nothing more, as the single line expected below shows.
  EXPECT_TRUE(sdk->Initialize());
  Run(0.3f);
  EXPECT_TRUE(sdk->Initialized());
  EXPECT_EQ(lines,
            std::vector<std::string>{"[AdSdk] init test mode child-directed=true under-age-of-consent=true "
                                     "max-content-rating=G non-personalized-only=true"});
  Log::SetSink(old);
}

TEST_F(DesktopAdSdkTest, BackKeyClosesAnAdOnceItMayClose) {
  Ready();
  Load(AdFormat::Interstitial);
  sdk->ShowAd(AdFormat::Interstitial, "u1", "level_2");
  Frame();
  EXPECT_TRUE(sdk->MayClose()) << "an interstitial may close at any time";
  Back();
  Frame();
  EXPECT_FALSE(sdk->Showing());
  EXPECT_TRUE(Has("hidden interstitial u1"));

  // A rewarded video ignores the back key until it has granted its reward.
  Load(AdFormat::Rewarded);
  events.clear();
  sdk->ShowAd(AdFormat::Rewarded, "u1", "skip_level");
  Run(1);
  EXPECT_FALSE(sdk->MayClose());
  Back();
  Frame();
  EXPECT_TRUE(sdk->Showing()) << "an early back key forfeits nothing";
  // With the 1 s run and the two frames after it, this comes to about 5.23 s, past the 5 s at
  // which the reward is granted.
  Run(4.2f);
  EXPECT_TRUE(sdk->MayClose());
  Back();
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"displayed rewarded u1", "reward u1", "hidden rewarded u1"}));
}

TEST_F(DesktopAdSdkTest, CloseButtonFitsAFingerOnEveryScreen) {
  // The game's screens at their densities, and a dense small one.
  struct Case {
    int w, h;
    float pxPerDp;
  } cases[] = {{1080, 2400, 2.625f}, {720, 1280, 1.75f}, {1536, 2048, 2}, {480, 800, 3}};
  Ready();
  for (auto& c : cases) {
    Screen::SetSize(c.w, c.h);
    Screen::emulatedPxPerDp = c.pxPerDp;
    // 5.4 * h / w keeps the view 10.8 units wide, with 9.6 as the least half height: 1080x2400
    // gives 12, while 1536x2048 gives 7.2 and is raised to 9.6.
    cam->orthoSize = std::max(9.6f, 5.4f * float(c.h) / float(c.w));
    Load(AdFormat::Interstitial);
    sdk->ShowAd(AdFormat::Interstitial, "u1", "level_2");
    Frame();
    float pxPerUnit = float(c.h) / (2 * cam->orthoSize);
    // World units to pixels to dp. On 480x800 there are 800 / 19.2 = 41.7 px per unit and 3 px per
    // dp, so 48 dp needs a button about 3.46 units across.
    float dp = sdk->CloseButtonDiameter() * pxPerUnit / c.pxPerDp;
    EXPECT_GE(dp, 48) << c.w << "x" << c.h;
    // Wholly on screen, and a tap just inside its drawn edge closes.
    Vec3 at = sdk->CloseButtonPos();
    Vec2 px = cam->WorldToScreen(at);
    float r = sdk->CloseButtonDiameter() / 2 * pxPerUnit;
    EXPECT_LE(px.x + r, float(c.w)) << c.w << "x" << c.h;
    EXPECT_LE(px.y + r, float(c.h)) << c.w << "x" << c.h;
    // Dividing by the root of 2 makes the diagonal offset 0.95 of the radius long, just within the
    // circle.
    Tap(at + Vec3{-0.95f, -0.95f, 0} * (sdk->CloseButtonDiameter() / 2 / 1.4142f));
    Frame();
    EXPECT_FALSE(sdk->Showing()) << c.w << "x" << c.h;
  }
  // This setting is static and outlives the test, so it is put back to 0 for those that run later.
  Screen::emulatedPxPerDp = 0;
}

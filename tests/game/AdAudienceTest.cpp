// What advertising tells its source before it starts (an audience of young children), what the
// log says about the build's ad-unit ids, and the autoplay stub's ads reported in later frames
// across a screen switch and the app going away.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Ads.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/GameGo.h"
#include "Core/Stickers.h"
#include "SaveFixture.h"
#include "ScriptedAdSdk.h"
#include "UI/AdBtn.h"
#include "UI/Btn.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Screen.h"

namespace {

struct Before : View {};
struct After : View {};

struct AdAudienceTest : SaveFixture {
  void SetUp() override {
    SaveFixture::SetUp();
    Time::Reset();
    Fit::Reset();
    eng::Input::Reset();
    Btn::Reset();
    eng::Screen::SetSize(1080, 2400);
    Ads::Reset();
  }
  void TearDown() override {
    Ads::Reset();
    Scene::Clear();
    Btn::Reset();
    Fit::Reset();
    Time::Reset();
    eng::Audio::SetPaused(false);
    eng::Screen::SetSize(540, 960);
    SaveFixture::TearDown();
  }
  // The game shell with no first screen: the test opens its own.
  void Boot() {
    Game::OpenFirstScreen = [] {};
    Node* boot = Node::Create("Bootstrap");
    boot->Add<eng::Camera>();
    boot->Add<Game>();
  }
  static void Frame() {
    eng::Input::BeginFrame();
    Scene::Step(1.0f / 60);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  int Logged(const std::string& line) const { return int(std::count(logged.begin(), logged.end(), line)); }
  int Index(const std::string& prefix) const {
    for (size_t i = 0; i < logged.size(); i++)
      if (logged[i].rfind(prefix, 0) == 0) return int(i);
    return -1;
  }
};

constexpr const char* Children =
    "child-directed=true under-age-of-consent=true max-content-rating=G non-personalized-only=true";

}  // namespace

TEST_F(AdAudienceTest, AnSdkRefusesToStartUntilToldTheAudience) {
  ScriptedAdSdk sdk;
  EXPECT_FALSE(sdk.Initialize());
  EXPECT_FALSE(sdk.Called("init"));
  EXPECT_EQ(Logged("[AdSdk] initialize refused: privacy settings not given"), 1);

  // Whatever it was told is what it starts with.
  eng::AdPrivacy adult;
  sdk.SetPrivacy(adult);
  EXPECT_TRUE(sdk.Initialize());
  EXPECT_EQ(sdk.privacyAtStart, adult);
  EXPECT_EQ(
      adult.Describe(),
      "child-directed=false under-age-of-consent=false max-content-rating=MA non-personalized-only=false");
}

TEST_F(AdAudienceTest, EveryProviderStartsToldThePlayersAreChildren) {
  // Mediation: the SDK has the settings before it starts.
  auto s = std::make_unique<ScriptedAdSdk>();
  ScriptedAdSdk* sdk = s.get();
  Ads::Init(false, std::move(s));
  EXPECT_EQ(sdk->Count("init"), 1);
  ASSERT_TRUE(sdk->privacyAtStart.has_value());
  EXPECT_EQ(*sdk->privacyAtStart, eng::AdPrivacy::ForChildren());
  EXPECT_EQ(Logged("[AdSdk] initialize refused: privacy settings not given"), 0);

  // The stub says what it was told, before any ad.
  Ads::Reset();
  logged.clear();
  Ads::Init(true, nullptr);
  Ads::Interstitial("level_1", {});
  int init = Index(std::string("[Ads:Stub] init ") + Children),
      ad = Index("[Ads:Stub] interstitial @level_1");
  ASSERT_GE(init, 0);
  EXPECT_LT(init, ad);
}

TEST_F(AdAudienceTest, TestAdUnitIdsAreNamedOnceAtStart) {
  Ads::Init(true, nullptr);
  Ads::Init(true, nullptr);  // already started: nothing again
  const std::string line = "[Ads] built-in test ad-unit ids: this build shows test ads only";
  EXPECT_EQ(Logged(line), AdIds::TestIds ? 1 : 0);
  if (AdIds::TestIds) EXPECT_LT(Index(line), Index("[Ads:Stub] init "));
}

TEST_F(AdAudienceTest, ARewardOutlivesItsScreenAndTheAppGoingAway) {
  Boot();
  Ads::Init(true, nullptr);
  Game::Go<Before>(false);
  Frames(3);
  ASSERT_TRUE(Stickers::AnyLocked());
  size_t owned = Save::D().stickers.size();

  std::vector<std::string> got;
  Btn* bonus = AdBtn::BonusSticker(Game::I()->current->root, {}, 3, 100, "result_bonus", "bonus",
                                   [&](const std::string& key) { got.push_back(key); });
  ASSERT_NE(bonus, nullptr);
  bonus->onClick();
  EXPECT_TRUE(Ads::Showing());
  EXPECT_EQ(Save::D().stickers.size(), owned) << "nothing before the ad ends";

  // The screen goes while the ad shows, and the app goes to the background and back.
  Game::Go<After>(false);
  Scene::NotifyAppPause(true);
  Scene::NotifyAppPause(false);
  Frames(30);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(Save::D().stickers.size(), owned + 1) << "the reward is kept";
  EXPECT_TRUE(got.empty()) << "its button is gone: nothing shown for it";
  EXPECT_EQ(Logged("[Ads:Stub] rewarded @result_bonus"), 1);
  EXPECT_NE(dynamic_cast<After*>(Game::I()->current), nullptr);
}

TEST_F(AdAudienceTest, AnInterstitialAcrossAPauseShowsOnceAndContinuesOnce) {
  Boot();
  Ads::Init(true, nullptr);
  Game::Go<Before>(false);
  Frames(3);

  int done = 0;
  Ads::Interstitial("level_4", [&] {
    done++;
    Game::Go<After>(true);
  });
  Scene::NotifyAppPause(true);
  EXPECT_TRUE(Ads::displayed) << "the ad has the foreground";
  // Asked again while it shows (a second way out of the same screen): no second ad.
  int again = 0;
  Ads::Interstitial("level_4", [&] { again++; });
  EXPECT_EQ(again, 1);
  Scene::NotifyAppPause(false);
  Frames(60);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Logged("[Ads:Stub] interstitial @level_4"), 1);
  EXPECT_NE(dynamic_cast<After*>(Game::I()->current), nullptr);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_FALSE(Ads::owed);
}

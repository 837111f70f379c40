// The loading screen: the warm-up, one sprite per frame in its order; the bar's pace, shape
// and doughnut; the hold for an expected app-open ad and its timeout; the medium rectangle
// and the fast bot; and the way on to the menu.
#include "Screens/LoadingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Core/Fit.h"
#include "GL.h"
#include "Screens/MapScreen.h"
#include "Screens/MenuScreen.h"
#include "game/LaunchFixture.h"
#include "game/ScriptedAdSdk.h"

using F = eng::AdFormat;

namespace {

// The tests below overwrite the static ad ids, so the fixture keeps the values it found and puts
// them back after each test. Otherwise an id set by one test would still be in force in the next
// and change whether ads are expected there.
struct LoadingScreenTest : LaunchFixture {
  std::string appOpen, mrec;
  // Not owned: StartAds passes the object to Ads and keeps only this pointer for scripting events
  // and counting calls. Null until StartAds runs, and replaced on each call.
  ScriptedAdSdk* sdk = nullptr;

  void SetUp() override {
    LaunchFixture::SetUp();
    appOpen = AdIds::AppOpen;
    mrec = AdIds::MRec;
    Link({"bg_loading", "ui_logo", "ui_mascot_wink", "ui_bar_track", "ui_bar_fill", "f_pinkdonut"});
  }
  void TearDown() override {
    LaunchFixture::TearDown();
    AdIds::AppOpen = appOpen;
    AdIds::MRec = mrec;
  }

  // Mediation over a scripted SDK that has finished initialising.
  void StartAds() {
    auto s = std::make_unique<ScriptedAdSdk>();
    // The raw pointer has to be taken before the move, which leaves s empty.
    sdk = s.get();
    Ads::Init(false, std::move(s));
    sdk->Initialized();
  }
  // The frame in which the loading screen was built.
  int BuildFrame() const {
    // Takes the first matching log line, so a test that builds the screen several times must clear
    // the log before each build, or the frames would be counted from an earlier one.
    auto f = FramesOf("[QM] screen LoadingScreen");
    return f.empty() ? -1 : f.front();
  }
  // Steps frames until the bar is full (at most `limit`); frames after the build frame.
  int FillFrames(LoadingScreen* L, int limit = 2000) {
    while (L->p < 1 && Time::frameCount - BuildFrame() < limit) Frame();
    // A bar that never fills ends at the limit instead of looping forever, and the caller's
    // comparison then fails.
    return Time::frameCount - BuildFrame();
  }
  static float Y(LoadingScreen* L, const char* name) { return L->root->Find(name)->LocalPosition().y; }
};

}  // namespace

TEST_F(LoadingScreenTest, WarmsOneSpritePerFrameInOrderAndGoesOnPastMissingOnes) {
  std::vector<std::string> keys = LoadingScreen::WarmList();
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5),
            (std::vector<std::string>{"ui_panel", "ui_ribbon", "b_pill_lime", "b_pill_purple", "bg_menu"}));
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "bg_map"), keys.end()) << "the map loads its own";
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "each once";

  Boot();
  Open<LoadingScreen>();
  for (int i = 0; i < 400 && !Current<MenuScreen>(); i++) Frame();
  ASSERT_NE(Current<MenuScreen>(), nullptr) << "missing sprites do not stop the loading";

  // Sprite i is asked for i frames after the build; a missing one is reported once.
  std::set<std::string> seen{"f_pinkdonut", "ui_logo", "mi_1"};  // asked for by the screen itself too
  for (size_t i = 0; i < keys.size(); i++) {
    if (!seen.insert(keys[i]).second) continue;
    std::vector<int> at = FramesOf("[Art] missing sprite " + keys[i]);
    ASSERT_EQ(at.size(), 1u) << keys[i];
    EXPECT_EQ(at[0], BuildFrame() + int(i)) << keys[i];
  }
}

TEST_F(LoadingScreenTest, ACrossFadeInHoldsTheWarmUpAfterItsFirstSprite) {
  struct Handing : View {
    void Build() override { crossFade = true; }
  };
  std::vector<std::string> keys = LoadingScreen::WarmList();
  Boot();
  Open<Handing>();
  Game::Go<LoadingScreen>(true);
  int lastBusy = -1;  // the last frame of the hand-over to the loading screen
  for (int i = 0; i < 400 && !Current<MenuScreen>(); i++) {
    Frame();
    if (Game::Busy() && lastBusy == Time::frameCount - 1) lastBusy = Time::frameCount;
    if (Game::Busy() && lastBusy < 0) lastBusy = Time::frameCount;
  }
  ASSERT_NE(Current<MenuScreen>(), nullptr);
  ASSERT_GT(lastBusy, BuildFrame() + 5) << "the hand-over takes some frames";
  std::vector<int> first = FramesOf("[Art] missing sprite " + keys[0]);
  std::vector<int> second = FramesOf("[Art] missing sprite " + keys[1]);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first[0], BuildFrame());
  EXPECT_GT(second[0], lastBusy) << "the second sprite waits for the old screen's picture to go";
  EXPECT_LE(second[0], lastBusy + 1);
}

TEST_F(LoadingScreenTest, BarTakesTheMinimumTimeOrOneFramePerSprite) {
  int count = int(LoadingScreen::WarmList().size());
  struct Case {
    const char* name;
    float timeScale;
    bool fastBot;
    int frames;
  } cases[] = {
      {"1.6 s at 60 fps", 1, false, std::max(96, count)},
      {"game time at half speed", 0.5f, false, std::max(192, count)},
      // 0.3 s is short of both: the sprites or the bar's top speed (1.5 a second) set the pace.
      {"fast bot", 1, true, std::max(40, count)},
  };
  ASSERT_LT(count, 96) << "the table assumes fewer sprites than frames in 1.6 s";
  for (const Case& c : cases) {
    Scene::Clear();
    lines.clear();
    Time::timeScale = c.timeScale;
    Bot::Active = Bot::Fast = c.fastBot;
    Boot();
    LoadingScreen* L = Open<LoadingScreen>();
    EXPECT_NEAR(FillFrames(L), c.frames, 2) << c.name;
  }
  Time::timeScale = 1;
}

TEST_F(LoadingScreenTest, FillKeepsItsLeftEndAndTheDoughnutRidesItsRightEnd) {
  Boot();
  LoadingScreen* L = Open<LoadingScreen>();
  SpriteRenderer* fill = L->fill;
  Node* tip = L->tip;
  ASSERT_TRUE(fill && tip);
  EXPECT_FLOAT_EQ(L->p, 0.02f) << "the bar shows a sliver from the start";
  float last = 0;
  for (;;) {
    float w = fill->size.x;
    // The node sits at the middle of the fill, so as the bar widens it must also move right by
    // half the growth. At the smallest width, 0.72, the middle is at -3.22 and the doughnut at
    // -2.86.
    float left = fill->node->LocalPosition().x - w / 2;
    EXPECT_GE(w, 0.72f - 1e-5f) << "p " << L->p;
    EXPECT_NEAR(left, -3.7f + 0.12f, 1e-4) << "p " << L->p;
    EXPECT_NEAR(tip->LocalPosition().x, left + w, 1e-4);
    EXPECT_NEAR(tip->LocalRotation(), -720 * L->p, 1e-3) << "two clockwise turns";
    EXPECT_GE(L->p, last);
    // That is 0.025 a frame, so the climb from 0.02 to 1 takes at least 40 frames.
    EXPECT_LE(L->p - last, 1.5f / 60 + 1e-5f) << "at most 1.5 per second";
    last = L->p;
    // Leaving only after the checks means the full bar is checked too. The frame cap ends the loop
    // if the bar sticks, and the width check below then fails.
    if (L->p >= 1 || Time::frameCount > 400) break;
    Frame();
  }
  // A full fill is 7.15 wide and ends at 3.57, just inside the right end of the 7.4 wide track at
  // 3.7.
  EXPECT_NEAR(fill->size.x, 7.4f - 0.25f, 1e-4);
  EXPECT_EQ(fill->drawMode, eng::DrawMode::Sliced);
  EXPECT_FLOAT_EQ(fill->size.y, 0.72f);
}

TEST_F(LoadingScreenTest, OpensTheMenuWithACrossFade02sAfterTheBarIsFull) {
  ASSERT_TRUE(EnsureGL());  // the cross-fade shows a picture of the screen
  Boot();
  LoadingScreen* L = Open<LoadingScreen>();
  FillFrames(L);
  Frames(11);
  EXPECT_FALSE(Game::Busy()) << "still 0.2 s to go";
  Frame();
  Frame();
  EXPECT_TRUE(Game::Busy());
  // A cross-fade: the loading screen's last picture covers the menu as it builds, then fades
  // out over it; the fader's blank cover never shows.
  auto cover = [] {
    Node* n = Fit::Cam->node->Find("snapshot");
    return n ? n->Get<SpriteRenderer>() : nullptr;
  };
  ASSERT_NE(cover(), nullptr);
  EXPECT_FLOAT_EQ(cover()->color.a, 1);
  float last = 1;
  int fading = 0;
  for (int i = 0; i < 60 && Game::Busy(); i++) {
    Frame();
    EXPECT_FLOAT_EQ(Game::I()->fader->color.a, 0) << "frame " << i;
    if (SpriteRenderer* c = cover()) {
      EXPECT_LE(c->color.a, last);
      fading += c->color.a < last;
      last = c->color.a;
    }
  }
  EXPECT_GE(fading, 15) << "over about 0.35 s";
  EXPECT_NE(Current<MenuScreen>(), nullptr);
  EXPECT_EQ(FramesOf("[QM] screen MenuScreen").size(), 1u);
  Frame();
  EXPECT_EQ(cover(), nullptr) << "the cover goes once the menu shows";
}

TEST_F(LoadingScreenTest, HoldsAt90PercentForAnAppOpenAdThatIsNotLoaded) {
  AdIds::AppOpen = "0123456789abcdef";
  struct Case {
    const char* name;
    int loadAt;  // frame after the build at which the ad loads; -1: never
    // The 4 extra frames are the last tenth of the bar: 0.1 at no more than 0.025 a frame.
    int full;    // frames after the build until the bar is full
  } cases[] = {
      {"never loads: gives up after 7 s", -1, 7 * 60 + 4},
      {"loads at 4 s", 4 * 60, 4 * 60 + 4},
  };
  for (const Case& c : cases) {
    Scene::Clear();
    Ads::Reset();
    lines.clear();
    Boot();
    StartAds();
    // Without an expected ad the bar would have nothing to hold for, and the case would test
    // nothing.
    ASSERT_TRUE(Ads::WaitingForAppOpen());
    LoadingScreen* L = Open<LoadingScreen>();
    float most = 0;  // while the ad is expected, before the 7 s are up
    while (L->p < 1 && Time::frameCount - BuildFrame() < 1000) {
      int n = Time::frameCount - BuildFrame();
      if (n == c.loadAt) sdk->Loaded(F::AppOpen);
      // Sampling stops once the ad is loaded or the time is up, because the final climb from 0.9
      // to 1 would otherwise raise the maximum. The exact match below shows that the bar both
      // reaches 0.9 and stays there.
      if (Ads::WaitingForAppOpen() && n < 7 * 60) most = std::max(most, L->p);
      Frame();
    }
    EXPECT_FLOAT_EQ(most, 0.9f) << c.name;
    EXPECT_NEAR(Time::frameCount - BuildFrame(), c.full, 2) << c.name;

    // Covers the 12 frame pause after a full bar, with two to spare.
    Frames(14);
    if (c.loadAt < 0) {
      EXPECT_FALSE(sdk->Called("show app-open")) << c.name;
    } else {
      // The ad is up: the menu waits for it.
      EXPECT_TRUE(sdk->Called("show app-open")) << c.name;
      EXPECT_TRUE(Ads::Showing());
      Frames(30);
      EXPECT_NE(Current<LoadingScreen>(), nullptr);
      EXPECT_FALSE(Game::Busy());
      // Closing the ad is what lets the loading screen go on to the menu.
      sdk->Hidden(F::AppOpen);
    }
    for (int i = 0; i < 60 && !Current<MenuScreen>(); i++) Frame();
    EXPECT_NE(Current<MenuScreen>(), nullptr) << c.name;
  }
}

TEST_F(LoadingScreenTest, MediumRectangleBelowTheBarExceptForTheFastBot) {
  AdIds::MRec = "00112233aabbccdd";
  for (bool fast : {false, true}) {
    Scene::Clear();
    Ads::Reset();
    Bot::Active = Bot::Fast = fast;
    Boot();
    StartAds();
    LoadingScreen* L = Open<LoadingScreen>();
    EXPECT_EQ(Ads::mrecOn, !fast);
    EXPECT_EQ(sdk->Count("show-view mrec"), fast ? 0 : 1);
    // With the rectangle shown, the bar moves up by the ad's height plus 2; without it, the bar
    // keeps its usual 4.2 above the bottom.
    float y = fast ? Fit::Bottom + 4.2f : Fit::Bottom + Ads::MRecH() + 2;
    EXPECT_NEAR(Y(L, "track"), y, 1e-4) << "fast " << fast;
    EXPECT_NEAR(Y(L, "fill"), y, 1e-4);
    EXPECT_NEAR(Y(L, "tip"), y, 1e-4);

    // Leaving before the bar is full still takes the rectangle away.
    Frames(10);
    // After 10 frames the bar is at most at 0.02 + 10 * 0.025 = 0.27, so it is this call that
    // leaves the screen, not the end of loading.
    Game::Go<MenuScreen>(false);
    Frames(3);
    EXPECT_FALSE(Ads::mrecOn);
    // StartAds makes a new SDK on each pass, so the counts start from zero. The fast bot was shown
    // no rectangle and so has none to hide.
    EXPECT_EQ(sdk->Count("hide-view mrec"), fast ? 0 : 1);
  }
}

TEST_F(LoadingScreenTest, LogoMascotAndBarStackWithoutOverlapOnEveryScreen) {
  struct Screen {
    // Width to height runs from 0.45 through 0.5625 to 0.75, from a tall phone to a tablet.
    int w, h;
  } screens[] = {{1080, 2400}, {720, 1280}, {1536, 2048}};
  for (const Screen& s : screens) {
    Scene::Clear();
    Boot(s.w, s.h);
    LoadingScreen* L = Open<LoadingScreen>();
    auto bounds = [&](const char* name) { return L->root->Find(name)->Get<SpriteRenderer>()->WorldBounds(); };
    std::string where = std::to_string(s.w) + "x" + std::to_string(s.h);
    Bounds logo = bounds("logo"), mascot = bounds("mascot"), track = bounds("track");
    EXPECT_NEAR(track.center.y, Fit::Bottom + 4.2f, 1e-4) << where;
    EXPECT_NEAR(logo.Max().y, Fit::Top - 0.45f, 1e-3) << where;
    EXPECT_GE(logo.Size().x, 5.2f - 1e-4) << where;
    EXPECT_LE(logo.Size().x, 8.6f + 1e-4) << where;
    // The mascot bobs 0.15 either way between the logo and the bar area's top.
    EXPECT_LE(mascot.Max().y + 0.15f, logo.Min().y) << where;
    // 0.8 above the middle of the track is the top of the bar area.
    EXPECT_GE(mascot.Min().y - 0.15f, track.center.y + 0.8f) << where;
    EXPECT_NEAR(track.Size().x, 7.4f, 1e-4) << where;
  }
}

TEST_F(LoadingScreenTest, ATurnedScreenIsLaidOutAsAFreshStartAtThatSizeWithItsBarWhereItWas) {
  // Heights of the parts that stand still (the mascot bobs), and how many parts there are.
  auto layout = [](LoadingScreen* L) {
    std::vector<float> at;
    for (const char* name : {"bg", "logo", "track", "fill", "tip"}) at.push_back(Y(L, name));
    at.push_back(float(L->root->Children().size()));
    return at;
  };
  Boot(1536, 2048);
  auto fresh = layout(Open<LoadingScreen>());
  Scene::Clear();

  Boot(1080, 2400);
  LoadingScreen* L = Open<LoadingScreen>();
  for (int i = 0; i < 30; i++) Frame();
  eng::Screen::SetSize(1536, 2048);
  Frame();
  float p = L->p;
  Frame();  // the old parts are gone at the end of the turn's frame
  auto turned = layout(L);
  ASSERT_EQ(turned.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); i++) EXPECT_NEAR(turned[i], fresh[i], 1e-3f) << "part " << i;
  EXPECT_GT(p, 0.1f);
  EXPECT_GE(L->p, p) << "the bar goes on from where it was";
  EXPECT_NEAR(L->fill->size.x, std::max((7.4f - 0.25f) * L->p, 0.72f), 1e-4);
}

TEST_F(LoadingScreenTest, WarmsWhatTheMenuShowsAndLeavesTheMapsOwnPagesToTheMap) {
  UseRoot(LUNCHBOX_TEST_RES);
  std::ifstream in(std::filesystem::path(LUNCHBOX_TEST_RES) / "QM/Art/atlas.json");
  nlohmann::json manifest = nlohmann::json::parse(in);
  auto pageOf = [&](const std::string& key) {
    return manifest["pages"][manifest["sprites"][key]["page"].get<int>()].get<std::string>();
  };
  auto resident = [](const std::string& page) {
    return std::ranges::any_of(eng::Resources::PageNamesResident(), [&](const std::string& p) {
      return p.size() >= page.size() && p.compare(p.size() - page.size(), page.size(), page) == 0;
    });
  };
  std::vector<std::string> keys = LoadingScreen::WarmList();
  std::set<std::string> warm(keys.begin(), keys.end()), warmPages;
  for (const std::string& k : keys)
    if (manifest["sprites"].contains(k)) warmPages.insert(pageOf(k));
  std::vector<std::string> mapOnly;
  for (const std::string& k : MapScreen::Sprites())
    if (!warmPages.count(pageOf(k))) mapOnly.push_back(k);
  ASSERT_NE(std::ranges::find(mapOnly, "bg_map"), mapOnly.end()) << "the map's picture has a page of its own";

  auto shown = [](View* v) {
    std::vector<SpriteRenderer*> rs;
    v->root->GetAllInChildren(rs);
    std::set<std::string> names;
    for (SpriteRenderer* r : rs)
      if (r->sprite && r->sprite != Art::White() && r->sprite != Art::Dot() &&
          r->sprite != Art::RoundSprite())
        names.insert(r->sprite->name);
    return names;
  };
  Boot();
  Open<LoadingScreen>();
  for (int i = 0; i < 400 && !(Current<MenuScreen>() && !Game::Busy()); i++) Frame();
  MenuScreen* menu = Current<MenuScreen>();
  ASSERT_NE(menu, nullptr);
  std::set<std::string> names = shown(menu);
  EXPECT_GT(names.size(), 5u);
  for (const std::string& n : names) EXPECT_TRUE(warm.count(n)) << n << " is shown but not warmed";
  for (const std::string& k : mapOnly)
    EXPECT_FALSE(resident(pageOf(k))) << k << "'s page is held on the menu";

  // The map loads all it may show as it opens, and the menu's own pages go.
  Game::Go<MapScreen>(true);
  for (int i = 0; i < 200 && !(Current<MapScreen>() && !Game::Busy()); i++) Frame();
  MapScreen* map = Current<MapScreen>();
  ASSERT_NE(map, nullptr);
  std::vector<std::string> all = MapScreen::Sprites();
  for (const std::string& n : shown(map))
    EXPECT_NE(std::ranges::find(all, n), all.end()) << n << " is shown but not in the map's list";
  for (const std::string& k : all) EXPECT_TRUE(resident(pageOf(k))) << k << " is not loaded with the map";
  EXPECT_FALSE(resident(pageOf("bg_menu"))) << "the menu's picture stays after the menu";
}

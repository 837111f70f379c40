// The intro: the walk with its frames, footsteps and panning background, the jump, the
// landing with or without the idle frames, the logo, the way on to the loading screen at the
// end or on a tap (never in the first 0.6 s), and the background on wide screens.
#include "Screens/Intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/FrameAnim.h"
#include "Screens/LoadingScreen.h"
#include "game/LaunchFixture.h"

namespace {

struct IntroTest : LaunchFixture {
  // On a 1080 x 2400 phone: half height 12, the background 14 x 24 units, the ground line at
  // -12 + 0.19 x 24 and the mascot's centre 2.35 above it.
  static constexpr float Feet = -12 + 0.19f * 24;
  static constexpr float StandY = Feet + 2.35f;

  void SetUp() override {
    LaunchFixture::SetUp();
    Link({"bg_intro", "mw_1", "mw_2", "mw_3", "mw_4", "mw_5", "mw_6", "mw_7", "mw_8", "ui_mascot_jump",
          "ui_mascot_wave", "fx_glow", "ui_logo"});
    for (const char* id : {"pop", "whoosh", "vo_yay", "giggle", "tada"}) Sound(id);
  }
  static constexpr const char* Idle[] = {"mi_1", "mi_2", "mi_3", "mi_4", "mi_5", "mi_6", "mi_7", "mi_8"};

  IntroScreen* OpenIntro(int w = 1080, int h = 2400) {
    Boot(w, h);
    return Open<IntroScreen>();
  }
  // Frames since the intro was built (its sequence starts in that frame).
  int Age() const { return Time::frameCount - FramesOf("[QM] screen IntroScreen").front(); }
  static Node* Part(IntroScreen* v, const char* name) { return v->root->Find(name); }
  static std::string Shown(IntroScreen* v) {
    auto* r = Part(v, "mascot")->Get<SpriteRenderer>();
    return r->sprite ? r->sprite->name : "";
  }
  static double LastPlay(const std::string& id) {
    auto it = Sfx::I()->lastPlay.find(id);
    return it == Sfx::I()->lastPlay.end() ? -1 : it->second;
  }
};

}  // namespace

TEST_F(IntroTest, WalksInOnItsFramesWithThreeStepsASecondWhileTheBackgroundPans) {
  IntroScreen* v = OpenIntro();
  Node* mascot = Part(v, "mascot");
  Node* shadow = Part(v, "shadow");
  Node* bg = Part(v, "bg");
  EXPECT_NEAR(mascot->LocalPosition().x, -2.6f - 5.4f, 1e-4) << "starts off the left edge";
  EXPECT_NEAR(mascot->LocalPosition().y, StandY, 1e-4);
  EXPECT_NEAR(bg->LocalPosition().x, 0.9f, 1e-4);
  EXPECT_NEAR(bg->LocalPosition().y, 0, 1e-4) << "top edge at the top of the screen";

  std::vector<int> steps;
  double heard = LastPlay("pop");
  if (heard >= 0) steps.push_back(0);
  while (Age() < 162) {
    int n = Age();
    float e = n / 162.0f;
    if (n % 5 == 2) {  // clear of the frame changes
      EXPECT_EQ(Shown(v), "mw_" + std::to_string(n / 5 % 8 + 1)) << "frame " << n;
    }
    EXPECT_NEAR(mascot->LocalPosition().x, -8 * (1 - e), 1e-3) << "frame " << n;
    EXPECT_NEAR(shadow->LocalPosition().x, mascot->LocalPosition().x, 1e-5);
    EXPECT_NEAR(bg->LocalPosition().x, 0.9f * (1 - 2 * e), 1e-3) << "frame " << n;
    EXPECT_NEAR(Part(v, "mascot")->Get<SpriteRenderer>()->WorldBounds().Size().y, 4.7f, 1e-3);
    Frame();
    if (LastPlay("pop") != heard) steps.push_back(Age()), heard = LastPlay("pop");
  }
  ASSERT_EQ(steps.size(), 9u) << "on frames 1 and 5 of every cycle of 8 at 12 per second";
  for (size_t i = 0; i < steps.size(); i++) EXPECT_NEAR(steps[i], 20 * int(i), 1) << "step " << i;
}

TEST_F(IntroTest, JumpsLandsShowsTheLogoAndLeavesForTheLoadingScreen) {
  IntroScreen* v = OpenIntro();
  // The switch may have taken the intro away by the time it is asked whether it left.
  Ref<IntroScreen> alive = v;
  Node* mascot = Part(v, "mascot");
  Node* shadow = Part(v, "shadow");
  float shadowRest = shadow->LocalScale().y;
  while (Age() < 164) Frame();
  EXPECT_EQ(Shown(v), "ui_mascot_jump");

  float top = -100, smallest = 100;
  while (Age() < 164 + 31) {
    top = std::max(top, mascot->LocalPosition().y);
    smallest = std::min(smallest, shadow->LocalScale().y / shadowRest);
    Frame();
  }
  EXPECT_NEAR(top - StandY, 1.7f, 0.01f);
  EXPECT_NEAR(smallest, 0.65f, 0.01f);

  // Landed: the logo grows in 0.5 s to 8.4 units wide, its top 0.5 below the band's top.
  while (Age() < 164 + 33 + 40) Frame();
  EXPECT_NEAR(shadow->LocalScale().y, shadowRest, 1e-5);
  Node* logo = Part(v, "logo");
  ASSERT_NE(logo, nullptr);
  Bounds b = logo->Get<SpriteRenderer>()->WorldBounds();
  EXPECT_NEAR(b.Size().x, 8.4f, 1e-3);
  EXPECT_NEAR(b.Max().y, Fit::Top - 0.5f, 1e-3);
  EXPECT_GT(LastPlay("tada"), 0);
  EXPECT_GT(LastPlay("giggle"), 0);

  // The hops end 5.05 s in, and the loading screen follows.
  while (Age() < 297) Frame();
  EXPECT_FALSE(v->leaving);
  EXPECT_GE(mascot->LocalPosition().y, StandY - 1e-4);
  EXPECT_LE(mascot->LocalPosition().y, StandY + 0.22f + 1e-4);
  while (Age() < 309) Frame();
  EXPECT_TRUE(!alive || alive->leaving);
  for (int i = 0; i < 60 && Game::Busy(); i++) Frame();
  EXPECT_NE(Current<LoadingScreen>(), nullptr);
}

TEST_F(IntroTest, LandedMascotPlaysTheIdleFramesOnlyWhenTheyExist) {
  for (bool idle : {true, false}) {
    Scene::Clear();
    lines.clear();
    for (const char* key : Idle) idle ? Link({key}) : Unlink(key);
    UseRoot(dir.string());
    IntroScreen* v = OpenIntro();
    while (Age() < 164 + 33 + 30) Frame();  // landed, the squash over
    Node* mascot = Part(v, "mascot");
    EXPECT_EQ(mascot->Get<FrameAnim>() != nullptr, idle);
    if (idle) {
      EXPECT_EQ(Shown(v).rfind("mi_", 0), 0u) << Shown(v);
    } else {
      EXPECT_EQ(Shown(v), "ui_mascot_wave");
    }
    EXPECT_NEAR(mascot->Get<SpriteRenderer>()->WorldBounds().Size().y, 4.7f, 1e-3) << "idle " << idle;
  }
}

TEST_F(IntroTest, TheWalkFramesGoAtTheJumpAndTheIdleFramesComeOnlyThen) {
  Link({Idle[0], Idle[1], Idle[2], Idle[3], Idle[4], Idle[5], Idle[6], Idle[7]});
  IntroScreen* v = OpenIntro();
  auto* r = Part(v, "mascot")->Get<SpriteRenderer>();
  std::vector<std::weak_ptr<eng::Texture>> walk;
  int walkMost = 0;
  while (Shown(v).rfind("mw_", 0) == 0) {
    walk.push_back(r->sprite->texture);
    walkMost = std::max(walkMost, eng::Texture::Totals().count);
    Frame();
  }
  EXPECT_EQ(Shown(v), "ui_mascot_jump");
  ASSERT_GT(walk.size(), 100u);
  EXPECT_TRUE(std::ranges::all_of(walk, [](const auto& t) { return t.expired(); }))
      << "a walk frame's texture outlived the walk";

  while (Age() < 164 + 33 + 30) Frame();  // landed
  EXPECT_EQ(Shown(v).rfind("mi_", 0), 0u) << Shown(v);
  EXPECT_LE(walkMost, eng::Texture::Totals().count) << "the idle frames were in during the walk";
}

TEST_F(IntroTest, TapSkipsOnlyAfterTheFirst06Seconds) {
  Ref<IntroScreen> v = OpenIntro();
  while (v && v->age < 0.5f) Frame();
  Tap();
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->leaving) << "too early";
  EXPECT_FALSE(Game::Busy());

  while (v && v->age <= 0.6f) Frame();
  ASSERT_TRUE(v);
  Frame([] { eng::Input::TouchDown(1, {540, 1200}); });
  EXPECT_TRUE(v->leaving);
  EXPECT_TRUE(Game::Busy()) << "leaves at once";
  Frame([] { eng::Input::TouchUp(1, {540, 1200}); });
  for (int i = 0; i < 60 && Game::Busy(); i++) i % 2 ? Tap() : Frame();
  ASSERT_NE(Current<LoadingScreen>(), nullptr);
  Tap();
  Frames(5);
  EXPECT_EQ(FramesOf("[QM] screen LoadingScreen").size(), 1u) << "one switch, whatever the taps";
}

TEST_F(IntroTest, BackgroundCoversTheScreenWhilePanningAndKeepsTheGroundInSight) {
  struct Case {
    int w, h;
    float visible;  // world units across the screen
    float bgW;      // the background's drawn width
    float pan;
    bool topAligned;  // false: lifted to keep the ground line 2 above the bottom edge
  } cases[] = {
      {1080, 2400, 10.8f, 14, 0.9f, true},      // natural size pans the full 0.9
      {720, 1280, 10.8f, 12, 0.6f, true},       // fitted down to 11.2, enlarged to V + 1.2
      {1536, 2048, 14.4f, 15.6f, 0.6f, false},  // wider than the picture, which grows 26.7 tall
  };
  for (const Case& c : cases) {
    Scene::Clear();
    lines.clear();
    IntroScreen* v = OpenIntro(c.w, c.h);
    std::string where = std::to_string(c.w) + "x" + std::to_string(c.h);
    Node* bg = Part(v, "bg");
    Bounds b = bg->Get<SpriteRenderer>()->WorldBounds();
    EXPECT_NEAR(b.Size().x, c.bgW, 1e-3) << where;
    EXPECT_EQ(std::abs(b.Max().y - Fit::HalfH) < 1e-3f, c.topAligned) << where;
    EXPECT_GE(b.Max().y, Fit::HalfH - 1e-3f) << where;
    EXPECT_LE(b.Min().y, -Fit::HalfH + 1e-3f) << where;
    EXPECT_NEAR(bg->LocalPosition().x, c.pan, 1e-4) << where;
    EXPECT_LT(Part(v, "mascot")->Get<SpriteRenderer>()->WorldBounds().Max().x, -c.visible / 2)
        << "off screen";
    float lo = 100, hi = -100;
    while (Age() < 170) {
      b = bg->Get<SpriteRenderer>()->WorldBounds();
      EXPECT_LE(b.Min().x, -c.visible / 2 + 1e-4) << where << " frame " << Age();
      EXPECT_GE(b.Max().x, c.visible / 2 - 1e-4) << where << " frame " << Age();
      lo = std::min(lo, bg->LocalPosition().x);
      hi = std::max(hi, bg->LocalPosition().x);
      Frame();
    }
    EXPECT_NEAR(lo, -c.pan, 1e-4) << where;
    EXPECT_NEAR(hi, c.pan, 1e-4) << where;
    // Arrived in the middle: the whole mascot and its shadow are on screen.
    Bounds m = Part(v, "mascot")->Get<SpriteRenderer>()->WorldBounds();
    EXPECT_GE(m.Min().y, -Fit::HalfH + 1.9f) << where;
    EXPECT_LE(m.Max().y + 1.7f, Fit::HalfH) << where << ": the jump stays on screen too";
    EXPECT_GE(Part(v, "shadow")->Position().y, -Fit::HalfH + 2) << where;
  }
}

// Rewarded-ad buttons: badge and caption placed in world units whatever the pill, the reward
// only for a video watched to the end, and the bonus sticker that replaces its button.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Ads.h"
#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Toast.h"
#include "HeldAds.h"
#include "PngFiles.h"
#include "SaveFixture.h"
#include "UI/AdBtn.h"
#include "UI/Btn.h"
#include "engine/Camera.h"
#include "engine/Resources.h"
#include "engine/Screen.h"

namespace fs = std::filesystem;

namespace {

// Runs the rewarded-ad buttons against a held ad provider, so each test decides when a video ends
// and whether it was watched through. A click reaches the provider through the button, Ads::End
// then reports the outcome, and the test looks at the reward, the save and the nodes left under
// the shared root. SetUp builds a scene of plain white sprites in a temporary folder, and scene
// frames are stepped by hand.
struct AdBtnTest : SaveFixture {
  fs::path dir;
  Node* root = nullptr;
  HeldAds* ads = nullptr;

  void SetUp() override {
    SaveFixture::SetUp();
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("adbtn_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    Png("b_pill_purple", 300, 100);
    Png("pill_big", 900, 240);
    Png("pill_small", 120, 40);
    Png("ui_ad", 64, 64);
    Png("st_11", 200, 200);
    eng::Resources::SetRoot(dir.string());

    eng::Screen::SetSize(1080, 2400);
    Node::Create("cam")->Add<eng::Camera>();
    Fit::Setup();
    Btn::Reset();
    Ads::Reset();
    auto p = std::make_unique<HeldAds>();
    // Ads::Provider owns the object from the next line on; this raw pointer only lets tests read
    // what was shown and set readiness.
    ads = p.get();
    Ads::Provider = std::move(p);
    root = Node::Create("screen");
    // Off the origin, so a world position mistaken for a local one fails the checks.
    root->SetLocalPosition({0.4f, -1, 0});
  }
  void TearDown() override {
    Scene::Clear();
    fs::remove_all(dir);
    SaveFixture::TearDown();
  }
  void Png(const std::string& name, int w, int h) { png::WriteWhite(dir / "QM/Art", name, w, h); }
  static void Run(float seconds) {
    // The small slack stops rounding from adding a frame: 0.1 s is meant to be 6 steps of 1/60,
    // not 7.
    for (double end = Time::realtime + seconds - 1e-6; Time::realtime < end;) Scene::Step(1.0f / 60);
  }
  static bool Owns(const std::string& id) {
    auto& s = Save::D().stickers;
    return std::find(s.begin(), s.end(), id) != s.end();
  }
};

}  // namespace

TEST_F(AdBtnTest, BadgeAndCaptionHoldInWorldUnitsWhateverThePill) {
  struct Case {
    const char* pill;
    float width;
  } cases[] = {{"b_pill_purple", 3}, {"pill_big", 4.4f}, {"pill_small", 2}};
  for (auto& c : cases) {
    Btn* b = AdBtn::Make(root, {1, 2, 0}, c.width, "SKIP LEVEL", "skip_level", {}, 150, "skip", c.pill);
    Vec3 at = b->node->Position();
    EXPECT_EQ(b->id, "skip");
    EXPECT_NEAR(b->sr->WorldBounds().extents.x * 2, c.width, 1e-4) << c.pill;
    EXPECT_EQ(b->sr->sortingOrder, 150);

    ASSERT_NE(b->label, nullptr);
    EXPECT_EQ(b->label->text, "SKIP LEVEL");
    EXPECT_EQ(b->label->fontSize, 5.6f);
    EXPECT_EQ(b->label->sortingOrder, 151);
    EXPECT_NEAR(b->label->node->Position().x - at.x, 0.11f * c.width, 1e-4) << c.pill;
    // The pill's own scaling must not reach the caption, or one font size would look different on
    // each pill.
    EXPECT_NEAR(b->label->node->LossyScale().x, 1, 1e-4);

    Node* badge = b->node->Find("adIcon");
    ASSERT_NE(badge, nullptr) << c.pill;
    auto* sr = badge->Get<SpriteRenderer>();
    EXPECT_EQ(sr->sortingOrder, 152);
    EXPECT_NEAR(badge->Position().x - at.x, -0.31f * c.width, 1e-4) << c.pill;
    EXPECT_NEAR(badge->Position().y - at.y, 0.03f, 1e-4) << c.pill;
    EXPECT_NEAR(sr->WorldBounds().extents.x * 2, 0.2f * c.width, 1e-4) << c.pill;
    // The next pass reuses the id "skip" under the same root, so this button goes and a frame runs
    // first.
    b->node->Destroy();
    Scene::Step(1.0f / 60);
  }
}

TEST_F(AdBtnTest, RewardRunsOnlyForAVideoWatchedToTheEnd) {
  int rewards = 0;
  Btn* b = AdBtn::Make(
      root, {}, 3.6f, "UNLOCK", "unlock_level", [&] { rewards++; }, 2100, "unlock");

  b->onClick();
  EXPECT_EQ(ads->shown, std::vector<std::string>{"unlock_level"});
  Ads::End(false);  // closed early
  EXPECT_EQ(rewards, 0);
  // A few frames let a removal put off to a later frame show up before the button is looked for.
  Run(0.1f);
  EXPECT_EQ(Btn::Find("unlock"), b) << "the button stays";

  b->onClick();
  Ads::End(true);
  EXPECT_EQ(rewards, 1);

  ads->rewardedReady = false;
  b->onClick();
  // Still 1 from the watched video: a click with no ad ready grants nothing.
  EXPECT_EQ(rewards, 1);
  EXPECT_NE(Toast::cur.Get(), nullptr) << "the not-ready toast is advertising's own";
}

TEST_F(AdBtnTest, NoBonusStickerOnceEveryStickerIsOwned) {
  // The edge lies between 38 and 39 owned; 40 checks that a larger count is refused too, with no
  // node left under the root.
  for (int owned : {39, 40}) {
    Own(owned);
    EXPECT_EQ(AdBtn::BonusSticker(root, {}, 3.6f, 300, "album_bonus", "bonus"), nullptr) << owned;
    EXPECT_EQ(root->ChildCount(), 0u);
  }
  Own(38);
  EXPECT_NE(AdBtn::BonusSticker(root, {}, 3.6f, 300, "album_bonus", "bonus"), nullptr);
}

TEST_F(AdBtnTest, BonusStickerGrantsSavesAndReplacesItselfWithTheSticker) {
  Own(10);
  std::vector<std::string> got;
  Vec3 p{0.5f, -3, 0};
  Btn* b = AdBtn::BonusSticker(root, p, 3.6f, 300, "result_bonus", "bonus",
                               [&](const std::string& key) { got.push_back(key); });
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->label->text, "FREE +1");
  EXPECT_EQ(b->sr->sprite, Art::S("b_pill_purple"));
  EXPECT_NE(b->node->Find("adIcon"), nullptr);

  b->onClick();
  EXPECT_EQ(ads->shown, std::vector<std::string>{"result_bonus"});
  Ads::End(true);
  EXPECT_EQ(got, std::vector<std::string>{"st_11"});
  // Ownership is read after a relaunch, so a grant held only in memory would not pass.
  Relaunch();
  EXPECT_TRUE(Owns("st_11")) << "saved";

  Run(0.5f);  // the punch has settled
  EXPECT_EQ(Btn::Find("bonus"), nullptr) << "the button is gone";
  Node* won = root->Find("st_11");
  ASSERT_NE(won, nullptr);
  auto* sr = won->Get<SpriteRenderer>();
  // Layers count up from the order passed in: 300 gives 302 for the sticker and 303 for the "+1".
  EXPECT_EQ(sr->sortingOrder, 302);
  // Both positions are relative to the button's old place: with p.x = 0.5 the sticker lands at
  // 0.15 and the "+1" at 1.35.
  EXPECT_NEAR(won->LocalPosition().x, p.x - 0.35f, 1e-5);
  EXPECT_NEAR(won->LocalPosition().y, p.y, 1e-5);
  EXPECT_NEAR(sr->WorldBounds().extents.x * 2, 1.3f, 1e-3);

  TextRenderer* plus = nullptr;
  std::vector<TextRenderer*> texts;
  root->GetAllInChildren<TextRenderer>(texts);
  for (auto* t : texts)
    if (t->text == "+1") plus = t;
  ASSERT_NE(plus, nullptr);
  EXPECT_NEAR(plus->node->LocalPosition().x, p.x + 0.85f, 1e-5);
  EXPECT_EQ(plus->fontSize, 6.5f);
  EXPECT_EQ(plus->color, Art::Gold);
  EXPECT_EQ(plus->sortingOrder, 303);
  EXPECT_EQ(plus->outlineWidth, 0.25f);
}

TEST_F(AdBtnTest, BonusStickerClosedEarlyOrWithItsButtonGone) {
  // Closed early: nothing granted, the button stays.
  Own(10);
  std::vector<std::string> got;
  auto onGot = [&](const std::string& key) { got.push_back(key); };
  Btn* b = AdBtn::BonusSticker(root, {}, 3.6f, 300, "minigame_bonus", "bonus", onGot);
  b->onClick();
  Ads::End(false);
  Run(0.1f);
  EXPECT_FALSE(Owns("st_11"));
  EXPECT_EQ(Btn::Find("bonus"), b);

  // The screen went while the video played: granted and saved, nothing shown.
  b->onClick();
  // Destroyed before the video ends, so the reward arrives with no button to replace. The root
  // itself stays alive, which lets the last check prove that neither sticker nor "+1" was added to
  // it.
  b->node->Destroy();
  Run(0.1f);
  Ads::End(true);
  Relaunch();
  EXPECT_TRUE(Owns("st_11"));
  EXPECT_TRUE(got.empty());
  Run(0.1f);
  EXPECT_EQ(root->ChildCount(), 0u);
}

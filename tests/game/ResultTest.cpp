// The result of a level: grading and saving in its first frame, the celebration it stages on
// the level screen, and the three ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Core/Ads.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/Pointer.h"
#include "Level/LevelScreen.h"
#include "Level/Result.h"
#include "SaveFixture.h"
#include "Screens/MiniGames/MiniGameScreen.h"
#include "ShellBoot.h"
#include "UI/Btn.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Screen.h"

namespace {

// A 1080 x 2400 phone (half height 12, 100 px per unit) with the game shell, a fresh save
// record in a temporary store, and a level screen whose own flow is stopped so that the
// result can be run on it directly.
struct ResultTest : SaveFixture {
  void SetUp() override {
    SaveFixture::SetUp();
    BootShell();
    Ads::Reset();  // no ad service: every way out continues at once
  }
  void TearDown() override {
    Scene::Clear();
    Result::OpenNext = nullptr;
    Result::OpenMap = nullptr;
    SaveFixture::TearDown();
  }

  static void Frame() {
    eng::Input::BeginFrame();
    Scene::Step(1.0f / 60);
  }
  static void Frames(float seconds) {
    for (int i = 0; i < int(std::lround(seconds * 60)); i++) Frame();
  }
  static void UntilIdle() {
    for (int n = 0; Game::Busy() && n < 1000; n++) Frame();
  }

  // Opens `level` through the shell and lets its box land, without its steps.
  static LevelScreen* Open(int level) {
    Game::PlayingLevel = level;
    LevelScreen* L = Game::Go<LevelScreen>(false);
    UntilIdle();
    L->flow.Stop();
    Frames(0.6f);
    return L;
  }
  // Opens `level` and starts its result with `misses`.
  static LevelScreen* Finish(int level, int misses) {
    LevelScreen* L = Open(level);
    L->misses = misses;
    L->StartSeq(Result::Show(L));
    return L;
  }

  // A tap on the button with this id, pressed and released in frames of their own.
  static void Tap(const std::string& id) {
    Btn* b = Btn::Find(id);
    ASSERT_NE(b, nullptr) << id;
    Vec3 w = b->node->Position();
    Vec2 px{(w.x / 5.4f + 1) * 540, (w.y / 12 + 1) * 1200};
    eng::Input::BeginFrame();
    eng::Input::TouchDown(1, px);
    Scene::Step(1.0f / 60);
    eng::Input::BeginFrame();
    eng::Input::TouchUp(1, px);
    Scene::Step(1.0f / 60);
  }

  static std::vector<std::string> Texts(Node* n) {
    std::vector<TextRenderer*> all;
    n->GetAllInChildren(all, true);
    std::vector<std::string> out;
    for (auto* t : all) out.push_back(t->text);
    return out;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::ranges::find(v, s) != v.end();
  }
};

struct Grading {
  int level, misses;
  int savedStars, unlocked, owned;  // before
  int stars, unlockedAfter;         // saved after
  std::vector<std::string> reward;
  const char* word;
};

void PrintTo(const Grading& g, std::ostream* os) {
  *os << "level " << g.level << ", " << g.misses << " misses, " << g.owned << " stickers owned";
}

struct ResultGrading : ResultTest, testing::WithParamInterface<Grading> {};

}  // namespace

TEST(ResultStars, ByMisses) {
  const int expected[] = {3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1};
  for (int misses = 0; misses <= 10; misses++)
    EXPECT_EQ(Result::StarsFor(misses), expected[misses]) << misses;
  EXPECT_EQ(Result::StarsFor(100), 1);
}

TEST_P(ResultGrading, SavesInTheFirstFrame) {
  const Grading& g = GetParam();
  Save::L(g.level).stars = g.savedStars;
  Save::D().unlocked = g.unlocked;
  Own(g.owned);
  int plays = Save::D().plays;

  LevelScreen* L = Open(g.level);
  L->misses = g.misses;
  L->StartSeq(Result::Show(L));

  // All of it before a single frame has run, and already on disk.
  EXPECT_TRUE(L->finished);
  Relaunch();
  EXPECT_EQ(Save::L(g.level).stars, g.stars);
  EXPECT_EQ(Save::D().unlocked, g.unlockedAfter);
  EXPECT_EQ(Save::D().plays, plays + 1);
  std::vector<std::string> won(Save::D().stickers.begin() + g.owned, Save::D().stickers.end());
  EXPECT_EQ(won, g.reward);

  // The praise word follows this run's stars, whatever was saved before.
  Frames(1.0f);
  EXPECT_TRUE(Has(Texts(L->root), g.word)) << g.word;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultGrading,
    testing::Values(
        // (2 + 5) % 5 = 2
        Grading{5, 2, 0, 5, 6, 2, 6, {"st_07", "st_08"}, "SUPER!"},
        // A replay with one star keeps the three saved; the word is for one star: (1 + 2) % 5.
        Grading{2, 7, 3, 9, 6, 3, 9, {"st_07", "st_08"}, "PERFECT!"},
        // Level 3 with 9 unlocked leaves 9: (3 + 3) % 5 = 1.
        Grading{3, 0, 0, 9, 6, 3, 9, {"st_07", "st_08"}, "WOW!"},
        // The last level never unlocks past 16; three stars add the finale: (3 + 16) % 5 = 4.
        Grading{16, 1, 0, 16, 6, 3, 16, {"st_07", "st_08", "st_09", "st_40"}, "AMAZING!"},
        // Two stars on the last level: two stickers, no finale: (2 + 16) % 5 = 3.
        Grading{16, 3, 0, 16, 6, 2, 16, {"st_07", "st_08"}, "PERFECT!"},
        // The finale is given once; with one catalog sticker left only that one comes.
        Grading{16, 0, 2, 16, 40, 3, 16, {}, "AMAZING!"},
        Grading{16, 0, 0, 16, 38, 3, 16, {"st_39", "st_40"}, "AMAZING!"}));

TEST_F(ResultTest, RetiresTheHudAndShowsButtonsOnlyAtTheEnd) {
  LevelScreen* L = Finish(5, 2);
  Btn* pause = Btn::Find("pause");
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->interactable);
  std::vector<TextRenderer*> hudTexts;
  L->hud->GetAllInChildren(hudTexts, true);
  ASSERT_FALSE(hudTexts.empty());
  for (auto* t : hudTexts) EXPECT_FALSE(t->IsActiveAndEnabled());
  Frames(0.3f);
  std::vector<SpriteRenderer*> hudSprites;
  L->hud->GetAllInChildren(hudSprites, true);
  for (auto* s : hudSprites) EXPECT_FLOAT_EQ(s->color.a, 0);

  // 0.55 + 0.35 + two stars of 0.28 + 0.3 before the card + 0.4 after the bonus = 2.16 s.
  Frames(2.0f - 0.3f);
  EXPECT_EQ(Btn::Find("next"), nullptr);
  Frames(0.3f);
  for (const char* id : {"replay", "next", "home"}) {
    Btn* b = Btn::Find(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_TRUE(b->interactable);
    EXPECT_NEAR(b->node->Position().y, Fit::Bottom + 1.25f, 1e-4f);
  }
  EXPECT_TRUE(Has(Texts(Btn::Find("next")->node), "NEXT"));

  // The bonus offer sits above the reward card.
  Btn* bonus = Btn::Find("bonus");
  ASSERT_NE(bonus, nullptr);
  EXPECT_NEAR(bonus->node->Position().x, -2.75f, 1e-4f);
  EXPECT_NEAR(bonus->node->Position().y, Fit::Bottom + 4.95f, 1e-4f);
  EXPECT_NE(L->root->Find("rewardCard"), nullptr);
}

TEST_F(ResultTest, PhotographMascotAndKidEndInPlace) {
  LevelScreen* L = Finish(5, 0);
  Frames(3.0f);

  // The box fills the 6.2 x 5 frame in one direction, centred on the photograph.
  Rect w = L->box->World();
  EXPECT_EQ(L->box->root->Parent(), L->root);
  EXPECT_LE(w.w, 6.2f + 1e-3f);
  EXPECT_LE(w.h, 5.0f + 1e-3f);
  EXPECT_TRUE(std::fabs(w.w - 6.2f) < 1e-3f || std::fabs(w.h - 5.0f) < 1e-3f) << w.w << " x " << w.h;
  EXPECT_NEAR(w.Center().x, Result::Center.x, 1e-3f);
  EXPECT_NEAR(w.Center().y, Result::Center.y, 1e-3f);
  EXPECT_GE(L->box->body->sortingOrder, 120);

  // The mascot perches left of the box, above the kid, at its small scale.
  Node* m = L->root->Find("mascot");
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->Position().x, -4.05f, 1e-3f);
  EXPECT_NEAR(m->Position().y, Result::Center.y - 0.9f, 1e-3f);
  EXPECT_FLOAT_EQ(m->LocalRotation(), -8);
  EXPECT_EQ(m->Get<SpriteRenderer>()->sortingOrder, 331);

  Node* kid = L->root->Find(LevelData::ZoneKid[L->def.zone]);
  ASSERT_NE(kid, nullptr);
  EXPECT_NEAR(kid->Position().x, 3.15f, 1e-3f);

  // Three earned stars on three empty ones.
  int full = 0, empty = 0;
  for (auto& c : L->root->Children()) {
    full += c->name == "ui_star";
    empty += c->name == "ui_star_empty";
  }
  EXPECT_EQ(full, 3);
  EXPECT_EQ(empty, 3);
}

TEST_F(ResultTest, EndsQuietlyWhenItsPiecesOrTheScreenGo) {
  LevelScreen* L = Finish(5, 0);
  Frames(2.0f);  // the kid is in, the mascot on its way to the perch
  Node* kid = L->root->Find(LevelData::ZoneKid[L->def.zone]);
  ASSERT_NE(kid, nullptr);
  kid->Destroy();
  L->root->Find("mascot")->Destroy();
  Frames(3.0f);
  EXPECT_EQ(L->root->Find("mascot"), nullptr);
  ASSERT_NE(Btn::Find("next"), nullptr) << "the result itself goes on";

  // Leaving mid-celebration stops everything bound to the screen.
  Ref<Node> old = L->node;
  Game::Go<LevelScreen>(false);
  UntilIdle();
  Frames(3.0f);
  EXPECT_FALSE(old);
}

static bool Overlap(const Bounds& a, const Bounds& b) {
  return a.Min().x < b.Max().x && a.Max().x > b.Min().x && a.Min().y < b.Max().y && a.Max().y > b.Min().y;
}

// Two, three or four stickers won: fanned on the card, none over another (upright, as drawn
// before the fan's tilt), the count over none of them, all on the card and the card short of
// the kid.
TEST_F(ResultTest, RewardCardFansTheStickersWonApartWithTheirCount) {
  struct Case {
    int level, owned;
    std::vector<std::string> ids;
    std::vector<float> rot;
  } cases[] = {{5, 6, {"st_07", "st_08"}, {6, -6}},
               {16, 37, {"st_38", "st_39", "st_40"}, {12, 0, -12}},
               {16, 6, {"st_07", "st_08", "st_09", "st_40"}, {18, 6, -6, -18}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ids.size()) + " stickers");
    Own(c.owned);
    LevelScreen* L = Finish(c.level, 0);
    Frames(3.0f);
    Node* card = L->root->Find("rewardCard");
    ASSERT_NE(card, nullptr);
    Bounds cb = card->Get<SpriteRenderer>()->WorldBounds();
    EXPECT_NEAR(cb.Min().x, -4.95f, 1e-3f) << "the card keeps its left edge";
    EXPECT_LE(cb.Max().x, 3.15f - 1.7f + 1e-4f) << "short of the kid";

    std::vector<Bounds> upright;
    for (size_t k = 0; k < c.ids.size(); k++) {
      Node* s = L->root->Find(c.ids[k]);
      ASSERT_NE(s, nullptr) << c.ids[k];
      EXPECT_NEAR(s->LocalRotation(), c.rot[k], 1e-4f) << c.ids[k];
      float rot = s->LocalRotation();
      s->SetLocalRotation(0);
      upright.push_back(s->Get<SpriteRenderer>()->WorldBounds());
      s->SetLocalRotation(rot);
      EXPECT_GE(upright.back().Min().x, cb.Min().x) << c.ids[k];
      EXPECT_GE(upright.back().Size().x, 1.1f) << "big enough to see what it is";
    }
    if (c.ids.size() == 2) {  // the roomy card as it always was
      EXPECT_NEAR(upright[0].center.x, -4, 1e-4f);
      EXPECT_NEAR(upright[1].center.x, -2.7f, 1e-4f);
    }
    for (size_t k = 1; k < upright.size(); k++)
      EXPECT_GE(upright[k].Min().x, upright[k - 1].Max().x - 0.06f) << "at most a sliver under the next";

    std::vector<TextRenderer*> texts;
    L->root->GetAllInChildren(texts);
    TextRenderer* count = nullptr;
    for (TextRenderer* t : texts)
      if (t->text == "+" + std::to_string(c.ids.size())) count = t;
    ASSERT_NE(count, nullptr);
    Bounds tb = count->TextBounds();
    tb.center = tb.center + count->node->Position();  // the count stands unscaled under the root
    for (const Bounds& b : upright) EXPECT_FALSE(Overlap(tb, b)) << "the count on a sticker";
    EXPECT_LE(tb.Max().x, cb.Max().x) << "the count on the card";
    Game::Go<LevelScreen>(false);
    UntilIdle();
  }
}

TEST_F(ResultTest, NothingLeftToWinShowsNoCard) {
  Own(40);
  LevelScreen* L = Finish(16, 0);
  // Without the card's 0.3 s the buttons come at 0.55 + 0.35 + 0.84 + 0.4 = 2.14 s.
  Frames(2.2f);
  EXPECT_EQ(L->root->Find("rewardCard"), nullptr);
  EXPECT_EQ(Btn::Find("bonus"), nullptr);
  EXPECT_NE(Btn::Find("next"), nullptr);
}

TEST_F(ResultTest, NextOpensTheLevelsMiniGameAtOnceWithoutAds) {
  Finish(5, 0);
  Frames(3.0f);
  Tap("next");
  EXPECT_TRUE(Game::Busy()) << "the switch began in the click's frame";
  UntilIdle();
  auto* now = dynamic_cast<MiniGameScreen*>(Game::I()->current);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->after, 5);
}

TEST_F(ResultTest, ReplayPlaysTheSameLevelAgain) {
  Finish(7, 0);
  Frames(3.0f);
  Tap("replay");
  EXPECT_TRUE(Game::Busy());
  UntilIdle();
  auto* again = dynamic_cast<LevelScreen*>(Game::I()->current);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->level, 7);
}

TEST_F(ResultTest, HomeGoesToTheMapAndNextEvenAfterTheLastLevelToItsMiniGame) {
  int maps = 0, after = 0;
  Result::OpenMap = [&] { maps++; };
  Finish(16, 0);
  Frames(3.0f);
  Tap("home");
  EXPECT_EQ(maps, 1);

  // Whoever takes over "next" receives the finished level; the map comes after the mini-game.
  Result::OpenNext = [&](int level) { after = level; };
  Tap("next");
  EXPECT_EQ(after, 16);
  EXPECT_EQ(maps, 1);
}

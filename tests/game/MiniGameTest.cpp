// The mini-game screen and its base: picking and tapping the nearest item, the progress bar,
// the intro popup and the idle hint, the four tap games played to their goal by their own bot
// moves through the finger, the reward's sticker, and where "NEXT" leads.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/Ads.h"
#include "Screens/MapScreen.h"
#include "Screens/MiniGames/BalloonParty.h"
#include "Screens/MiniGames/BubblePop.h"
#include "Screens/MiniGames/HiddenSnacks.h"
#include "Screens/MiniGames/MiniGameScreen.h"
#include "Screens/MiniGames/PopcornPop.h"
#include "UI/Btn.h"
#include "UI/Popup.h"
#include "engine/Screen.h"
#include "game/MiniGameFixture.h"

namespace {

// A mini-game with nothing of its own, to try the base's helpers on.
struct BareGame : MiniGame {
  BotAct Bot() override { return BotAct::Wait(); }
  std::vector<std::string> Sprites() const override { return {}; }
};

// Picking and tapping

struct MiniGameBaseTest : MiniGameTest {
  BareGame g;
  MiniGame::Items items;

  void SetUp() override {
    MiniGameTest::SetUp();
    g.root = Art::Group("game", nullptr, {});
    Pointer::BotControl = true;
  }
  SpriteRenderer* Item(Vec3 at) {
    SpriteRenderer* r = g.Spr("f_cookie", at, 1, 30);
    items.push_back(r);
    return r;
  }
  // Puts the bot's finger down at `p` (pressed in this frame) or moves it there held.
  static void FingerAt(Vec3 p) {
    Pointer::BotSet(p, true);
    Frame();
  }
  static void Lift() {
    Pointer::BotSet(Pointer::Pos(), false);
    Frame();
  }
};

TEST_F(MiniGameBaseTest, NearestItemStrictlyWithinRadiusFirstOfEqualsWins) {
  SpriteRenderer* left = Item({-1, 0, 0});
  SpriteRenderer* right = Item({1, 0, 0});
  SpriteRenderer* far = Item({0, 1.5f, 0});
  struct Case {
    Vec3 finger;
    float radius;
    SpriteRenderer* want;
  } cases[] = {
      {{0, 0, 0}, 2, left},        // a tie: the first in the list
      {{0.01f, 0, 0}, 2, right},   // just nearer to the right one
      {{0, 2.5f, 0}, 1, nullptr},  // exactly the radius away is out
      {{0, 2.4f, 0}, 1, far},     {{3, 0, 0}, 1.5f, nullptr},
  };
  for (const Case& c : cases) {
    FingerAt(c.finger);
    EXPECT_EQ(g.Tapped(items, c.radius), c.want) << c.finger.x << "," << c.finger.y;
    Frame();  // still held: a press is one frame only
    EXPECT_EQ(g.Tapped(items, c.radius), nullptr);
    Lift();
  }

  // Ties follow the list, not the picture: reversed, the right one wins.
  std::swap(items[0], items[1]);
  FingerAt({0, 0, 0});
  EXPECT_EQ(g.Tapped(items, 1.2f), right);
  Lift();

  // Disabled and destroyed items do not count, even within the frame they go.
  right->SetEnabled(false);
  left->node->Destroy();
  FingerAt({0, 0, 0});
  EXPECT_EQ(g.Tapped(items, 1.2f), nullptr);
  EXPECT_EQ(g.Tapped(items, 2), far);
}

TEST_F(MiniGameBaseTest, PickLiftsTheItemAndReturnSendsItHome) {
  SpriteRenderer* a = Item({-1, 0, 0});
  SpriteRenderer* b = Item({1, 0, 0});
  a->node->SetLocalScale(0.8f);

  FingerAt({3, 3, 0});
  EXPECT_FALSE(g.TryPick(items, 1.2f));
  EXPECT_FALSE(g.dragging);
  Lift();

  FingerAt({0, 0, 0});
  ASSERT_TRUE(g.TryPick(items, 1.2f));
  EXPECT_EQ(g.dragging.Get(), a);
  EXPECT_EQ(g.dragHome, (Vec3{-1, 0, 0}));
  EXPECT_FLOAT_EQ(g.dragScale, 0.8f);
  EXPECT_EQ(a->sortingOrder, 130);
  EXPECT_EQ(b->sortingOrder, 30);

  // It trails the finger, half a unit above it.
  for (int i = 0; i < 30; i++) {
    Pointer::BotSet({2, -3, 0}, true);
    Frame();
    g.DragFollow();
  }
  EXPECT_NEAR(a->node->Position().x, 2, 0.01f);
  EXPECT_NEAR(a->node->Position().y, -2.5f, 0.01f);
  EXPECT_NEAR(a->node->LocalScale().x, 1.15f * 0.8f, 1e-4f);

  g.DragReturn();
  EXPECT_FALSE(g.dragging);
  EXPECT_EQ(a->sortingOrder, 30);
  Seconds(0.4f);
  EXPECT_NEAR((a->node->Position() - Vec3{-1, 0, 0}).Length(), 0, 1e-3f);
  EXPECT_NEAR(a->node->LocalScale().x, 0.8f, 1e-4f);
}

// The screen

TEST_F(MiniGameTest, ProgressBarGrowsRightFromAFixedEdgeWithinItsBounds) {
  OpenAfter(1);
  struct Case {
    float p, width;
  } cases[] = {{-0.5f, 0.62f}, {0, 0.62f}, {0.05f, 0.62f}, {0.5f, 2.975f}, {1, 5.95f}, {1.7f, 5.95f}};
  for (const Case& c : cases) {
    S->Progress(c.p);
    EXPECT_FLOAT_EQ(S->bar->size.x, c.width) << c.p;
    EXPECT_FLOAT_EQ(S->bar->size.y, 0.62f);
    EXPECT_NEAR(S->bar->node->LocalPosition().x - c.width / 2, -2.98f, 1e-5f) << c.p;
  }
}

TEST_F(MiniGameTest, IntroNamesTheGameAndNothingPlaysUntilPlay) {
  OpenAfter(14);
  EXPECT_EQ(MiniGameScreen::Cur, S);
  EXPECT_EQ(S->Index(), 13);
  ASSERT_NE(Popup::Top(), nullptr);
  EXPECT_EQ(Popup::Top()->node->name, "popup_FIND IT!");
  EXPECT_FALSE(S->game->Ready);
  EXPECT_TRUE(S->BotNext().IsNone());
  Seconds(5);
  EXPECT_FALSE(S->hint) << "no hint before play";

  // The back key on the intro starts the game like "PLAY".
  Frame([] { eng::Input::BackKey(); });
  Seconds(0.6f);
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_TRUE(S->game->Ready);
  EXPECT_EQ(Shown<MiniGameScreen>(), S);
  EXPECT_FALSE(S->BotNext().IsNone());
}

TEST_F(MiniGameTest, HintComesSoonAfterPlayGoesOnTouchAndReturnsAfterIdling) {
  OpenAfter(1);
  Play();
  Seconds(0.45f);
  EXPECT_FALSE(S->hint);
  Seconds(0.25f);
  EXPECT_TRUE(S->hint);

  Vec3 empty{-5.2f, Fit::Bottom + 0.3f, 0};  // beyond every bubble's reach
  Down(empty);
  EXPECT_FALSE(S->hint);
  Up(empty);
  Seconds(3.4f);
  EXPECT_FALSE(S->hint);
  Seconds(0.2f);
  EXPECT_TRUE(S->hint);
  EXPECT_EQ(S->game->count, 0);
}

// Each tap game, after its level, played to the end by the moves its Bot gives.
TEST_F(MiniGameTest, TapGamesReachTheirGoalByTheirOwnMoves) {
  struct Case {
    int after;
    const std::type_info& type;
    int goal;
  } cases[] = {
      {1, typeid(BubblePop), 12},     {12, typeid(PopcornPop), 12},   {14, typeid(HiddenSnacks), 5},
      {16, typeid(BalloonParty), 14}, {20, typeid(BalloonParty), 14},  // past the last level: still the last
                                                                       // game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    ASSERT_NE(StartAs(c.after, c.type), nullptr);
    EXPECT_EQ(S->game->goal, c.goal);

    int moves = PlayOutTaps();
    EXPECT_GE(S->game->count, c.goal);
    EXPECT_EQ(moves, c.goal) << "every move scores";
    EXPECT_TRUE(S->BotNext().IsNone()) << "the bot waits once the reward is up";
    Leave();
  }
}

// Fruit catch turned to landscape after a few moves: the basket and every point the game asks
// the finger for stay on screen, the game plays out there, and "NEXT" comes up on screen, also
// once turned back.
TEST_F(MiniGameTest, ATurnMidGameKeepsItWholeInViewAndItPlaysToItsNextButton) {
  auto onScreen = [](Vec3 p) {
    Vec2 px = Px(p);
    return px.x >= 0 && px.x <= float(eng::Screen::width) && px.y >= 0 && px.y <= float(eng::Screen::height);
  };
  OpenAfter(2);
  Play();
  int moves = 0;
  for (int f = 0; f < 60 * 60 && !S->finished; f++) {
    if (moves == 4 && eng::Screen::width < eng::Screen::height) {
      eng::Screen::SetSize(2400, 1080);
      Frames(2);
    }
    BotAct a = S->BotNext();
    if (a.IsNone()) {
      Frame();
      continue;
    }
    if (moves >= 4) {
      EXPECT_TRUE(onScreen(a.a)) << "move " << moves;
      if (a.b.XY().Length() > 0) EXPECT_TRUE(onScreen(a.b)) << "move " << moves;
    }
    Perform(a);
    moves++;
  }
  EXPECT_TRUE(S->finished);
  EXPECT_GE(S->game->count, S->game->goal);
  for (int i = 0; i < 300 && !Btn::Find("mg_next"); i++) Frame();
  ASSERT_NE(Btn::Find("mg_next"), nullptr);
  EXPECT_TRUE(onScreen(Btn::Find("mg_next")->node->Position()));
  eng::Screen::SetSize(1080, 2400);
  Frames(2);
  EXPECT_TRUE(onScreen(Btn::Find("mg_next")->node->Position())) << "turned back";
}

TEST_F(MiniGameTest, BubblesNeverPassSevenAndThoseLeavingTheScreenAreLetGo) {
  OpenAfter(1);
  Play();
  auto* game = dynamic_cast<BubblePop*>(S->game.get());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->bubbles.size(), 5u);
  size_t most = 0;
  bool replaced = false;
  std::vector<Ref<SpriteRenderer>> first = game->bubbles;
  // Untouched, they rise a quarter unit a second: within two minutes every first one is gone.
  for (int f = 0; f < 120 * 60; f++) {
    Frame();
    most = std::max(most, game->bubbles.size());
  }
  EXPECT_EQ(most, 7u);
  for (auto& r : first) replaced = replaced || !r;
  EXPECT_TRUE(replaced);
  EXPECT_EQ(game->bubbles.size(), 7u) << "new ones keep coming";
  for (auto& r : game->bubbles) EXPECT_LT(r->node->Position().y, Fit::HalfH + 1.4f);
}

TEST_F(MiniGameTest, PoppedCornStaysAndCannotBeTappedAgain) {
  OpenAfter(12);
  Play();
  auto* game = dynamic_cast<PopcornPop*>(S->game.get());
  ASSERT_NE(game, nullptr);
  Ref<SpriteRenderer> corn = game->kernels.front();
  Vec3 at = corn->node->Position();
  Perform(game->Bot());
  EXPECT_EQ(game->count, 1);
  EXPECT_EQ(game->kernels.size(), 11u);
  Seconds(1);
  ASSERT_TRUE(corn) << "popped corn stays";
  SpriteRenderer* k = corn.Get();
  EXPECT_EQ(k->sortingOrder, 60);
  EXPECT_GT(k->node->Position().y, at.y + 2);
  // Moved clear of the pan, a tap on it finds nothing to pop.
  k->node->SetPosition({4.6f, MiniGame::PlayTop() - 1, 0});
  Tap(k->node->Position());
  Frames(3);
  EXPECT_EQ(game->count, 1);
  EXPECT_EQ(game->kernels.size(), 11u);
}

TEST_F(MiniGameTest, EachSnackFliesToItsOwnOutlineAndOnePlaceStaysEmpty) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    Random::Seed(seed);
    OpenAfter(14);
    Play();
    auto* game = dynamic_cast<HiddenSnacks*>(S->game.get());
    ASSERT_NE(game, nullptr);

    // Five of the six places are taken, each by one snack.
    int taken = 0;
    for (Vec3 p : HiddenSnacks::Places) {
      Vec3 w = p + Vec3{0, MiniGame::Mid(), 0};
      int here = 0;
      for (auto& r : game->hidden) here += (r->node->Position() - w).Length() < 1e-3f;
      EXPECT_LE(here, 1);
      taken += here;
    }
    EXPECT_EQ(taken, 5);

    std::vector<SpriteRenderer*> snacks;
    for (auto& r : game->hidden) snacks.push_back(r.Get());
    while (!S->finished) {
      BotAct a = S->BotNext();
      if (a.IsNone())
        Frame();
      else
        Perform(a);
    }
    for (size_t i = 0; i < snacks.size(); i++) {
      EXPECT_EQ(snacks[i]->node->name, HiddenSnacks::F[i]);
      EXPECT_NEAR((snacks[i]->node->Position() - game->slots[i]->node->Position()).Length(), 0, 1e-3f);
      EXPECT_NEAR(snacks[i]->node->LocalRotation(), 0, 1e-3f);
      EXPECT_EQ(game->slots[i]->color.a, 1);
    }
    Leave();
  }
}

TEST_F(MiniGameTest, BalloonsNobodyTapsFloatOffAndMoreCome) {
  OpenAfter(16);
  Play();
  auto* game = dynamic_cast<BalloonParty*>(S->game.get());
  ASSERT_NE(game, nullptr);
  Seconds(1);
  ASSERT_FALSE(game->balloons.empty());
  Ref<SpriteRenderer> first = game->balloons.front();
  Seconds(20);
  EXPECT_FALSE(first) << "floated away and removed";
  EXPECT_FALSE(game->balloons.empty());
  EXPECT_LE(game->balloons.size(), 7u);
  for (auto& r : game->balloons) EXPECT_LE(r->node->Position().y, MiniGame::PlayTop() + 2.5f);
  EXPECT_EQ(game->count, 0);
}

// The reward and the ways on

TEST_F(MiniGameTest, RewardGrantsOneStickerAndSavesIt) {
  Own(6);
  OpenAfter(5);
  Play();
  Win();
  EXPECT_TRUE(S->finished);
  ASSERT_EQ(Save::D().stickers.size(), 7u);
  EXPECT_EQ(Save::D().stickers.back(), "st_07");
  EXPECT_EQ(Named("st_07").size(), 1u);
  EXPECT_EQ(Named("ui_star").size(), 3u);
  EXPECT_NE(Btn::Find("mg_bonus"), nullptr);
  Relaunch();
  EXPECT_EQ(Save::D().stickers.size(), 7u);
}

TEST_F(MiniGameTest, WithEveryStickerOwnedTheMascotStandsInAndNoBonusIsOffered) {
  Own(39);  // the finale is never handed out here
  OpenAfter(2);
  Play();
  Win();
  EXPECT_EQ(Save::D().stickers.size(), 39u);
  EXPECT_EQ(Named("ui_mascot_jump").size(), 1u);
  EXPECT_EQ(Btn::Find("mg_bonus"), nullptr);
}

TEST_F(MiniGameTest, NextStartsTheFollowingLevel) {
  for (int after : {3, 15}) {
    SCOPED_TRACE(after);
    OpenAfter(after);
    Play();
    Win();
    Press("mg_next");
    Settle();
    EXPECT_NE(Shown<LevelScreen>(), nullptr);
    EXPECT_EQ(Game::PlayingLevel, after + 1);
    EXPECT_EQ(MiniGameScreen::Cur, nullptr);
  }
}

TEST_F(MiniGameTest, NextAfterTheLastLevelOpensTheMapWithTheGameComplete) {
  OpenAfter(16);
  Play();
  Win();
  Game::PlayingLevel = 16;
  Press("mg_next");
  Settle();
  MapScreen* m = Shown<MapScreen>();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->showGameComplete);
  EXPECT_EQ(Game::PlayingLevel, 16);
  Seconds(1);
  EXPECT_NE(Btn::Find("complete_ok"), nullptr);
}

TEST_F(MiniGameTest, BackDuringPlayLeavesForTheMapWithoutAReward) {
  Own(6);
  OpenAfter(1);
  Play();
  Frame([] { eng::Input::BackKey(); });
  Settle();
  MapScreen* m = Shown<MapScreen>();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->showGameComplete);
  EXPECT_EQ(Save::D().stickers.size(), 6u);
}

}  // namespace

// Loading behind the switch

TEST_F(MiniGameTest, EveryGameAndItsRewardShowOnlyPagesLoadedBeforePlay) {
  // The real atlas, where pieces share pages with sprites the game never names.
  UseRoot(LUNCHBOX_TEST_RES);
  for (int after = 1; after <= MiniGameScreen::Count; after++) {
    SCOPED_TRACE("after level " + std::to_string(after));
    OpenAfter(after);
    std::set<const eng::Texture*> loaded;
    std::vector<SpriteRenderer*> all;
    S->root->GetAllInChildren<SpriteRenderer>(all);
    for (SpriteRenderer* r : all)
      if (r->sprite) loaded.insert(r->sprite->texture.get());
    for (const SpritePtr& sp : S->preloaded) loaded.insert(sp->texture.get());

    // Played out by its own moves, so what appears late (popped corn, a full blender) shows.
    Play();
    for (int f = 0; f < 60 * 40 && !S->finished; f++) {
      BotAct a = S->BotNext();
      if (a.IsNone())
        Frame();
      else
        Perform(a);
    }
    EXPECT_TRUE(S->finished);
    Seconds(2);  // the reward's stars and prize
    all.clear();
    S->root->GetAllInChildren<SpriteRenderer>(all);
    for (SpriteRenderer* r : all)
      if (r->sprite) EXPECT_TRUE(loaded.count(r->sprite->texture.get())) << r->node->name;
  }
}

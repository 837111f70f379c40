// The memory, squeeze and peek-a-boo mini-games: each played to its goal by its own moves, the
// taps that must not count (an open or matched card, a tap during the look at a missed pair,
// a press beside the orange, a tap that misses the ant), the goal still reached after any
// number of misses, and input given to the screen outside play (the intro, a pause, the
// reward) reaching no game and starting nothing twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Screens/MiniGames/HiddenSnacks.h"
#include "Screens/MiniGames/JuiceSqueeze.h"
#include "Screens/MiniGames/MemoryMatch.h"
#include "Screens/MiniGames/PeekAnt.h"
#include "UI/Popup.h"
#include "game/MiniGameFixture.h"

namespace {

// The mini-game fixture with pictures of the real proportions for the cards, the glass, the
// holes and the ant, so their sizes are known.
struct MemorySqueezePeekTest : MiniGameTest {
  void SetUp() override {
    MiniGameTest::SetUp();
    Png("mg_card_front", 320, 410);
    Png("mg_card_back", 320, 410);
    Png("mg_glass", 320, 443);
    Png("mg_hole", 240, 110);
    Png("p_ant", 320, 282);
    Art::ClearCache();
  }

  // A press and a release of the bot's finger at exactly `p`, with no pixel rounding.
  static void Poke(Vec3 p) {
    Pointer::BotControl = true;
    Pointer::BotSet(p, true);
    Frame();
    Pointer::BotSet(p, false);
    Frame();
    Pointer::BotControl = false;
  }
  // Taps all over the play area, but on no button, and drags across it.
  static void Scribble() {
    for (float y = MiniGame::PlayBot(); y < MiniGame::PlayTop(); y += 1.1f)
      for (float x = -4.5f; x <= 4.5f; x += 1.5f)
        if (!Btn::Hit({x, y, 0})) Tap({x, y, 0});
    Down({-4, MiniGame::PlayBot(), 0});
    for (int i = 1; i <= 20; i++)
      Move(eng::Lerp(Vec3{-4, MiniGame::PlayBot(), 0}, Vec3{4, MiniGame::PlayTop(), 0}, i / 20.0f));
    Up({4, MiniGame::PlayTop(), 0});
  }

  // Cards of `g`: the first one face down, its partner, and a face-down one of another food.
  struct Three {
    MemoryMatch::C *a = nullptr, *partner = nullptr, *other = nullptr;
  };
  static Three Pick(MemoryMatch& g) {
    Three t;
    for (auto& c : g.cards)
      if (!c.done && !c.open && !t.a) t.a = &c;
    for (auto& c : g.cards) {
      if (&c == t.a || c.done || c.open) continue;
      if (c.food == t.a->food)
        t.partner = &c;
      else if (!t.other)
        t.other = &c;
    }
    return t;
  }
  static void TapCard(const MemoryMatch::C* c) { Tap(MiniGame::At(c->back)); }
  static bool FaceUp(const MemoryMatch::C& c) {
    return c.face->node->ActiveSelf() && !c.back->Enabled() &&
           std::fabs(c.face->node->LocalScale().x - c.faceScale.x) < 1e-4f;
  }
  static bool FaceDown(const MemoryMatch::C& c) {
    return !c.face->node->ActiveSelf() && c.back->Enabled() &&
           std::fabs(c.back->node->LocalScale().x - c.backScale.x) < 1e-4f;
  }
};

// Each game, after its level, played to the end by the moves its Bot gives.
TEST_F(MemorySqueezePeekTest, EachGameReachesItsGoalByItsOwnMoves) {
  struct Case {
    int after;
    const std::type_info& type;
    int goal;
    int moves;  // 0: as many as it takes
  } cases[] = {
      {5, typeid(MemoryMatch), 3, 6},  // the bot knows the cards: never a miss
      {9, typeid(JuiceSqueeze), 10, 0},
      {10, typeid(PeekAnt), 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    MiniGame* g = StartAs(c.after, c.type);
    ASSERT_NE(g, nullptr);
    MiniGame& game = *g;
    EXPECT_EQ(game.goal, c.goal);
    EXPECT_EQ(game.count, 0);
    int moves = PlayOutTaps();
    EXPECT_GE(game.count, c.goal);
    if (c.moves) EXPECT_EQ(moves, c.moves);
    EXPECT_GE(moves, c.goal);
    EXPECT_TRUE(S->BotNext().IsNone()) << "the bot waits once the reward is up";
    Leave();
  }
}

TEST_F(MemorySqueezePeekTest, CardsLieFaceDownInTwoRowsOverThreePairs) {
  auto* g = Start<MemoryMatch>(5);
  ASSERT_EQ(g->cards.size(), 6u);
  std::map<std::string, int> pairs;
  for (int i = 0; i < 6; i++) {
    const MemoryMatch::C& c = g->cards[size_t(i)];
    Vec3 want{float(i % 3 - 1) * 2.9f, MiniGame::Mid() + (i < 3 ? 1.9f : -1.9f), 0};
    EXPECT_NEAR((MiniGame::At(c.back) - want).Length(), 0, 1e-4f) << i;
    EXPECT_NEAR((MiniGame::At(c.face) - want).Length(), 0, 1e-4f) << i;
    EXPECT_NEAR(c.back->WorldBounds().Size().x, 2.5f, 1e-3f);
    EXPECT_TRUE(FaceDown(c)) << i;
    EXPECT_GT(c.back->sortingOrder, c.face->sortingOrder);
    // The food on the face, 1.6 on its longer side (the stand-in foods are square).
    ASSERT_EQ(c.face->node->ChildCount(), 1u);
    auto* food = c.face->node->Child(0)->Get<SpriteRenderer>();
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->node->name, c.food);
    EXPECT_NEAR(food->node->LocalScale().x * c.face->node->LocalScale().x * food->sprite->Size().x, 1.6f,
                1e-3f);
    pairs[c.food]++;
  }
  EXPECT_EQ(pairs, (std::map<std::string, int>{{"f_cupcake", 2}, {"f_donut", 2}, {"f_strawberry", 2}}));
}

TEST_F(MemorySqueezePeekTest, AMissedPairTurnsBackAndOnlyAMatchCounts) {
  auto* g = Start<MemoryMatch>(5);
  Three t = Pick(*g);
  ASSERT_TRUE(t.a && t.partner && t.other);
  MemoryMatch::C* spare = nullptr;  // a third food, untouched so far
  for (auto& c : g->cards)
    if (c.food != t.a->food && c.food != t.other->food) spare = &c;

  TapCard(t.a);
  Seconds(0.1f);
  EXPECT_LT(t.a->back->node->LocalScale().x + t.a->face->node->LocalScale().x,
            0.75f * (t.a->backScale.x + t.a->faceScale.x))
      << "half-way through its turn the card is a sliver";
  Seconds(0.2f);
  EXPECT_TRUE(FaceUp(*t.a));
  EXPECT_EQ(g->first, t.a);

  // The open card again: nothing.
  TapCard(t.a);
  Seconds(0.3f);
  EXPECT_EQ(g->first, t.a);
  EXPECT_TRUE(t.a->open);
  EXPECT_EQ(g->wait, 0);

  // A different food: both show, taps wait, and both turn back.
  TapCard(t.other);
  EXPECT_EQ(g->first, nullptr);
  EXPECT_GT(g->wait, 0.7f);
  EXPECT_TRUE(S->BotNext().IsNone()) << "the bot waits out the look too";
  TapCard(spare);
  Seconds(0.3f);
  EXPECT_FALSE(spare->open) << "a tap during the look is ignored";
  EXPECT_TRUE(FaceDown(*spare));
  EXPECT_TRUE(FaceUp(*t.a));
  EXPECT_TRUE(FaceUp(*t.other));
  Seconds(0.7f);
  EXPECT_TRUE(FaceDown(*t.a));
  EXPECT_TRUE(FaceDown(*t.other));
  EXPECT_FALSE(t.a->open || t.other->open);
  EXPECT_EQ(g->count, 0);

  // The pair: both stay up, done, and a tap on either does nothing more.
  TapCard(t.a);
  TapCard(t.partner);
  EXPECT_EQ(g->count, 1);
  EXPECT_TRUE(t.a->done && t.partner->done);
  EXPECT_LE(g->wait, 0);
  Seconds(0.3f);
  TapCard(t.partner);
  TapCard(t.a);
  Seconds(0.3f);
  EXPECT_EQ(g->count, 1);
  EXPECT_EQ(g->first, nullptr);
  EXPECT_TRUE(FaceUp(*t.a) && FaceUp(*t.partner));
}

TEST_F(MemorySqueezePeekTest, ThreePairsWinWhateverTheMistakes) {
  for (uint32_t seed : {3u, 4u}) {
    SCOPED_TRACE(seed);
    Random::Seed(seed);
    auto* g = Start<MemoryMatch>(5);
    // A miss, a match, then misses among the four left, some tapped the moment the look ends.
    for (int round = 0; round < 6; round++) {
      Three t = Pick(*g);
      ASSERT_TRUE(t.a && t.other);
      TapCard(t.a);
      TapCard(round == 1 ? t.partner : t.other);
      Seconds(round % 2 ? 0.3f : 0.8f);
      if (g->count == 2) break;
    }
    EXPECT_LT(g->count, 3);
    PlayOutTaps();
    EXPECT_EQ(g->count, 3);
    for (auto& c : g->cards) {
      EXPECT_TRUE(c.done);
      EXPECT_TRUE(FaceUp(c));
    }
    Leave();
  }
}

TEST_F(MemorySqueezePeekTest, OnlyPressesOnTheOrangeSqueezeAndTenFillTheGlassTo85Percent) {
  auto* g = Start<JuiceSqueeze>(9);
  Vec3 o = MiniGame::At(g->orange);
  EXPECT_NEAR(o.y, MiniGame::Mid() + 2, 1e-4f);
  Bounds glass = g->glass->WorldBounds();
  EXPECT_NEAR(glass.Size().y, 3.6f, 1e-3f);
  EXPECT_NE(g->glass->node->Get<eng::SpriteMask>(), nullptr);
  EXPECT_EQ(g->fill->maskInteraction, eng::MaskInteraction::VisibleInsideMask);
  EXPECT_LT(g->fill->sortingOrder, g->glass->sortingOrder);

  struct Case {
    Vec3 off;
    int count;  // after the press
  } cases[] = {
      {{2.3f, 0, 0}, 0},     {{0, -2.3f, 0}, 0}, {{1.7f, -1.7f, 0}, 0},  // 2.4 away
      {{2.2f, 0, 0}, 1},                                                 // exactly the reach still counts
      {{-1.5f, 1.5f, 0}, 2}, {{0, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    Poke(o + c.off);
    EXPECT_EQ(g->count, c.count) << c.off.x << "," << c.off.y;
  }
  // A finger kept on the orange is one squeeze.
  Down(o);
  Seconds(0.5f);
  Up(o);
  EXPECT_EQ(g->count, 4);
  EXPECT_NEAR(g->orange->node->LocalScale().x, g->orangeScale, 1e-4f) << "back in shape";

  auto juiceH = [&] { return g->fill->WorldBounds().Size().y; };
  float h4 = juiceH();
  EXPECT_NEAR(h4, 0.85f * glass.Size().y * 0.4f, 1e-3f);
  while (g->count < 10) Perform(g->Bot());
  EXPECT_NEAR(juiceH(), 0.85f * glass.Size().y, 1e-3f);
  Bounds juice = g->fill->WorldBounds();
  EXPECT_NEAR(juice.Min().y, glass.center.y - 0.42f * glass.Size().y, 1e-3f);
  EXPECT_NEAR(juice.Size().x, glass.Size().x, 1e-3f);

  // Squeezes in the moment before the reward still count, and the glass stays as full.
  Perform(g->Bot());
  EXPECT_EQ(g->count, 11);
  EXPECT_NEAR(juiceH(), 0.85f * glass.Size().y, 1e-3f);
}

TEST_F(MemorySqueezePeekTest, AnUntappedAntMovesEveryStayAndNeverToTheHoleItLeft) {
  auto* g = Start<PeekAnt>(10);
  for (int i = 0; i < 6; i++) {
    Vec3 want{float(i % 3 - 1) * 3, MiniGame::Mid() + (i < 3 ? 1.6f : -1.8f), 0};
    EXPECT_NEAR((g->holes[size_t(i)] - want).Length(), 0, 1e-4f) << i;
  }
  EXPECT_EQ(Named("mg_hole").size(), 6u);

  Frame();
  ASSERT_TRUE(g->ant->Enabled()) << "the first ant comes at once";
  int hole = g->at;
  ASSERT_GE(hole, 0);
  EXPECT_LT(MiniGame::At(g->ant).y, g->holes[size_t(hole)].y - 0.3f) << "it rises out of the hole";
  Seconds(0.3f);
  EXPECT_NEAR((MiniGame::At(g->ant) - g->holes[size_t(hole)]).Length(), 0, 1e-3f);

  // Misses: exactly the reach away, and an empty hole.
  Poke(MiniGame::At(g->ant) + Vec3{1.5f, 0, 0});
  Poke(g->holes[size_t((hole + 1) % 6)]);
  EXPECT_EQ(g->count, 0);
  EXPECT_TRUE(g->ant->Enabled());

  // Left alone it goes elsewhere every 1.8 s.
  int frames = 22;  // since it came up
  std::vector<int> seen{hole};
  for (int moves = 0; moves < 12;) {
    Frame();
    frames++;
    if (g->at == seen.back()) continue;
    EXPECT_NEAR(frames, 108, 1) << "move " << moves;
    seen.push_back(g->at);
    frames = 0;
    moves++;
  }
  for (size_t i = 1; i < seen.size(); i++) EXPECT_NE(seen[i], seen[i - 1]);
  EXPECT_GT(std::set<int>(seen.begin(), seen.end()).size(), 2u);
  EXPECT_EQ(g->count, 0);
}

TEST_F(MemorySqueezePeekTest, AHitAntHidesAndComesBackElsewhereSoon) {
  auto* g = Start<PeekAnt>(10);
  for (int hits = 0; hits < 3; hits++) {
    Seconds(0.3f);
    ASSERT_TRUE(g->ant->Enabled());
    int hole = g->at;
    Vec3 p = MiniGame::At(g->ant);
    Down(p);
    EXPECT_EQ(g->count, hits + 1);
    EXPECT_FALSE(g->ant->Enabled());
    Up(p);
    Tap(p);  // where it was: nothing to tap
    EXPECT_EQ(g->count, hits + 1);
    Frames(21);
    EXPECT_FALSE(g->ant->Enabled());
    Frames(4);
    EXPECT_TRUE(g->ant->Enabled()) << "back 0.45 s after the hit";
    EXPECT_NE(g->at, hole);
  }
  // Any number of misses later, the ant can still be caught to the end.
  for (int i = 0; i < 20; i++) Tap(g->holes[size_t((g->at + 3) % 6)] + Vec3{0, -0.2f, 0});
  EXPECT_EQ(g->count, 3);
  PlayOutTaps();
  EXPECT_GE(g->count, 8);
}

// Input given to the screen when nothing should play: the intro popup (taps, drags, "PLAY"
// pressed again and the back key), a popup standing for a pause with the clock stopped, and
// the reward. Each game here must start once, score nothing then, and still reach its goal.
TEST_F(MemorySqueezePeekTest, InputOutsidePlayReachesNoGameAndNothingStartsTwice) {
  struct Case {
    int after;
    size_t sprites;  // what one Setup puts under the game root
  } cases[] = {{5, 12}, {9, 3}, {10, 7}, {14, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    OpenAfter(c.after);
    Scribble();
    EXPECT_FALSE(S->game->Ready);
    ASSERT_NE(Popup::Top(), nullptr);

    // The back key, then "PLAY" pressed where it was while the popup goes, twice.
    Vec3 play = Btn::Find("mg_play")->node->Position();
    Frame([] { eng::Input::BackKey(); });
    Tap(play);
    Tap(play);
    Seconds(0.6f);
    ASSERT_TRUE(S->game->Ready);
    EXPECT_EQ(Shown<MiniGameScreen>(), S) << "the back key started the game, it did not leave";
    EXPECT_EQ(S->game->root->ChildCount(), c.sprites);
    EXPECT_EQ(S->game->count, 0);

    // A pause: a popup over the game and the clock stopped. Its taps reach nothing.
    Popup* pause = Popup::Open("PAUSE", 6, 6);
    Time::timeScale = 0;
    for (int i = 0; i < 4; i++) Perform(S->BotNext());
    Scribble();
    EXPECT_EQ(S->game->count, 0);
    pause->Close();
    Time::timeScale = 1;
    Seconds(0.4f);
    ASSERT_EQ(Popup::Top(), nullptr);

    PlayOutTaps();
    int won = S->game->count;
    EXPECT_GE(won, S->game->goal);

    // The reward: taps and drags on the game beneath reach it no more.
    Seconds(1.5f);
    ASSERT_NE(Btn::Find("mg_next"), nullptr);
    Scribble();
    EXPECT_EQ(S->game->count, won);
    EXPECT_EQ(S->game->root->ChildCount(), c.sprites);
    EXPECT_TRUE(S->BotNext().IsNone());
    EXPECT_FALSE(S->hint);
    Leave();
  }
}

}  // namespace

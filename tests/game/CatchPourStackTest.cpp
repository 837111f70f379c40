// The catch, pour and stack games: fruit caught at the basket's very edge and fruit that falls
// past it, the basket's reach, short pours that add up and a glass held past full, pancakes
// dropped far out that still land on the stack, scoops that land centred wherever they were
// let go, and each game played to its goal by its own moves after a long while of misses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>

#include "Screens/MiniGames/FruitCatch.h"
#include "Screens/MiniGames/IceCreamTower.h"
#include "Screens/MiniGames/MilkPour.h"
#include "Screens/MiniGames/PancakeStack.h"
#include "game/MiniGameFixture.h"

namespace {

struct CatchPourStackTest : MiniGameTest {
  void SetUp() override {
    MiniGameTest::SetUp();
    // A glass and a jug of the real proportions, so the milk has a height to fill and a spout
    // to run from, and a pour loop to listen for.
    Png("mg_glass", 320, 443);
    Png("mg_jug", 260, 260);
    Sounds({"pour"}, 0.5f);
  }

  static bool PourPlaying() {
    auto& loops = Sfx::I()->loops;
    auto it = loops.find("pour");
    return it != loops.end() && it->second->IsPlaying();
  }
};

// The moves a slider game makes `x` its pancake's or scoop's position in the frame a tap lands,
// sliding right at `speed` units per second.
void SlideTo(SpriteRenderer* moving, float& dir, float x, float speed) {
  dir = 1;
  Vec3 p = moving->node->LocalPosition();
  moving->node->SetLocalPosition({x - speed / 60, p.y, 0});
}

// FruitCatch

TEST_F(CatchPourStackTest, FruitAtTheBasketsEdgeIsCaughtAndFruitFallingPastCostsNothing) {
  auto* g = Start<FruitCatch>(2);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->goal, 10);
  EXPECT_FLOAT_EQ(g->by, MiniGame::PlayBot() + 1.3f);
  struct Case {
    float dx;
    bool caught;
  } cases[] = {{1.61f, false}, {-2.5f, false}, {1.55f, true}, {-1.59f, true}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    // Only this fruit in the air, just above the rim, over the still basket.
    for (auto& r : g->fruit)
      if (r) r->node->Destroy();
    g->fruit.clear();
    g->spawn = 0;
    Frame();
    int before = g->count;
    Ref<SpriteRenderer> f =
        g->Spr("f_cookie", {g->basket->node->Position().x + c.dx, g->by + 0.62f, 0}, 1.9f, 55);
    g->fruit.push_back(f);

    Frame();
    EXPECT_EQ(g->count, before + (c.caught ? 1 : 0)) << "caught at once, in the frame it passes the rim";
    if (!c.caught) {
      EXPECT_TRUE(f);
      // 2.1 units lower it has fallen past and goes in a white puff.
      Seconds(0.6f);
      EXPECT_TRUE(f);
      EXPECT_EQ(Particles(200), 0);
      Seconds(0.1f);
      EXPECT_GT(Particles(200), 0);
    }
    Frame();
    EXPECT_FALSE(f);
    EXPECT_TRUE(g->fruit.empty());
    EXPECT_EQ(g->count, before + (c.caught ? 1 : 0)) << "a miss costs nothing";
  }
}

TEST_F(CatchPourStackTest, TheBasketTrailsTheHeldFingerWithinItsReach) {
  auto* g = Start<FruitCatch>(2);
  ASSERT_NE(g, nullptr);
  Node* b = g->basket->node;
  struct Case {
    float finger, want;
  } cases[] = {{-5.3f, -4.3f}, {5.3f, 4.3f}, {1.7f, 1.7f}};
  for (const Case& c : cases) {
    Vec3 at{c.finger, MiniGame::Mid(), 0};
    Down(at);
    Frame();
    float first = b->Position().x;
    Seconds(1);
    EXPECT_NEAR(b->Position().x, c.want, 1e-3f) << c.finger;
    EXPECT_FLOAT_EQ(b->Position().y, g->by);
    Up(at);
    EXPECT_NE(first, c.want) << "it eases over, not jumps";
  }
  // With the finger up it stays where it was left.
  Seconds(1);
  EXPECT_NEAR(b->Position().x, 1.7f, 1e-3f);
}

// MilkPour

TEST_F(CatchPourStackTest, ShortPoursNeverFillAGlassButAddUpOnTheSameGlass) {
  auto* g = Start<MilkPour>(4);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->goal, 3);
  SpriteRenderer* glass = g->glasses[0];
  float gh = glass->sprite->Size().y * glass->node->LocalScale().y;
  EXPECT_NEAR(std::max(gh, glass->sprite->Size().x * glass->node->LocalScale().x), 3, 1e-4f);
  Node* milk = g->fills[0]->node;
  EXPECT_NEAR(milk->LocalScale().y, 0.01f, 1e-5f);

  // Three pours of 0.3 s: 0.9 s in all, never enough.
  Vec3 at{2, MiniGame::Mid(), 0};
  for (int i = 0; i < 3; i++) {
    Down(at);
    Seconds(0.3f - 1.0f / 60);
    EXPECT_TRUE(PourPlaying());
    EXPECT_GT(g->jug->node->LocalRotation(), 20);
    EXPECT_TRUE(g->stream->Enabled());
    EXPECT_LT(std::abs(g->stream->node->Position().x - glass->node->Position().x), 1) << "over the glass";
    Up(at);
    EXPECT_FALSE(g->stream->Enabled());
    Seconds(0.3f);
    EXPECT_FALSE(PourPlaying());
    EXPECT_NEAR(g->jug->node->LocalRotation(), 0, 0.1f);
  }
  EXPECT_EQ(g->count, 0);
  EXPECT_EQ(g->cur, 0);
  EXPECT_NEAR(g->lvl, 0.55f * 0.9f, 1e-3f);
  // The milk stands on the glass's bottom at 0.85 of its height per full level.
  float h = 0.85f * gh * g->lvl;
  EXPECT_NEAR(milk->LocalScale().y, h, 1e-3f);
  EXPECT_NEAR(milk->Position().y - h / 2, glass->node->Position().y - 0.42f * gh, 1e-3f);

  // A fourth short pour takes it past the mark: the release fills this glass, and the jug
  // moves on to the next.
  Down(at);
  Seconds(0.3f - 1.0f / 60);
  EXPECT_EQ(g->count, 0) << "not while still pouring";
  Up(at);
  EXPECT_EQ(g->count, 1);
  EXPECT_EQ(g->cur, 1);
  EXPECT_EQ(g->lvl, 0);
  EXPECT_NEAR(milk->LocalScale().y, h * 0.3f / 0.9f + h, 0.02f) << "the full glass keeps its milk";
  Seconds(0.4f);
  EXPECT_NEAR((g->jug->node->Position() - g->glasses[1]->node->Position() - Vec3{0.9f, 2.6f, 0}).Length(), 0,
              1e-3f);
}

TEST_F(CatchPourStackTest, PouringOnPastFullCountsOnceAndAfterTheThirdNothingPours) {
  auto* g = Start<MilkPour>(4);
  ASSERT_NE(g, nullptr);
  Vec3 at{0, MiniGame::Mid(), 0};

  // Held on, the first glass fills to the top in 1/0.55 s and counts once; the pour goes on
  // into the next glass.
  Down(at);
  Seconds(1.9f);
  EXPECT_EQ(g->count, 1);
  EXPECT_EQ(g->cur, 1);
  EXPECT_FALSE(g->stream->Enabled()) << "no stream while the jug moves on";
  Seconds(0.4f);
  EXPECT_TRUE(g->stream->Enabled());
  // The glass's height as fitted (it may be squashing now).
  Vec2 gs = g->glasses[0]->sprite->Size();
  float gh = 3 * gs.y / std::max(gs.x, gs.y);
  EXPECT_NEAR(g->fills[0]->node->LocalScale().y, 0.85f * gh, 1e-3f) << "no higher than full";

  // Two more glasses, still without letting go; then holding on does nothing.
  Seconds(3.3f);
  EXPECT_EQ(g->count, 3);
  EXPECT_EQ(g->cur, 3);
  EXPECT_TRUE(g->Done());
  Seconds(0.4f);
  EXPECT_FALSE(PourPlaying()) << "silent after the third glass, finger still down";
  EXPECT_NEAR(g->jug->node->LocalRotation(), 0, 1e-3f) << "the jug stands up again";
  for (SpriteRenderer* m : g->fills) EXPECT_NEAR(m->node->LocalScale().y, 0.85f * gh, 1e-3f);
  Up(at);
  Seconds(1);
  EXPECT_EQ(g->count, 3);
  EXPECT_TRUE(S->finished);
}

// PancakeStack

TEST_F(CatchPourStackTest, EveryPancakeLandsOnTheStackKeepingTwoFifthsOfItsOffset) {
  auto* g = Start<PancakeStack>(11);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->goal, 6);
  EXPECT_FLOAT_EQ(g->baseY, MiniGame::PlayBot() + 1.4f);

  // Untouched it slides to and fro within its turns and never drops.
  float most = 0;
  for (int f = 0; f < 8 * 60; f++) {
    Frame();
    most = std::max(most, std::abs(g->moving->node->Position().x));
  }
  EXPECT_GT(most, 3.7f);
  EXPECT_LT(most, 3.8f + 3.2f / 60 + 1e-4f);
  EXPECT_EQ(g->count, 0);
  EXPECT_FALSE(g->dropping);

  // Tapped anywhere at x (the far edges too), it lands at 0.4 x, one layer higher each time.
  const float xs[] = {3, -3.8f, 0, 3.8f, -1, 2.5f};
  for (int k = 0; k < 6; k++) {
    SCOPED_TRACE(k);
    SpriteRenderer* p = g->moving;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sortingOrder, 30 + k);
    SlideTo(p, g->dir, xs[k], PancakeStack::Slide);
    Vec3 far{-4.5f, MiniGame::PlayTop() - 2, 0};
    Down(far);
    Up(far);
    EXPECT_TRUE(g->dropping);
    EXPECT_EQ(g->count, k) << "it counts when it lands";
    Seconds(0.5f);
    EXPECT_EQ(g->count, k + 1);
    ASSERT_EQ(g->stack.size(), size_t(k + 1));
    EXPECT_EQ(g->stack.back().Get(), p);
    EXPECT_NEAR((p->node->Position() - Vec3{0.4f * xs[k], g->baseY + 0.45f * float(k), 0}).Length(), 0,
                1e-3f);
  }

  // The sixth ends it: no seventh pancake, and taps change nothing.
  EXPECT_TRUE(g->Done());
  EXPECT_EQ(g->moving, nullptr);
  Tap({0, 0, 0});
  Seconds(1);
  EXPECT_EQ(g->count, 6);
  EXPECT_EQ(Named("mg_pancake").size(), 6u);
}

// IceCreamTower

TEST_F(CatchPourStackTest, ScoopsTakeTurnsAndLandCentredOnTheConeWhereverTheyWereLetGo) {
  auto* g = Start<IceCreamTower>(13);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->goal, 5);
  Vec3 cone = g->cone->node->Position();
  EXPECT_NEAR(cone.y, MiniGame::PlayBot() + 2, 1e-4f);

  const float xs[] = {3, -3.6f, 0.3f, 3.6f, -2};
  const char* want[] = {"mg_scoop_pink", "mg_scoop_mint", "mg_scoop_vanilla", "mg_scoop_pink",
                        "mg_scoop_mint"};
  for (int k = 0; k < 5; k++) {
    SCOPED_TRACE(k);
    SpriteRenderer* s = g->moving;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->node->name, want[k]);
    EXPECT_EQ(s->sortingOrder, 30 + k);
    SlideTo(s, g->dir, xs[k], IceCreamTower::Slide);
    Tap({4, -4, 0});
    EXPECT_EQ(g->n, k + 1);
    EXPECT_EQ(g->count, k) << "it counts when it lands";
    Seconds(0.5f);
    EXPECT_EQ(g->count, k + 1);
    EXPECT_NEAR((s->node->Position() - cone - Vec3{0, 1.3f + 1.15f * float(k), 0}).Length(), 0, 1e-3f);
  }

  EXPECT_TRUE(g->Done());
  EXPECT_EQ(g->moving, nullptr);
  Tap({0, 0, 0});
  Seconds(1);
  EXPECT_EQ(g->count, 5);
  EXPECT_EQ(g->n, 5);
  int scoops = 0;
  for (const char* k : IceCreamTower::S2) scoops += int(Named(k).size());
  EXPECT_EQ(scoops, 5);
}

// All four

// After a long while with no touch (most fruit missed), each game is still played to its
// goal by the moves its own Bot gives, through the finger.
TEST_F(CatchPourStackTest, EachGameReachesItsGoalByItsOwnMovesAfterAnyNumberOfMisses) {
  struct Case {
    int after;
    const std::type_info& type;
    int goal;
    Food::K move;
    int moves;  // 0: at least `goal`
  } cases[] = {
      {2, typeid(FruitCatch), 10, Food::K::Hold, 0},
      {4, typeid(MilkPour), 3, Food::K::Hold, 3},
      {11, typeid(PancakeStack), 6, Food::K::Tap, 6},
      {13, typeid(IceCreamTower), 5, Food::K::Tap, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    ASSERT_NE(StartAs(c.after, c.type), nullptr);
    EXPECT_EQ(S->game->goal, c.goal);
    Seconds(30);
    int idle = S->game->count;
    if (auto* fc = dynamic_cast<FruitCatch*>(S->game.get())) {
      // Fruit falling straight into the parked basket counts; the rest went past.
      EXPECT_LT(idle, c.goal);
      EXPECT_GT(fc->fruit.size(), 0u);
      EXPECT_LE(fc->fruit.size(), 7u) << "missed fruit is let go";
    } else {
      EXPECT_EQ(idle, 0);
    }

    int moves = PlayOutMoves(c.move, 120);
    EXPECT_GE(S->game->count, c.goal);
    if (c.moves)
      EXPECT_EQ(moves, c.moves) << "every move scores";
    else
      EXPECT_GE(moves, c.goal - idle);
    EXPECT_TRUE(S->BotNext().IsNone());
    Leave();
  }
}

}  // namespace

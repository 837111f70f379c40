// What the pour and the candle show while they are played: the pour's good range on the bottle
// and the jug's stream while it is held; the candle's flame dwindling with the blowing and the
// breeze from the finger, also from the hint hand's demonstrated hold, which blows nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "Core/Fx.h"
#include "game/ExtrasFixture.h"

namespace {

constexpr float Tol = 0.02f;
constexpr int BreezeOrder = 77;

struct ExtraShowTest : ExtrasFixture {
  static void Hold(Vec3 p, int frames) {
    for (int i = 0; i < frames; i++) Move(p);
  }
  // Breeze puffs in flight.
  static int Breeze() {
    int n = 0;
    for (const Fx::P& q : Fx::Live()) n += q.r && q.r->sortingOrder == BreezeOrder;
    return n;
  }
};

}  // namespace

TEST_F(ExtraShowTest, PourMarksTheGoodRangeAndPoursFromAJugWhileHeld) {
  Open(5);
  auto* step = RunExtra<PourStep>(Extra::Pour);
  Frames(30);
  Vec3 b = step->bottle->node->Position();
  Bounds bottle = step->bottle->WorldBounds();
  float h = bottle.Size().y, bottom = bottle.Min().y;

  // The band covers exactly the juice heights that are judged good.
  ASSERT_TRUE(step->band);
  Node* band = step->band->Find("band");
  ASSERT_NE(band, nullptr);
  Bounds range = band->Get<SpriteRenderer>()->WorldBounds();
  EXPECT_NEAR(range.Min().y, bottom + h * 0.92f * (step->line - 0.1f), Tol);
  EXPECT_NEAR(range.Max().y, bottom + h * 0.92f * (step->line + 0.12f), Tol);

  // Held: the jug tips and its stream runs from above the bottle down to the juice.
  ASSERT_TRUE(step->stream && step->jug);
  EXPECT_FALSE(step->stream->Enabled()) << "no stream before the hold";
  Down(b);
  Hold(b, 60);
  EXPECT_GT(step->jug->node->LocalRotation(), 30);
  ASSERT_TRUE(step->stream->Enabled());
  Bounds stream = step->stream->WorldBounds();
  EXPECT_GT(stream.Min().y + stream.Size().y, bottle.Max().y);
  EXPECT_NEAR(stream.Min().y, step->fill->WorldBounds().Max().y, Tol);
  EXPECT_NEAR(stream.center.x, b.x, Tol);

  // Judged: the stream stops and the range goes; the bottle keeps its juice.
  Up(b);
  Frames(2);
  EXPECT_FALSE(step->stream->Enabled());
  EXPECT_FALSE(step->band);
  ASSERT_TRUE(StepEnds());
}

TEST_F(ExtraShowTest, CandleFlameDwindlesWithTheBlowingAndTheBreezeShowsWhatBlows) {
  Open(13);
  auto* step = RunExtra<CandleStep>(Extra::Candle);
  Frames(30);
  Vec3 c = step->candle->node->Position();
  Tap(c + Vec3{1.5f, 0, 0});
  ASSERT_EQ(step->stage, 1);
  Node* flame = step->candle->node->Find("flame");
  ASSERT_NE(flame, nullptr);
  SpriteRenderer* f = flame->Get<SpriteRenderer>();
  EXPECT_GT(f->WorldBounds().center.y, c.y) << "on the wick";
  float lit = f->WorldBounds().Size().y;

  // The hint hand's hold sends a breeze to the flame but blows nothing.
  L->ShowHint();
  int seen = 0;
  for (int i = 0; i < 150; i++) {
    Frame();
    seen = std::max(seen, Breeze());
  }
  EXPECT_GT(seen, 0);
  EXPECT_EQ(step->blow, 0);
  L->HideHint();

  // Held below the box: the breeze flies and the flame dwindles as the blowing adds up.
  Frames(30);
  Down(L->WorkCenter);
  Hold(L->WorkCenter, 20);
  EXPECT_GT(Breeze(), 0);
  float early = f->WorldBounds().Size().y;
  Hold(L->WorkCenter, 20);
  float late = f->WorldBounds().Size().y;
  EXPECT_LT(early, lit);
  EXPECT_LT(late, early);

  // Blown out: the flame goes with it.
  Hold(L->WorkCenter, 20);
  EXPECT_EQ(step->stage, 2);
  Frame();
  EXPECT_EQ(step->candle->node->Find("flame"), nullptr);
  Up(L->WorkCenter);
}

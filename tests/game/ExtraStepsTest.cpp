// The interactive extras on a real level screen, played with the finger: the pour and its good
// range, the shake's three taps, the ant, the candle's tap and hold, the rub for sprinkles and
// for the shine, each also played by its own bot answers; and the bad input that must never
// leave a step unable to finish (a pause mid-hold, many taps in one frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Pointer.h"
#include "Core/Tw.h"
#include "engine/Input.h"
#include "game/ExtrasFixture.h"

namespace {

// World units for positions and sizes; the checks that the shaken box and its food are restored
// use a much tighter 1e-5 instead.
constexpr float Tol = 0.01f;

// Depth is ignored, so sprites on different z planes still compare by where they are seen on
// screen.
float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

// Counts the node itself as well as its whole subtree, so a match at the root adds one.
int CountNamed(const Node* n, const std::string& name) {
  int c = n->name == name;
  for (auto& ch : n->Children()) c += CountNamed(ch.get(), name);
  return c;
}

// A test opens a level, puts one extra on it as L->step, then drives it by finger or by the bot's
// answers. The raw step pointer is read only until the step ends; what must outlive it, or go with
// it, is held in a Ref, which turns false once its object is destroyed.
struct ExtraStepsTest : ExtrasFixture {
  // Asks for a fresh answer before each action, since the answer changes as the step advances. An
  // empty answer still uses up one of the tries, and the ten frames after it give the step time to
  // become playable. The cap keeps a step that never finishes from looping forever; StepEnds then
  // gives the verdict.
  bool BotFinishesStep(int maxActions = 20) {
    for (int i = 0; i < maxActions && L->step; i++) {
      Perform(L->BotNext());
      Frames(10);
    }
    return StepEnds();
  }
  // Frames with the finger held down at `p`, each delivering a move to the same point.
  static void Hold(Vec3 p, int frames) {
    for (int i = 0; i < frames; i++) Move(p);
  }
  static void Resume() {
    // The back key has to arrive within a frame to be handled; it closes the pause popup, and the
    // 30 frames after it let the step react to whatever changed meanwhile.
    Frame([] { eng::Input::BackKey(); });
    Frames(30);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// PourStep

TEST_F(ExtraStepsTest, PourIsJudgedWhereThePressEnds) {
  // How much the level rises in one frame at 60 frames a second.
  constexpr float PerFrame = PourStep::Rate / 60;
  struct Case {
    const char* what;
    float stopAt;  // 0 for holding on until it overflows
    bool good;
  } cases[] = {
      {"released at 0.69", 0.69f, false},  {"released at 0.71", 0.71f, true},
      {"released at 0.91", 0.91f, true},   {"released at 0.93", 0.93f, false},
      {"held 2.6 s: overflows", 0, false},
  };
  // The stops lie 0.01 either side of the good range's ends, 0.7 and 0.92, so a small shift of
  // either limit fails a case. The last case never lets go in time and must be ended by the step
  // itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(5);
    auto* step = RunExtra<PourStep>(Extra::Pour);
    Frames(30);
    Ref<SpriteRenderer> bottle = step->bottle;
    ASSERT_TRUE(bottle);
    Vec3 b = bottle->node->Position();
    EXPECT_NEAR(bottle->WorldBounds().Size().y, std::min(0.8f * L->WorkH, 4.2f), Tol);
    double before = Time::realtime;

    Down(b);
    if (c.stopAt > 0) {
      // One step per frame held, the press's own frame included.
      int n = int(std::lround(c.stopAt / PerFrame));
      Hold(b, n - 1);
      // Rounding to whole frames can miss stopAt by up to half a frame's rise. The next check
      // makes sure that this has not carried the level over a limit, for example from 0.69 to
      // above 0.7, which would make the case test the wrong side.
      ASSERT_NEAR(step->level, c.stopAt, PerFrame);
      ASSERT_EQ(step->level > 0.7f && step->level < 0.92f, c.good);
      EXPECT_TRUE(LoopOn("pour"));
      Up(b);
    } else {
      Hold(b, int(2.6f * 60));
      // The level stops exactly at Overflow and the pour is judged with the finger still down, so
      // the Up that follows must change nothing.
      EXPECT_FLOAT_EQ(step->level, PourStep::Overflow);
      EXPECT_TRUE(step->released) << "ends while still held";
      Up(b);
    }
    EXPECT_TRUE(step->released);
    float level = step->level;
    Frames(2);
    EXPECT_FALSE(LoopOn("pour"));
    // Exactly one of the two sounds tells the verdict: "tada" for a good pour, "ding" for any
    // other.
    EXPECT_EQ(Played("tada", before), c.good);
    EXPECT_EQ(Played("ding", before), !c.good);

    // The juice stands as high as it was poured, inside the bottle.
    Ref<SpriteRenderer> juice = step->fill;
    ASSERT_TRUE(juice);
    // Full juice reaches 92% of the bottle's height, so a level of 0.71 in a bottle 4.2 high
    // stands at 4.2 x 0.71 x 0.92, about 2.74. A level above 1 is drawn as full, which keeps an
    // overflow inside the bottle.
    EXPECT_NEAR(juice->WorldBounds().Size().y, bottle->WorldBounds().Size().y * std::min(level, 1.0f) * 0.92f,
                Tol);
    EXPECT_NEAR(juice->WorldBounds().Min().y, bottle->WorldBounds().Min().y, Tol);

    // Aside: half size, beside the box on the right, the box's from now on.
    ASSERT_TRUE(StepEnds());
    ASSERT_TRUE(bottle) << "the bottle outlives its step";
    Node* group = bottle->node->Parent();
    EXPECT_EQ(group->name, "bottleGroup");
    EXPECT_EQ(group->Parent(), L->box->root);
    EXPECT_TRUE(juice->node->IsChildOf(group)) << "the juice goes with the bottle";
    EXPECT_LT(Dist(group->Position(), Extras::Beside(*L, true) + Vec3{0, 0.55f, 0}), Tol);
    EXPECT_NEAR(group->LocalScale().x, 0.5f, Tol);
    EXPECT_GT(juice->sortingOrder, 60) << "in front of the lid to come";
    // The bottle is drawn directly over its juice, so the two must keep neighbouring orders when
    // they move in front of the lid.
    EXPECT_EQ(bottle->sortingOrder, juice->sortingOrder + 1);
  }
}

TEST_F(ExtraStepsTest, PressAwayFromTheBottleFillsNothing) {
  Open(5);
  auto* step = RunExtra<PourStep>(Extra::Pour);
  Frames(30);
  // Far enough to the side to miss the bottle, at the same height, so only the distance can be the
  // reason that nothing pours.
  Vec3 away = step->bottle->node->Position() + Vec3{2.7f, 0, 0};
  Down(away);
  Hold(away, 60);
  Up(away);
  Frames(5);
  EXPECT_FALSE(step->holding);
  EXPECT_EQ(step->level, 0);
  EXPECT_FALSE(step->released);
  EXPECT_EQ(L->step, step);
}

// The app goes to the background mid-pour: the release happens while the level is paused.
TEST_F(ExtraStepsTest, PourPausedMidHoldEndsWhenPlayResumes) {
  Open(5);
  auto* step = RunExtra<PourStep>(Extra::Pour);
  Frames(30);
  Vec3 b = step->bottle->node->Position();
  Down(b);
  Hold(b, 60);
  ASSERT_TRUE(LoopOn("pour"));
  L->AutoPause();
  Hold(b, 30);
  ASSERT_TRUE(L->paused);
  // Taken after half a second of holding under the pause, then compared both after the release and
  // after resuming: neither may add juice.
  float level = step->level;
  EXPECT_FALSE(LoopOn("pour")) << "no pouring sound over the pause popup";
  Up(b);
  Frames(30);
  EXPECT_FLOAT_EQ(step->level, level);

  double before = Time::realtime;
  Resume();
  ASSERT_FALSE(L->paused);
  EXPECT_TRUE(step->released) << "the release seen on resuming ends the pour";
  EXPECT_FLOAT_EQ(step->level, level);
  // About a second of pouring ends outside the good range, hence "ding"; the release made during
  // the pause is judged like any other.
  EXPECT_TRUE(Played("ding", before));
  EXPECT_FALSE(LoopOn("pour"));
  EXPECT_TRUE(StepEnds());
}

// ---------------------------------------------------------------------------------------------
// ShakeStep

TEST_F(ExtraStepsTest, ShakeCountsThreeTapsInsideTheBoxAndPutsTheBoxBack) {
  struct Case {
    const char* what;
    int perFrame;  // taps delivered at once
    int gap;       // frames between deliveries
  } cases[] = {
      {"three quick taps", 1, 4},
      {"ten taps in one frame", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(6);
    Fill("Pastery");
    auto* step = RunExtra<ShakeStep>(Extra::Shake);
    Frames(40);
    Node* box = L->box->root;
    Vec3 rest = box->LocalPosition();
    // Ends up with the food of the last filled slot, since slot 0 may be empty; its scale is
    // compared with slotScale after the shake.
    Food* piece = L->box->slots[0]->item.Get();
    for (auto& s : L->box->slots)
      if (s->item) piece = s->item.Get();
    ASSERT_NE(piece, nullptr);

    Tap({0, L->box->World().y - 0.5f, 0});
    EXPECT_EQ(step->taps, 0) << "a tap below the box";

    double before = Time::realtime;
    if (c.perFrame == 1) {
      for (int i = 0; i < 3; i++) {
        Tap(L->box->Center());
        Frames(c.gap);
      }
    } else {
      // Calls the step directly with no frame in between, so the count has to stop at three inside
      // the handler itself and cannot rely on a later update.
      for (int i = 0; i < c.perFrame; i++) step->OnTapWorld(L->box->Center());
    }
    EXPECT_EQ(step->taps, 3);
    EXPECT_TRUE(Played("rattle", before));
    float moved = 0;
    // The largest offset over ten frames is kept, because a swinging box passes through its
    // resting place and a single sample could catch it there.
    for (int i = 0; i < 10; i++, Frame()) moved = std::max(moved, Dist(box->LocalPosition(), rest));
    EXPECT_GT(moved, 0.01f) << "shaking";

    ASSERT_TRUE(StepEnds());
    EXPECT_TRUE(Played("perfect", before));
    Frames(30);
    EXPECT_LT(Dist(box->LocalPosition(), rest), 1e-5f) << "back in its place";
    EXPECT_NEAR(piece->node->LocalScale().x, piece->slotScale, 1e-5f);
  }
}

TEST_F(ExtraStepsTest, ShakeIgnoresTapsAfterTheThird) {
  Open(6);
  auto* step = RunExtra<ShakeStep>(Extra::Shake);
  Frames(40);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(L->BotNext().kind, Food::K::Tap);
    Perform(L->BotNext());
  }
  EXPECT_EQ(step->taps, 3);
  EXPECT_TRUE(L->BotNext().IsNone());
  // An ignored tap must start no animation; another shake would show at once as a higher count,
  // before any frame runs.
  size_t tweens = Tw::Count();
  step->OnTapWorld(L->box->Center());
  EXPECT_EQ(step->taps, 3);
  EXPECT_LE(Tw::Count(), tweens) << "no further shake";
  EXPECT_TRUE(StepEnds());
}

// ---------------------------------------------------------------------------------------------
// AntStep

TEST_F(ExtraStepsTest, AntIsShooedByATapNearItEvenWhileWalkingIn) {
  // The two distances lie on either side of a tap's reach around the ant.
  struct Case {
    float dist;
    bool shoos;
  } cases[] = {{1.4f, true}, {1.6f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dist);
    Open(9);
    auto* step = RunExtra<AntStep>(Extra::Ant);
    Ref<SpriteRenderer> ant = step->ant;
    ASSERT_TRUE(ant);
    float y = L->box->World().y - 0.2f;
    EXPECT_NEAR(ant->node->Position().y, y, Tol);
    EXPECT_GT(ant->node->Position().x, 5.4f + 0.7f) << "off screen on the right";
    EXPECT_TRUE(L->BotNext().IsNone()) << "not yet within reach";

    // Long enough for the ant to be on screen but short of its waiting place at x 2.4; the two
    // asserts below stop the test if the walk's timing no longer fits this.
    Seconds(1.2f);
    Vec3 at = ant->node->Position();
    ASSERT_GT(at.x, 2.5f) << "still walking in";
    ASSERT_LT(at.x, 5.4f);
    EXPECT_EQ(L->BotNext().kind, Food::K::Tap);
    // A light pulses under the walking ant.
    Node* light = ant->node->Find("glow");
    ASSERT_NE(light, nullptr);
    SpriteRenderer* glow = light->Get<SpriteRenderer>();
    EXPECT_LT(glow->sortingOrder, ant->sortingOrder);
    EXPECT_GT(glow->color.a, 0.8f);
    // Sent directly, with no frame after its position was read, so the walking ant is exactly this
    // far from the tap.
    step->OnTapWorld(at + Vec3{0, c.dist, 0});
    EXPECT_EQ(step->shooed, c.shoos);
    if (!c.shoos) {
      Seconds(3);
      EXPECT_EQ(L->step, step);
      EXPECT_NEAR(ant->node->Position().x, 2.4f, Tol) << "waiting below the box";
      continue;
    }
    double before = Time::realtime;
    Frame();
    EXPECT_TRUE(Played("giggle", before));
    Seconds(0.3f);
    EXPECT_NEAR(ant->node->Position().x, at.x, 0.1f) << "it stops where it was tapped";
    EXPECT_LT(glow->color.a, 0.05f) << "the light goes out once it is shooed";
    // Read before each frame, so after the loop it holds the ant's place in the last frame of the
    // step.
    float lastX = 0;
    while (L->step && ant) {
      lastX = ant->node->Position().x;
      Frame();
    }
    EXPECT_TRUE(ant->flipX);
    EXPECT_GT(lastX, 5.4f + 0.75f) << "off the screen before the step ends";
    EXPECT_FALSE(L->step);
  }
}

// ---------------------------------------------------------------------------------------------
// CandleStep

TEST_F(ExtraStepsTest, CandleLightsOnATapAndGoesOutAfterHoldingInTotal) {
  Open(13);
  auto* step = RunExtra<CandleStep>(Extra::Candle);
  Frames(30);
  Ref<SpriteRenderer> candle = step->candle;
  ASSERT_TRUE(candle);
  EXPECT_TRUE(candle->node->IsChildOf(L->box->root));
  EXPECT_LT(Dist(candle->node->Position(), L->box->Center() + Vec3{0, 0.5f, 0}), Tol);
  EXPECT_NEAR(candle->WorldBounds().Size().y, 2, Tol);

  // Holding before it is lit blows nothing, and a tap too far away lights nothing.
  Down(L->WorkCenter);
  // A full second, as long as the two puffs below together, so only the unlit candle can be why
  // nothing is blown.
  Hold(L->WorkCenter, 60);
  Up(L->WorkCenter);
  // Just beyond the reach; the tap at 1.5 below is just within it.
  Tap(candle->node->Position() + Vec3{1.7f, 0, 0});
  EXPECT_EQ(step->stage, 0);
  EXPECT_EQ(step->blow, 0);

  Vec3 c = candle->node->Position() + Vec3{1.5f, 0, 0};
  Tap(c);
  ASSERT_EQ(step->stage, 1);
  EXPECT_EQ(candle->sprite, Art::S("p_candle_lit"));

  // Two half-second puffs: the first leaves it lit, the second blows it out.
  EXPECT_EQ(step->blow, 0) << "the lighting tap itself blows nothing";
  Down(L->WorkCenter);
  // The press counts as a frame too, so 1 + 29 frames make 0.5 s. The second puff brings the total
  // to 60 frames, about 1 s, which must reach the blow time while the finger is still down.
  Hold(L->WorkCenter, 29);
  EXPECT_TRUE(LoopOn("blow"));
  Up(L->WorkCenter);
  EXPECT_NEAR(step->blow, 0.5f, 0.02f);
  Frames(30);
  EXPECT_EQ(step->stage, 1) << "released before the hold time: still lit";
  EXPECT_FALSE(LoopOn("blow"));
  EXPECT_NEAR(step->blow, 0.5f, 0.02f) << "kept for the next puff";

  double before = Time::realtime;
  Down(L->WorkCenter);
  Hold(L->WorkCenter, 29);
  EXPECT_EQ(step->stage, 2);
  EXPECT_EQ(candle->sprite, Art::S("p_candle"));
  EXPECT_FALSE(LoopOn("blow"));
  Up(L->WorkCenter);
  Frames(2);
  EXPECT_TRUE(Played("tada", before));
  EXPECT_TRUE(StepEnds());
  Frame();
  EXPECT_FALSE(candle) << "the candle goes with its step";
}

TEST_F(ExtraStepsTest, CandleHeldThroughAPauseGoesOutAfterResuming) {
  Open(13);
  auto* step = RunExtra<CandleStep>(Extra::Candle);
  Frames(30);
  Vec3 c = step->candle->node->Position();
  Down(c);
  Frame();
  ASSERT_EQ(step->stage, 1) << "lit by the press";
  Hold(c, 20);
  L->AutoPause();
  // Another second of holding would blow the candle out if paused frames counted, so the blow
  // staying below BlowTime proves that they do not.
  Hold(c, 60);
  ASSERT_TRUE(L->paused);
  float blow = step->blow;
  EXPECT_LT(blow, CandleStep::BlowTime);
  EXPECT_FALSE(LoopOn("blow")) << "no blowing sound over the pause popup";

  // Only the back key's own frame, without the wait in Resume, so the same unbroken press carries
  // on blowing straight away.
  Frame([] { eng::Input::BackKey(); });
  ASSERT_FALSE(L->paused);
  Hold(c, 60);
  EXPECT_EQ(step->stage, 2) << "still held after the pause: blown out";
  Up(c);
  EXPECT_TRUE(StepEnds());
}

// ---------------------------------------------------------------------------------------------
// RubStep

TEST_F(ExtraStepsTest, RubAdvancesOnlyWhileRubbingInsideTheBox) {
  Open(14);
  auto* step = RunExtra<RubStep>(Extra::Sprinkles);
  Frames(40);
  Vec3 c = L->box->Center();
  Vec3 below{0, L->box->World().y - 1, 0};

  // Outside the box
  Down(below);
  // The finger really travels here, up to 2 units each way, so its place outside the box is the
  // only reason for no progress.
  for (int i = 0; i < 60; i++) Move(below + Vec3{2 * std::sin(i * 0.2f), 0, 0});
  Up(below);
  EXPECT_EQ(step->progress, 0);
  // Holding still inside
  Down(c);
  Hold(c, 60);
  Up(c);
  EXPECT_EQ(step->progress, 0);
  // Taps from one end of the box to the other: no travel while pressed
  for (int i = 0; i < 6; i++) Tap(c + Vec3{i % 2 ? 3.0f : -3.0f, 0, 0});
  EXPECT_EQ(step->progress, 0);
  EXPECT_EQ(CountNamed(L->box->foodRoot, "sprinkle"), 0);

  // Two seconds of steady rubbing at one unit per second: 2 x 0.09 + 2 x 0.1.
  Vec3 from = c - Vec3{1, 0, 0};
  Down(from);
  for (int i = 1; i <= 120; i++) Move(from + Vec3{i / 60.0f, 0, 0});
  EXPECT_TRUE(LoopOn("shake_loop"));
  // Released one unit back from the last move, which ended at c + 1. That jump must not count as
  // rubbing, or progress would be 0.48 instead of 0.38.
  Up(c);
  Frame();
  EXPECT_NEAR(step->progress, 0.38f, 0.01f);
  EXPECT_FALSE(LoopOn("shake_loop"));
  int sprinkles = CountNamed(L->box->foodRoot, "sprinkle");
  EXPECT_GT(sprinkles, 30);
  EXPECT_LT(sprinkles, 90);

  EXPECT_TRUE(BotFinishesStep());
  EXPECT_GE(CountNamed(L->box->foodRoot, "sprinkle"), sprinkles) << "the sprinkles stay on the food";
}

TEST_F(ExtraStepsTest, ShineRubSweepsTheClosedLid) {
  Open(4);
  CloseLid();
  auto* step = RunExtra<RubStep>(Extra::Shine);
  Frames(40);
  ASSERT_NE(step->tool.Get(), nullptr);
  EXPECT_EQ(step->tool->sortingOrder, 210);
  double before = Time::realtime;
  Vec3 c = L->box->Center();
  Down(c);
  // Stops as soon as the rub is complete; the cap of 600 frames, 10 s, ends the loop if progress
  // stalls, and the assert below then reports it.
  for (int i = 0; i < 600 && step->progress < 1; i++) Move(c + Vec3{2 * std::sin(0.15f * i), 0, 0});
  Up(c);
  ASSERT_GE(step->progress, 1);
  bool swept = false;
  while (L->step) {
    // Looked for in every frame and remembered, because the band need not still be there when the
    // step ends.
    swept |= L->box->lid->Find("shine") != nullptr;
    Frame();
  }
  EXPECT_TRUE(swept) << "a light band over the lid";
  EXPECT_TRUE(Played("shine", before));
  EXPECT_TRUE(Played("tada", before));
  // The shine is played by the same step class as the sprinkles but must leave none on the food.
  EXPECT_EQ(CountNamed(L->box->foodRoot, "sprinkle"), 0);
}

// Every interactive extra played with its own bot answers only.
TEST_F(ExtraStepsTest, BotPlaysEveryInteractiveExtra) {
  struct Case {
    int level;
    Extra e;
    bool lid;
  } cases[] = {{5, Extra::Pour, false},    {6, Extra::Shake, false},      {9, Extra::Ant, false},
               {13, Extra::Candle, false}, {14, Extra::Sprinkles, false}, {11, Extra::Shine, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Open(c.level);
    if (c.lid) CloseLid();
    auto* step = Run(Extras::Make(c.e));
    // A bad pour ends its step as well, so finishing alone would not show that the bot aims well;
    // the pour's verdict is checked separately, right after the bot's hold.
    if (auto* pour = dynamic_cast<PourStep*>(step)) {
      Frames(30);
      Perform(L->BotNext());
      EXPECT_TRUE(pour->Good()) << "the bot's hold ends at the line: " << pour->level;
    }
    EXPECT_TRUE(BotFinishesStep());
  }
}

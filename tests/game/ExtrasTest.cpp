// The extras' factory and the two prop steps on a real level screen: which step each extra
// makes and when it runs, the napkin's tap, where the drag props are taken and where they are
// sent back, the ice pack's shiver, the bot's answers, and the props staying with the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Game.h"
#include "game/ExtrasFixture.h"

namespace {

// In world units, so 0.01 is one pixel at 100 pixels per unit. Checks on where a finger drop ended
// up allow 0.05 instead.
constexpr float Tol = 0.01f;

// Depth is left out, so two points that differ only in z count as the same place.
float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

// Compares by identity, not by name. A prop must be in this list while it can be dragged and be
// gone from it once it has landed.
bool Picks(const LevelScreen& L, const Food* f) {
  return std::ranges::any_of(L.pickables, [f](const Ref<Food>& r) { return r == f; });
}

struct ExtrasTest : ExtrasFixture {
  // Plays the current step with the actions it suggests until it ends.
  bool BotFinishesStep(int maxActions = 20) {
    // The step pointer is tested before each action, so no action is asked for once the step is
    // over. After the last action StepEnds still gives closing animations up to 300 frames.
    for (int i = 0; i < maxActions && L->step; i++) {
      Perform(L->BotNext());
      Frames(10);
    }
    return StepEnds();
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The factory

TEST_F(ExtrasTest, MakeBuildsTheStepOfEveryExtra) {
  enum Kind { Tap, Drag, Rub, Pour, Shake, Ant, Candle };
  struct Case {
    // A plain int, so that the table can also hold 12 and -1, which lie past both ends of the
    // extras. For those the factory must still return a step, the same napkin tap with "pop" that
    // 0 gives.
    int e;
    Kind kind;
    const char* sprite = "";
    const char* sfx = "";
    float size = 0;
    bool toLid = false, frost = false, sprinkles = false;
  } cases[] = {
      {0, Tap, "p_napkin", "pop"},
      {1, Tap, "p_napkin", "fold"},
      {2, Drag, "p_juicebox", "pop", 1.8f},
      {3, Rub},
      {4, Pour},
      {5, Shake},
      {6, Drag, "icepack", "frost", 2, false, true},
      {7, Drag, "p_note", "paper", 1.9f},
      {8, Ant},
      {9, Candle},
      {10, Rub, "", "", 0, false, false, true},
      {11, Drag, "p_bow", "ribbon", 2.2f, true},
      {12, Tap, "p_napkin", "pop"},
      {-1, Tap, "p_napkin", "pop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    std::unique_ptr<Step> s = Extras::Make(Extra(c.e));
    ASSERT_NE(s, nullptr);
    switch (c.kind) {
      case Tap: {
        auto* t = dynamic_cast<TapProp*>(s.get());
        // The cast gives null for any other step type, and the ASSERT then leaves the whole test
        // before the pointer is used, so later rows do not run.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->sprite, c.sprite);
        EXPECT_EQ(t->sfx, c.sfx);
        break;
      }
      case Drag: {
        auto* d = dynamic_cast<DragProp*>(s.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->sprite, c.sprite);
        EXPECT_EQ(d->sfx, c.sfx);
        EXPECT_FLOAT_EQ(d->size, c.size);
        EXPECT_EQ(d->toLid, c.toLid);
        // The two targets exclude each other: the bow, the one row with toLid set, must have toBox
        // off, and the other drag props the reverse.
        EXPECT_EQ(d->toBox, !c.toLid);
        EXPECT_EQ(d->frost, c.frost);
        break;
      }
      case Rub: {
        auto* r = dynamic_cast<RubStep*>(s.get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->sprinkles, c.sprinkles);
        break;
      }
      case Pour: {
        auto* p = dynamic_cast<PourStep*>(s.get());
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->line, 0.8f);
        break;
      }
      case Shake: EXPECT_NE(dynamic_cast<ShakeStep*>(s.get()), nullptr); break;
      case Ant: EXPECT_NE(dynamic_cast<AntStep*>(s.get()), nullptr); break;
      case Candle: EXPECT_NE(dynamic_cast<CandleStep*>(s.get()), nullptr); break;
    }
  }
}

TEST_F(ExtrasTest, OnlyShineAndBowWaitForTheLid) {
  for (int e = 0; e <= int(Extra::Bow); e++) {
    SCOPED_TRACE(e);
    Extra x = Extra(e);
    EXPECT_EQ(Extras::PreLid(x), x != Extra::Shine && x != Extra::Bow);
  }
}

// Whole levels played with the bot's actions: each extra in its place around the lid, and the
// finished props still with the box once the result has begun.
TEST_F(ExtrasTest, FlowRunsTheExtrasAroundTheLid) {
  struct Case {
    int level;
    // Only the end of the list is spelled out. The trays before it are checked by number alone.
    std::vector<std::string> tail;  // the steps after the last tray
  } cases[] = {
      {2, {"TapProp", "LidStep", "StickerStep"}},
      {4, {"LidStep", "RubStep", "StickerStep"}},
      {16, {"CandleStep", "LidStep", "DragProp", "StickerStep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Open(c.level, false);
    std::vector<std::string> steps;
    // Kept outside the loop because the step that made the prop is over by the time the prop is
    // looked at.
    Ref<Node> prop;
    int lastStep = 0;
    // The limit is 18000 frames, 300 seconds at 60 a second. It keeps a level that never finishes
    // from hanging the test.
    for (int frames = 0; !L->finished && frames < 60 * 300;) {
      // A new step is told by the running count, not by its type, so two steps of one type in a
      // row are both recorded. Since lastStep starts at 0, the first step is recorded only if the
      // count is already above 0.
      if (L->step && L->stepsRun != lastStep) {
        lastStep = L->stepsRun;
        const Step& s = *L->step;
        steps.push_back(Game::Demangle(typeid(s).name()));
      }
      // Read before the bot acts, because the action may end the step and take its fields with it.
      if (auto* t = dynamic_cast<TapProp*>(L->step); t && t->p) prop = t->p->node;
      if (auto* d = dynamic_cast<DragProp*>(L->step); d && d->f) prop = d->f->node;
      // Perform runs frames of its own, as many as the gesture needs, so the cost of a round is
      // taken from the frame counter.
      int before = Time::frameCount;
      Perform(L->BotNext());
      Frames(15);
      frames += Time::frameCount - before;
    }
    ASSERT_TRUE(L->finished);
    // Without this, stepping back by the tail's length could go before the start of the vector.
    ASSERT_GE(steps.size(), c.tail.size());
    std::vector<std::string> tail(steps.end() - std::ptrdiff_t(c.tail.size()), steps.end());
    EXPECT_EQ(tail, c.tail);
    EXPECT_EQ(int(steps.size()), int(L->def.trays.size() + c.tail.size())) << "no other step";

    // Level 4 has only a rubbing step as its extra, so no prop was remembered for it.
    if (c.level != 4) {
      Frames(60);  // into the photograph
      ASSERT_TRUE(prop);
      // Level 16's prop is the one dragged after the lid step and hangs on the lid. Level 2's
      // napkin hangs on the box itself.
      EXPECT_TRUE(prop->IsChildOf(c.level == 16 ? L->box->lid.Get() : L->box->root));
      EXPECT_TRUE(prop->ActiveInHierarchy());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TapProp

TEST_F(ExtrasTest, NapkinFoldsOnATapNearItAndRestsLeftOfTheBox) {
  struct Case {
    const char* what;
    // The napkin is 2.8 wide, so its edge is 1.4 from the centre and a tap 1.7 away is already off
    // the picture but still counts. The lower left offset is also about 1.7 long (1.2 on each
    // axis). At 1.9 the tap is too far.
    Vec3 off;    // from the napkin's centre
    bool onBox;  // the tap lands on the box centre instead
    bool folds;
  } cases[] = {
      {"1.7 to its right", {1.7f, 0, 0}, false, true},
      {"1.7 to its lower left", {-1.2f, -1.2f, 0}, false, true},
      {"1.9 above it", {0, 1.9f, 0}, false, false},
      {"on the box", {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(2);
    auto* step = RunExtra<TapProp>(Extra::Napkin);
    Frames(30);  // popped in
    SpriteRenderer* p = step->p.Get();
    ASSERT_NE(p, nullptr);
    Vec3 at = p->node->Position();
    EXPECT_LT(Dist(at, L->WorkCenter), Tol);
    EXPECT_NEAR(p->WorldBounds().Size().x, 2.8f, Tol);

    Tap(c.onBox ? L->box->Center() : at + c.off);
    Frames(5);
    EXPECT_EQ(step->tapped, c.folds);
    if (!c.folds) {
      // Long enough to show that the step neither folds the napkin by itself nor times out.
      Seconds(2);
      EXPECT_EQ(L->step, step) << "still waiting for its tap";
      EXPECT_LT(Dist(p->node->Position(), at), Tol);
      continue;
    }
    ASSERT_TRUE(StepEnds());
    ASSERT_TRUE(p) << "the napkin outlives its step";
    Vec3 rest = Extras::Beside(*L, false);
    EXPECT_NEAR(rest.x, -3.7f, Tol);
    EXPECT_NEAR(rest.y, L->box->World().y - 0.35f, Tol);
    EXPECT_LT(Dist(p->node->Position(), rest), Tol);
    EXPECT_EQ(p->node->Parent(), L->box->root);
    EXPECT_NEAR(p->node->Rotation(), 12, 0.1f);
    EXPECT_EQ(p->sortingOrder, 58);
    float full = 2.8f / 2;  // the scale that shows the 2-unit picture 2.8 wide
    // With full at 1.4 the scales are 0.91 and 0.63, so the 2 x 2 picture ends up 1.82 wide and
    // 1.26 high.
    EXPECT_NEAR(p->node->LocalScale().x, 0.65f * full, Tol) << "folded";
    EXPECT_NEAR(p->node->LocalScale().y, 0.45f * full, Tol);
  }
}

// ---------------------------------------------------------------------------------------------
// DragProp

TEST_F(ExtrasTest, JuiceBoxLandsWithinFourOfTheBoxCentre) {
  struct Case {
    const char* what;
    Vec3 off;  // from the box centre
    // Either being inside the box or being within 4 of its centre is enough. The first offset is
    // about 5.0 long and lands only because it is inside. The last is about 4.1 long though each
    // axis is just 2.9, so the reach is a true distance, not a square.
    bool inside, lands;
  } cases[] = {
      {"inside, near the box's right edge", {4.6f, 2, 0}, true, true},
      {"outside, 3.9 below the centre", {0, -3.9f, 0}, false, true},
      {"outside, 4.1 below the centre", {0, -4.1f, 0}, false, false},
      {"outside, 4.1 right of and below the centre", {2.9f, -2.9f, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(3);
    auto* step = RunExtra<DragProp>(Extra::JuiceBox);
    Frames(30);
    Food* f = step->f.Get();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->food, "prop");
    EXPECT_TRUE(Picks(*L, f));
    EXPECT_LT(Dist(f->node->Position(), L->WorkCenter + Vec3{0, 0.3f, 0}), Tol);
    // The picture is 1 x 1.5, so the height is the side set to 1.8 and the width becomes 1.2.
    EXPECT_NEAR(f->sr->WorldBounds().Size().y, 1.8f, Tol) << "1.8 on its larger side";

    Vec3 target = L->box->Center() + c.off;
    Vec3 p = DropAt(f, target);
    ASSERT_LT(Dist(p, target), 0.05f);
    // Checks the row's own premise, so that a result can be put down to the box or to the
    // distance, whichever the row is about.
    ASSERT_EQ(L->box->Inside(p), c.inside);
    EXPECT_EQ(f->placed, c.lands);
    // Set by the drop itself, while the step goes on until its closing delay has passed.
    EXPECT_EQ(step->done2, c.lands);
    Seconds(0.7f);
    if (!c.lands) {
      EXPECT_LT(Dist(f->node->Position(), f->home), Tol) << "back where it popped in";
      EXPECT_TRUE(Picks(*L, f));
      EXPECT_EQ(L->step, step);
      // A prop let go in the wrong place is sent back without counting as a mistake.
      EXPECT_EQ(L->misses, 0);
      continue;
    }
    EXPECT_FALSE(Picks(*L, f));
    EXPECT_FALSE(f->draggable);
    EXPECT_EQ(f->node->Parent(), L->box->root);
    EXPECT_LT(Dist(f->node->Position(), Extras::Beside(*L, true)), Tol) << "below the box's right edge";
    EXPECT_NEAR(f->node->LocalScale().x, 0.7f * f->trayScale, Tol);
    EXPECT_EQ(f->sr->sortingOrder, 58);
    EXPECT_FALSE(f->shadow->Enabled());
    // 0.7 seconds have already gone by since the drop, so only a few frames may be left.
    EXPECT_TRUE(StepEnds(10)) << "the step ends half a second after the landing";
  }
}

TEST_F(ExtrasTest, BowIsTakenOnlyInsideTheLid) {
  // Named places rather than offsets, because the lid's bounds are known only after the lid has
  // been closed in each round.
  enum Where { LidCentre, LidCorner, BoxBelowLid, NearBox };
  struct Case {
    const char* what;
    Where where;
    bool lands;
  } cases[] = {
      {"on the lid's centre", LidCentre, true},
      {"just inside the lid's upper right corner", LidCorner, true},
      {"on the box, below the lid", BoxBelowLid, false},
      {"outside, 3.5 below the box centre", NearBox, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(15);
    // Must come before the bow's step: it runs the lid step as the current one, and the bow needs
    // a lid on the box to be tied to.
    CloseLid();
    auto* step = RunExtra<DragProp>(Extra::Bow);
    Frames(30);
    Food* f = step->f.Get();
    ASSERT_NE(f, nullptr);
    Bounds lid = L->box->lidR->WorldBounds();
    Vec3 target = c.where == LidCentre     ? lid.center
                  : c.where == LidCorner   ? lid.Max() - Vec3{0.2f, 0.2f, 0}
                  : c.where == BoxBelowLid ? Vec3{lid.center.x, lid.Min().y - 0.15f, 0}
                                           : L->box->Center() - Vec3{0, 3.5f, 0};
    target.z = 0;
    // This point is on the box, where a prop meant for the box would be taken, so a refusal here
    // comes from the lid rule. In the same way the last row, 3.5 from the centre, is within the 4
    // that the juice box is allowed.
    if (c.where == BoxBelowLid) ASSERT_TRUE(L->box->Inside(target));

    Vec3 p = DropAt(f, target);
    ASSERT_LT(Dist(p, target), 0.05f);
    EXPECT_EQ(f->placed, c.lands);
    Seconds(0.7f);
    if (!c.lands) {
      EXPECT_LT(Dist(f->node->Position(), f->home), Tol);
      EXPECT_EQ(L->step, step);
      continue;
    }
    EXPECT_EQ(f->node->Parent(), L->box->lid.Get());
    // Tied at the top of the lid, smaller than it was carried (2.2 wide in the tray).
    Bounds bow = f->sr->WorldBounds();
    // 0.7 times 2.2 is 1.54 units, the same shrink that the juice box gets on landing.
    EXPECT_NEAR(bow.Size().x, 0.7f * 2.2f, Tol);
    EXPECT_NEAR(bow.center.x, lid.center.x, Tol);
    EXPECT_NEAR(bow.Max().y, lid.Max().y - 0.08f, Tol) << "its top just under the lid's";
    EXPECT_EQ(f->sr->sortingOrder, 70);
    EXPECT_TRUE(StepEnds(10));
  }
}

TEST_F(ExtrasTest, IcePackShakesOnlyThePackedFood) {
  struct Case {
    Extra e;
    bool shiver;
  } cases[] = {{Extra::IcePack, true}, {Extra::Note, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.e));
    Open(7);
    Fill("Egg");
    Fill("Roast");
    auto* step = RunExtra<DragProp>(c.e);
    Frames(30);
    Node* box = L->box->root;
    Node* food = L->box->foodRoot;
    // Local positions, so the food's own shiver is told apart from any movement of the box. They
    // are read before the drop, while both are at rest.
    Vec3 boxRest = box->LocalPosition(), foodRest = food->LocalPosition();

    // Counted before the drop, since some may be there already and only an increase proves that
    // the landing made a ring.
    int rings = Particles(79);
    DropAt(step->f.Get(), L->box->Center());
    ASSERT_TRUE(step->done2);
    EXPECT_EQ(Particles(70), c.shiver ? 18 : 0) << "the cold cloud";
    EXPECT_GT(Particles(79), rings) << "the ring that says it is in";
    float foodMoved = 0, boxMoved = 0;
    for (int i = 0; i < 40; i++) {
      Frame();
      // The largest offset over the 40 frames is kept, because a shiver that has ended leaves
      // nothing to see in the last frame.
      foodMoved = std::max(foodMoved, Dist(food->LocalPosition(), foodRest));
      boxMoved = std::max(boxMoved, Dist(box->LocalPosition(), boxRest));
    }
    EXPECT_EQ(foodMoved > 0.01f, c.shiver);
    EXPECT_LE(foodMoved, 0.061f);
    EXPECT_EQ(boxMoved, 0) << "the box stays still";
    // Much tighter than Tol, so that a shiver cannot leave the packed food slightly shifted.
    EXPECT_LT(Dist(food->LocalPosition(), foodRest), 1e-5f) << "the food is back in its place";

    // The pack keeps a cold glow under it, on the table behind the box body.
    Node* chill = box->Find("chill");
    // Looked up under the box, so the glow belongs to it. The note must have none, and its round
    // ends here.
    ASSERT_EQ(chill != nullptr, c.shiver);
    if (!chill) continue;
    SpriteRenderer* r = chill->Get<SpriteRenderer>();
    EXPECT_LT(r->sortingOrder, 10);
    EXPECT_LT(Dist(chill->Position(), step->f->node->Position()), 0.05f);
    EXPECT_GT(r->color.a, 0.8f);
  }
}

TEST_F(ExtrasTest, BotPlaysEveryProp) {
  struct Case {
    int level;
    Extra e;
  } cases[] = {
      {2, Extra::Napkin}, {3, Extra::JuiceBox}, {7, Extra::IcePack}, {8, Extra::Note}, {15, Extra::Bow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Open(c.level);
    // The bow is the only prop here that needs a closed lid. The others are played with the box
    // still open.
    if (c.e == Extra::Bow) CloseLid();
    Run(Extras::Make(c.e));
    Frames(30);
    EXPECT_TRUE(BotFinishesStep());
    // With no step left the bot must have nothing to suggest.
    EXPECT_TRUE(L->BotNext().IsNone());
  }
}

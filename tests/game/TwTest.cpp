// The tween engine stepped frame by frame: curves, frame order, lazy starts, stopping, failures
// in callbacks, time scale and the shape effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Tw.h"
#include "engine/Renderer.h"

namespace {

// Collects Error lines from the log so that tests can assert on failures the engine reports
// instead of throwing.
struct TwFixture : testing::Test {
  std::vector<std::string> errors;
  Log::Sink previous;

  void SetUp() override {
    // The sink captures this, so it must be taken out again before the fixture is destroyed.
    previous = Log::SetSink([this](eng::LogLevel level, std::string_view line) {
      if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
  }
  void TearDown() override {
    // The scene is cleared while the sink is still in place, so an error logged during the
    // clearing lands in a vector that still exists.
    Scene::Clear();
    Log::SetSink(previous);
  }
  static void Frames(int n = 1) {
    // A fixed step makes frame counts stand for exact times, whatever the machine's speed: 12
    // frames are 0.2 s and 30 are 0.5 s.
    for (int i = 0; i < n; i++) Scene::Step(1.0f / 60);
  }
};

}  // namespace

TEST(TwEase, KnownValues) {
  struct Case {
    Ease e;
    float at0, atHalf, at1;
  };
  // Values outside 0 to 1 are intended, so Apply must not clamp its result. InBack mirrors
  // OutBack: 1 - 1.0876975 = -0.0876975.
  const Case cases[] = {
      {Ease::Linear, 0, 0.5f, 1},          {Ease::OutQuad, 0, 0.75f, 1},
      {Ease::InQuad, 0, 0.25f, 1},         {Ease::InOutQuad, 0, 0.5f, 1},
      {Ease::OutBack, 0, 1.0876975f, 1},   {Ease::OutElastic, 0, 1.015625f, 1},
      {Ease::OutBounce, 0, 0.765625f, 1},  {Ease::InBack, 0, -0.0876975f, 1},
      {Ease::OutCubic, 0, 0.875f, 1},      {Ease::InOutSine, 0, 0.5f, 1},
      {static_cast<Ease>(42), 0, 0.5f, 1},  // unknown curves are linear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.e));
    EXPECT_NEAR(Tw::Apply(c.e, 0), c.at0, 1e-5);
    EXPECT_NEAR(Tw::Apply(c.e, 0.5f), c.atHalf, 1e-5);
    EXPECT_NEAR(Tw::Apply(c.e, 1), c.at1, 1e-5);
  }
  // Off-centre points that tell the halves of the piecewise curves apart.
  EXPECT_NEAR(Tw::Apply(Ease::InOutQuad, 0.25f), 0.125f, 1e-6);
  // The upper half is 1 - 2(1 - k)^2, here 1 - 2 * 0.0625 = 0.875. The lower half is 2k^2, which
  // gives 0.125 at 0.25.
  EXPECT_NEAR(Tw::Apply(Ease::InOutQuad, 0.75f), 0.875f, 1e-6);
  // OutBounce is four parabolas that meet at about 0.364, 0.727 and 0.909. These three points fall
  // in the first, third and fourth, and the table's 0.5 falls in the second. In the first, 7.5625
  // * 0.2^2 = 0.3025.
  EXPECT_NEAR(Tw::Apply(Ease::OutBounce, 0.2f), 0.3025f, 1e-5);
  EXPECT_NEAR(Tw::Apply(Ease::OutBounce, 0.8f), 0.94f, 1e-5);
  EXPECT_NEAR(Tw::Apply(Ease::OutBounce, 0.95f), 0.98453125f, 1e-5);
}

TEST_F(TwFixture, ZeroDurationCompletesInItsFirstUpdate) {
  std::vector<float> steps;
  int done = 0;
  Tw::Run(
      nullptr, 0, [&](float k) { steps.push_back(k); }, Ease::InBack)
      .OnDone([&] { done++; });
  EXPECT_TRUE(steps.empty()) << "nothing runs before the next update";
  Frames();
  // Exact comparison: the single step must receive 1 itself, with no division by the zero duration
  // and no rounding left over from the curve.
  EXPECT_EQ(steps, std::vector<float>{1.0f});
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tw::Count(), 0u);
}

TEST_F(TwFixture, TweensMadeInCallbacksStartNextFrame) {
  // -1 means the inner tween has not run yet.
  int fromDone = -1, fromStep = -1;
  Tw::Run(nullptr, 0, nullptr).OnDone([&] {
    Tw::Run(nullptr, 0, [&](float) { fromDone = Time::frameCount; });
  });
  bool made = false;
  Tw::Run(nullptr, 1, [&](float) {
    // This tween steps on each frame of its second, so without the guard it would make another
    // inner tween every time and fromStep would keep changing.
    if (made) return;
    made = true;
    Tw::Run(nullptr, 0, [&](float) { fromStep = Time::frameCount; });
  });
  Frames();
  EXPECT_EQ(fromDone, -1);
  EXPECT_EQ(fromStep, -1);
  Frames();
  // Frame 1 runs the outer tweens, which make the inner ones, and frame 2 runs those. The literal
  // 2 relies on frameCount being 0 when the test begins.
  EXPECT_EQ(fromDone, 2);
  EXPECT_EQ(fromStep, 2);
}

TEST_F(TwFixture, DelayedMoveReadsItsStartWhenTheDelayIsOver) {
  Node* n = Node::Create("n");
  bool done = false;
  Tw::Move(n, {10, 0, 0}, 0.5f, Ease::Linear).Delay(0.5f).OnDone([&] { done = true; });
  Frames(12);
  EXPECT_EQ(n->Position().x, 0) << "untouched while waiting";
  // The node moves while 0.3 s of the delay is still left, so a start read at creation and one
  // read after the delay give different paths.
  n->SetPosition({4, 0, 0});
  Frames(24);  // 0.6 s in: about 0.1 s of the move has run
  // A fifth of the way from 4 to 10 is about 5.2; from a start of 0 it would be about 2.
  float x = n->Position().x;
  EXPECT_GT(x, 4) << "a start read at creation (0) would put it below 4";
  EXPECT_LT(x, 6);
  Frames(40);
  EXPECT_EQ(n->Position(), Vec3(10, 0, 0));
  EXPECT_TRUE(done);
}

TEST_F(TwFixture, OutBackOvershootsAndSettles) {
  Node* parent = Node::Create("p");
  parent->SetLocalPosition({1, 1, 0});
  parent->SetLocalScale(2);
  Node* n = Node::Create("n", parent);
  // The node starts at world x 1, so the move covers 2 units. OutBack passes its target by about a
  // tenth, which puts the peak near 3.2, above the 3.1 checked below.
  Tw::Move(n, {3, 1, 0}, 0.5f, Ease::OutBack);
  float most = 0;
  for (int i = 0; i < 40; i++) {
    Frames();
    most = std::max(most, n->Position().x);
  }
  EXPECT_GT(most, 3.1f);
  EXPECT_NEAR(n->Position().x, 3, 1e-5) << "world position, under a moved and scaled parent";
  EXPECT_NEAR(n->Position().y, 1, 1e-5);
}

TEST_F(TwFixture, PropertyTweensReachTheirTargets) {
  Node* parent = Node::Create("p");
  // The offset parent makes local and world positions differ, so a MoveLocal that wrote world
  // coordinates would fail its check.
  parent->SetLocalPosition({5, 5, 0});
  struct Case {
    const char* name;
    std::function<void(Node*)> start;
    std::function<void(Node*)> check;
  };
  const Case cases[] = {
      {"MoveLocal",
       [](Node* n) {
         Tw::MoveLocal(n, {1, 2, 0}, 0.3f);
       },
       [](Node* n) { EXPECT_EQ(n->LocalPosition(), Vec3(1, 2, 0)); }},
      {"Scale", [](Node* n) { Tw::Scale(n, Vec3(2, 3, 1), 0.3f, Ease::OutElastic); },
       [](Node* n) { EXPECT_EQ(n->LocalScale(), Vec3(2, 3, 1)); }},
      {"Scale uniform", [](Node* n) { Tw::Scale(n, 0.5f, 0.3f, Ease::InBack); },
       [](Node* n) { EXPECT_EQ(n->LocalScale(), Vec3(0.5f, 0.5f, 0.5f)); }},
      {"Rot", [](Node* n) { Tw::Rot(n, 45, 0.3f, Ease::OutBounce); },
       [](Node* n) { EXPECT_FLOAT_EQ(n->LocalRotation(), 45); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = Node::Create(c.name, parent);
    c.start(n);
    // 20 frames are 0.33 s, just past the 0.3 s duration. The curves that overshoot must still
    // land on the target, since most checks compare exactly.
    Frames(20);
    c.check(n);
  }
  EXPECT_EQ(Tw::Count(), 0u);
}

TEST_F(TwFixture, RotationTakesTheShortWay) {
  struct Case {
    float start, from;  // the start angle and where the turn begins
  };
  // A start angle is first brought to its equivalent within half a turn of the target: 350 and 710
  // both become -10, and 190 becomes -170. Exactly 180 keeps its sign.
  const Case cases[] = {{350, -10}, {190, -170}, {180, 180}, {-350, 10}, {710, -10}, {-10, -10}};
  const float k1 = (1.0f / 60) / 0.5f;  // linear progress after one frame
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Node* n = Node::Create("n");
    n->SetLocalRotation(c.start);
    Tw::Rot(n, 0, 0.5f, Ease::Linear);
    Frames();
    // k1 is 1/30, so a turn from -10 should stand at about -9.667 after one frame. Turning the
    // long way from 350 would show about 338.
    EXPECT_NEAR(n->LocalRotation(), c.from * (1 - k1), 1e-3);
    // The angle has to stay between its adjusted start and 0 on each frame, which rules out a
    // detour that still ends at the right place.
    float lo = std::min(c.from, 0.0f), hi = std::max(c.from, 0.0f);
    for (int i = 0; i < 35; i++) {
      Frames();
      EXPECT_GE(n->LocalRotation(), lo - 1e-3);
      EXPECT_LE(n->LocalRotation(), hi + 1e-3);
    }
    EXPECT_FLOAT_EQ(n->LocalRotation(), 0);
  }
}

TEST_F(TwFixture, OlderTweenWinsWhenTwoDriveOneProperty) {
  Node* n = Node::Create("n");
  Tw::MoveLocal(n, {1, 0, 0}, 0.5f, Ease::Linear);
  // Both tweens write the position each frame, and the newer one is updated first, so the older
  // one overwrites it. Changing the update order would flip the sign here.
  Tw::MoveLocal(n, {-1, 0, 0}, 0.5f, Ease::Linear);
  Frames(10);
  EXPECT_GT(n->LocalPosition().x, 0);
  Frames(30);
  EXPECT_FLOAT_EQ(n->LocalPosition().x, 1) << "both end in one frame; the older writes last";
}

TEST_F(TwFixture, FadeChangesOnlyAlpha) {
  Node* a = Node::Create("a");
  auto* sprite = a->Add<eng::SpriteRenderer>();
  sprite->color = {0.2f, 0.4f, 0.6f, 1};
  Node* b = Node::Create("b");
  auto* text = b->Add<eng::TextRenderer>();
  text->color = {1, 0, 0, 0};
  Tw::Fade(sprite, 0.25f, 0.3f);
  Tw::Fade(text, 1, 0.3f, Ease::Linear);
  Frames(5);
  EXPECT_LT(sprite->color.a, 1);
  EXPECT_GT(sprite->color.a, 0.25f);
  Frames(20);
  EXPECT_EQ(sprite->color, Color(0.2f, 0.4f, 0.6f, 0.25f));
  EXPECT_EQ(text->color, Color(1, 0, 0, 1));

  // The fade's target is the renderer's node; a renderer removed mid-fade changes nothing more.
  Tw::Fade(sprite, 0, 0.3f);
  // The kill comes before the new fade has had an update, so the sprite's alpha stays at 0.25.
  Tw::KillTarget(a);
  bool done = false;
  Tw::Fade(text, 0, 0.3f).OnDone([&] { done = true; });
  Frames(3);
  // This removes the renderer but leaves node b alive. The fade must notice the missing renderer
  // on each step and still run on to OnDone.
  text->Destroy();
  Frames(30);
  EXPECT_EQ(sprite->color.a, 0.25f);
  EXPECT_TRUE(done) << "a live node keeps the tween running to its end";
  EXPECT_TRUE(errors.empty());
}

TEST_F(TwFixture, DestroyedTargetEndsItsTweensSilently) {
  Node* n = Node::Create("n");
  Node* child = Node::Create("c", n);
  int done = 0;
  Tw::Move(n, {5, 0, 0}, 1).OnDone([&] { done++; });
  Tw::Squash(child, 1);
  // Destroying n takes its child along, so tweens aimed at the child must end as well, though they
  // never named n.
  Tw::Run(child, 1, [](float) {}).OnDone([&] { done++; });
  bool free = false;
  Tw::Run(nullptr, 0.5f, [](float) {}).OnDone([&] { free = true; });
  Frames(5);
  n->Destroy();
  // Together with the first five this makes 65 frames, past the 1 s durations, so a tween that had
  // survived would have counted in done by now.
  Frames(60);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(free) << "a tween with no target is not touched";
  EXPECT_EQ(Tw::Count(), 0u);

  // A property tween on a missing node ends the same way.
  Tw::Move(nullptr, {1, 1, 0}, 0.1f).OnDone([&] { done++; });
  // A null target means different things: Run treats it as a tween without a node and completes
  // it, while Move and Fade drop the tween without calling OnDone.
  Tw::Fade(nullptr, 0, 0.1f).OnDone([&] { done++; });
  Frames(10);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Tw::Count(), 0u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(TwFixture, KillTagReachesTweensMadeThisFrame) {
  int oldSteps = 0, newSteps = 0, done = 0;
  bool otherDone = false;
  Tw::Run(nullptr, 1, [&](float) { oldSteps++; }).Tag("screen").OnDone([&] { done++; });
  Tw::Run(nullptr, 1, nullptr).Tag("popup").OnDone([&] { otherDone = true; });
  Frames();
  Tw::Run(nullptr, 1, [&](float) { newSteps++; }).Tag("screen").OnDone([&] { done++; });
  // One "screen" tween is already running and the other has not had its first update. The kill
  // must reach both, and neither may call OnDone.
  Tw::KillTag("screen");
  Tw::KillTag("");  // matches nothing, not every untagged tween
  Frames(70);
  EXPECT_EQ(oldSteps, 1);
  EXPECT_EQ(newSteps, 0);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(otherDone);
}

TEST_F(TwFixture, KillTargetStopsOnlyThatNodesTweens) {
  Node* a = Node::Create("a");
  Node* b = Node::Create("b");
  Tw::MoveLocal(a, {1, 0, 0}, 0.5f);
  Tw::MoveLocal(b, {1, 0, 0}, 0.5f);
  Frames(5);
  // The position is taken mid-move because a kill leaves the node where it is, with no jump to the
  // target or back to the start.
  Vec3 at = a->LocalPosition();
  Tw::Scale(a, 3, 0.5f);  // pending: made this frame
  Tw::KillTarget(a);
  Frames(40);
  EXPECT_EQ(a->LocalPosition(), at);
  EXPECT_EQ(a->LocalScale(), Vec3(1, 1, 1));
  EXPECT_EQ(b->LocalPosition(), Vec3(1, 0, 0));
}

TEST_F(TwFixture, FailingCallbacksAreLoggedAndContained) {
  bool afterThrow = false, other = false, stepperDone = false, lastStepDone = false;
  // A second OnDone adds a callback and does not replace the first. Each is guarded separately, so
  // the throw does not stop the one after it.
  Tw::Run(nullptr, 0, nullptr).OnDone([] { throw std::runtime_error("boom"); }).OnDone([&] {
    afterThrow = true;
  });
  Tw::Run(nullptr, 0.1f, nullptr).OnDone([&] { other = true; });
  // A failing step kills its own tween; at its end it still completes.
  Tw::Run(nullptr, 1, [](float) { throw std::runtime_error("bad step"); }).OnDone([&] {
    stepperDone = true;
  });
  // An int is not a std::exception, so a handler for that type alone would let it through. With
  // zero duration the failing step is also the last one, so OnDone still runs.
  Tw::Run(nullptr, 0, [](float) { throw 7; }).OnDone([&] { lastStepDone = true; });
  Frames(10);
  // One line each for "boom", "bad step" and the thrown 7. The bad step logs once in ten frames
  // because its tween ends at the first failure.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(std::ranges::count_if(errors, [](auto& e) { return e.find("boom") != e.npos; }), 1);
  EXPECT_EQ(std::ranges::count_if(errors, [](auto& e) { return e.find("bad step") != e.npos; }), 1);
  EXPECT_TRUE(afterThrow);
  EXPECT_TRUE(other);
  EXPECT_FALSE(stepperDone);
  EXPECT_TRUE(lastStepDone);
  EXPECT_EQ(Tw::Count(), 0u);
}

TEST_F(TwFixture, TimeScaleZeroFreezesOnlyScaledTweens) {
  Node* scaled = Node::Create("s");
  Node* real = Node::Create("r");
  Tw::MoveLocal(scaled, {1, 0, 0}, 0.2f);
  // Unscaled covers the delay as well as the motion: 0.1 s plus 0.2 s fit in the 0.5 s that pass
  // while the scale is 0.
  Tw::MoveLocal(real, {1, 0, 0}, 0.2f).Delay(0.1f).Unscaled();
  Time::timeScale = 0;
  Frames(30);
  EXPECT_EQ(scaled->LocalPosition().x, 0);
  EXPECT_EQ(real->LocalPosition().x, 1);
  // timeScale is shared static state, so it is also put back for whatever runs next.
  Time::timeScale = 1;
  Frames(15);
  EXPECT_EQ(scaled->LocalPosition().x, 1);
}

TEST_F(TwFixture, ShapeEffectsEndExactlyAtBase) {
  struct Case {
    const char* name;
    std::function<void(Node*)> start;
    bool moves;  // position rather than scale
  };
  const Case cases[] = {
      {"Squash", [](Node* n) { Tw::Squash(n, 2); }, false},
      {"Punch", [](Node* n) { Tw::Punch(n, 2, 0.3f, 0.5f); }, false},
      {"Shake", [](Node* n) { Tw::Shake(n, 0.4f); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = Node::Create(c.name);
    n->SetLocalPosition({1, 2, 0});
    // Squash and Punch are given 2 as their base, so starting from 1.5 shows that they end at the
    // argument. Shake takes no base and returns to where the node stood.
    n->SetLocalScale(c.moves ? 1.0f : 1.5f);  // the effect returns to its base, not to this
    c.start(n);
    float swing = 0;
    for (int i = 0; i < 40; i++) {
      Frames();
      // swing keeps the largest distance from the base seen on any frame.
      swing = std::max(swing, c.moves ? std::abs(n->LocalPosition().x - 1) : std::abs(n->LocalScale().x - 2));
      if (c.moves) {
        EXPECT_EQ(n->LocalPosition().y, 2) << "horizontal only";
      }
    }
    // Without this floor, a Shake that did nothing would pass the end check.
    EXPECT_GT(swing, 0.05f);
    if (c.moves) {
      EXPECT_EQ(n->LocalPosition(), Vec3(1, 2, 0));
    } else {
      EXPECT_EQ(n->LocalScale(), Vec3(2, 2, 2));
    }
  }

  // Squash widens while it flattens.
  Node* s = Node::Create("s");
  Tw::Squash(s, 1, 0.2f, 0.4f);
  Frames(5);
  EXPECT_GT(s->LocalScale().x, 1);
  // What x gains y loses, so an x of 1.1 goes with a y of 0.9.
  EXPECT_NEAR(s->LocalScale().x - 1, 1 - s->LocalScale().y, 1e-5);

  Tw::Squash(nullptr, 1);
  Tw::Punch(nullptr, 1);
  Tw::Shake(nullptr);
  Frames(30);
  EXPECT_EQ(Tw::Count(), 0u);
}

// Waits before it counts, so the total equals the frames stepped since the start. The loop has no
// end of its own, and the int must outlive the sequence because it is written through the pointer.
static Seq CountFrames(int* frames) {
  for (;;) {
    co_await NextFrame();
    ++*frames;
  }
}

TEST_F(TwFixture, SingletonOutlivesScreensAndComesBackAfterAClear) {
  Tw* tw = Tw::I();
  ASSERT_EQ(Scene::FindTop("[Tw]"), tw->node);
  EXPECT_EQ(Tw::I(), tw);

  // A sequence on the Tw node keeps running when a screen's node goes.
  Node* screen = Node::Create("screen");
  int frames = 0;
  // Co ties the sequence to the Tw node and not to the screen, which is why destroying the screen
  // leaves it running.
  SeqHandle h = Tw::Co(CountFrames(&frames));
  screen->Destroy();
  Frames(3);
  EXPECT_TRUE(h.Running());
  EXPECT_EQ(frames, 3);

  Scene::Clear();
  Tw* again = Tw::I();
  // An ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Scene::FindTop("[Tw]"), again->node);
  bool done = false;
  Tw::Run(nullptr, 0, nullptr).OnDone([&] { done = true; });
  Frames();
  // Shows that the new instance is really being stepped, not just present in the scene.
  EXPECT_TRUE(done);
}

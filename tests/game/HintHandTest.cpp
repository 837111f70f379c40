// The hint hand stepped frame by frame: what Show builds, the demonstration of every action
// kind (path, glow, timing), the drag arc, pausing, following the next move and leaving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Level/Food.h"
#include "PngFiles.h"
#include "UI/HintHand.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;
using K = Food::K;

namespace {

constexpr float Frame = 1.0f / 60;

struct HintHandTest : testing::Test {
  // The process id in the name keeps parallel runs apart.
  fs::path dir;
  std::vector<std::string> warnings;
  Log::Sink previous;
  Node* parent = nullptr;

  // What the screen would answer; every call is timed (game time).
  BotAct answer;
  // Show asks first, then the hint once per cycle, so the difference between two entries is the
  // length of a cycle.
  std::vector<double> asked;
  // answer is read at the moment of the call, so a test can change it mid-cycle and see it take
  // effect at the next one.
  HintHand::Next next = [this] {
    asked.push_back(Time::time);
    return answer;
  };

  void SetUp() override {
    dir = fs::temp_directory_path() / ("hint_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    // Loose files only, under a manifest without pages.
    std::ofstream(dir / "QM/Art/atlas.json") << R"({"pages": [], "sprites": {}})";
    png::WriteWhite(dir / "QM/Art/ui_hand.png", 270, 200);  // 2.7 units wide at 100 pixels per unit
    png::WriteWhite(dir / "QM/Art/fx_glow.png", 100, 100);
    eng::Resources::SetRoot(dir.string());
    // Unloading, here and in TearDown, keeps pictures loaded by one test from reaching the next,
    // which matters where a test removes a picture.
    eng::Resources::Unload();
    previous = Log::SetSink([this](eng::LogLevel l, std::string_view s) {
      if (l == eng::LogLevel::Warning) warnings.emplace_back(s);
    });
    parent = Node::Create("root");
  }
  void TearDown() override {
    Scene::Clear();
    Log::SetSink(previous);
    eng::Resources::Unload();
    fs::remove_all(dir);
  }

  static void Frames(int n = 1) {
    for (int i = 0; i < n; i++) Scene::Step(Frame);
  }
  // The hand node is held HandOff away from the point it shows; taking that off gives the
  // fingertip, which can be compared with the points of a BotAct.
  static Vec3 Tip(const HintHand* h) { return h->hand->node->Position() - HintHand::HandOff; }
  static float HandScale(const HintHand* h) { return h->hand->node->LocalScale().x; }
};

void ExpectNear(Vec3 got, Vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

}  // namespace

TEST(BotAct, FactoriesFillTheRecord) {
  struct Case {
    BotAct act;
    K kind;
    Vec3 a, b;
    float time;
  };
  const Vec3 p{1, 2, 0}, q{-3, 4, 0};
  const Case cases[] = {
      {BotAct::Wait(), K::None, {}, {}, 0},
      {BotAct{}, K::None, {}, {}, 0},
      {BotAct::Tap(p), K::Tap, p, {}, 0.1f},
      {BotAct::Drag(p, q, 0.7f), K::Drag, p, q, 0.7f},
      {BotAct::Hold(p, 1.2f), K::Hold, p, {}, 1.2f},
      {BotAct::Swipe(p, q, 2), K::Swipe, p, q, 2},
      {BotAct::DragHold(p, q, 0.9f), K::DragHold, p, q, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(c.act.kind, c.kind);
    EXPECT_EQ(c.act.a, c.a);
    EXPECT_EQ(c.act.b, c.b);
    EXPECT_FLOAT_EQ(c.act.time, c.time);
    EXPECT_EQ(c.act.IsNone(), c.kind == K::None);
  }
  // Pins the number, so that a kind inserted before DragHold is noticed.
  EXPECT_EQ(int(K::DragHold), 5);
}

TEST(HintHandCurve, LiftsTheMiddleByDistanceUpToACap) {
  struct Case {
    Vec3 a, b;
    float k;
    Vec3 want;
  };
  // The wanted offsets fit lift x 2k(1 - k): half the lift at k = 0.5, and at k = 0.25 a factor of
  // 0.375, so a lift of 1.08 gives 0.405 at x = -1.5.
  const Case cases[] = {
      {{-3, 0}, {3, 0}, 0.5f, {0, 0.54f}},  // lift 0.18 x 6 = 1.08, half of it at the middle
      {{-5, 0}, {5, 0}, 0.5f, {0, 0.7f}},   // 0.18 x 10 = 1.8 is capped at 1.4
      {{0, -2}, {0, 2}, 0.5f, {0, 0.36f}},  // vertical: lift 0.72 along y
      {{-3, 0}, {3, 0}, 0.25f, {-1.5f, 0.405f}},
      {{-3, 0}, {3, 0}, -1, {-3, 0}},  // k is clamped to 0..1
      {{-3, 0}, {3, 0}, 2, {3, 0}},
      {{1, 1}, {1, 1}, 0.5f, {1, 1}},  // no distance, no lift
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y << " @"
                                    << c.k);
    ExpectNear(HintHand::Curve(c.a, c.b, c.k), c.want);
  }
}

TEST_F(HintHandTest, NoActionCreatesNothing) {
  answer = BotAct::Wait();
  EXPECT_EQ(HintHand::Show(parent, next), nullptr);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(parent->ChildCount(), 0u);
  EXPECT_EQ(HintHand::Show(parent, nullptr), nullptr);
  EXPECT_EQ(parent->ChildCount(), 0u);
}

TEST_F(HintHandTest, BuildsHandGlowAndDotsAtTheHintsOrder) {
  // A parent away from the origin tells a local position of zero from a world one.
  parent->SetPosition({2, -1, 0});
  answer = BotAct::Tap({1, 2, 0});
  for (int order : {400, 480}) {
    SCOPED_TRACE(order);
    HintHand* h = order == 400 ? HintHand::Show(parent, next) : HintHand::Show(parent, next, order);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->node->name, "hint");
    EXPECT_EQ(h->node->Parent(), parent);
    EXPECT_EQ(h->node->LocalPosition(), Vec3{});
    EXPECT_EQ(h->order, order);

    EXPECT_EQ(h->hand->sortingOrder, order);
    // The picture is 2.7 units wide, so a width of 1.35 means a scale of 0.5, the resting scale
    // that presses are measured against.
    EXPECT_NEAR(h->hand->WorldBounds().Size().x, 1.35f, 1e-4);
    EXPECT_FLOAT_EQ(h->baseS, 0.5f) << "read from the hand when the loop starts";

    // The glow lies lowest, the dots one above it, and the hand on top.
    EXPECT_EQ(h->ring->sortingOrder, order - 2);
    EXPECT_NEAR(h->ring->WorldBounds().Size().x, 1.8f, 1e-4);
    EXPECT_EQ(h->ring->color, (Color{1, 0.92f, 0.35f, 0})) << "transparent until it pulses";

    ASSERT_EQ(h->dots.size(), 7u);
    for (SpriteRenderer* d : h->dots) {
      EXPECT_EQ(d->sortingOrder, order - 1);
      EXPECT_EQ(d->sprite, Art::Dot());
      EXPECT_NEAR(d->WorldBounds().Size().x, 0.32f, 1e-4);
      EXPECT_EQ(d->color, (Color{1, 1, 1, 0}));
    }
    h->node->Destroy();
    Frames();
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(HintHandTest, MissingHandPictureFallsBackToAFingertipDot) {
  fs::remove(dir / "QM/Art/ui_hand.png");
  answer = BotAct::Tap({1, 2, 0});
  HintHand* h = HintHand::Show(parent, next);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->hand->sprite, nullptr);
  // The dot itself, not the node, is drawn on the demonstrated point.
  ExpectNear(h->hand->WorldBounds().center, {1, 2, 0});
  EXPECT_EQ(warnings, std::vector<std::string>{"[Art] missing sprite ui_hand"});

  // It presses like the hand: shrinks to 0.82 of its resting scale and back.
  float minScale = HandScale(h);
  // 30 frames are half a second, well within the 1.48 s cycle of a tap, so the smallest scale seen
  // belongs to the first press.
  for (int i = 0; i < 30; i++, Frames()) minScale = std::min(minScale, HandScale(h));
  EXPECT_NEAR(minScale, 0.82f * h->baseS, 1e-3);
}

// One cycle of every kind: where the glow and path go, how the hand moves and presses, and
// how long the cycle lasts until `next` is asked again.
TEST_F(HintHandTest, EachKindDemonstratesItsMove) {
  const Vec3 a{-2, -1, 0}, b{2, 1, 0};
  struct Case {
    const char* name;
    BotAct act;
    Vec3 glow;
    float dots;
    float cycle;  // seconds of game time
  };
  // A hold is shown for its own time, limited to 0.8 to 1.4 s: 0.3 becomes 0.8 and 5 becomes 1.4.
  // Drags and swipes need not match the action's time: the drag of 0.5 s moves for 0.85 s, and the
  // swipe of 3 s makes six legs of 0.32 s.
  const Case cases[] = {
      {"tap", BotAct::Tap(a), a, 0, 0.88f + 0.6f},
      {"short hold", BotAct::Hold(a, 0.3f), a, 0, 0.8f + 0.2f + 0.6f},
      {"hold", BotAct::Hold(a, 1.0f), a, 0, 1.0f + 0.2f + 0.6f},
      {"long hold", BotAct::Hold(a, 5), a, 0, 1.4f + 0.2f + 0.6f},
      {"drag", BotAct::Drag(a, b, 0.5f), b, 0.75f, 0.18f + 0.85f + 0.15f + 0.6f},
      {"drag hold", BotAct::DragHold(a, b, 0.5f), b, 0.75f, 0.18f + 0.85f + 0.9f + 0.15f + 0.6f},
      {"swipe", BotAct::Swipe(a, b, 3), b, 0, 6 * 0.32f + 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that asked[0] is the question Show puts for this kind.
    asked.clear();
    answer = c.act;
    HintHand* h = HintHand::Show(parent, next);
    ASSERT_NE(h, nullptr);
    Ref<HintHand> alive = h;

    ExpectNear(h->ring->node->Position(), c.glow);
    ExpectNear(Tip(h), a);
    EXPECT_FLOAT_EQ(h->hand->color.a, 1);
    for (int i = 0; i < 7; i++) {
      EXPECT_FLOAT_EQ(h->dots[i]->color.a, c.dots);
      // Seven dots at k = 1/8 to 7/8 leave both ends free. For taps and holds c.glow equals a, so
      // they all lie on one point, unseen at alpha 0.
      ExpectNear(h->dots[i]->node->Position(), HintHand::Curve(a, c.glow, (i + 1) / 8.0f));
    }

    // Watch the cycle to its end.
    float minScale = HandScale(h), maxRing = 0, maxX = Tip(h).x;
    int arrivals = 0;
    bool atB = false;
    while (asked.size() < 2 && Time::time < 10) {
      Frames();
      ASSERT_TRUE(alive);
      minScale = std::min(minScale, HandScale(h));
      maxRing = std::max(maxRing, h->ring->color.a);
      // The farthest point to the right serves as the measure of movement, as b lies to the right
      // of a.
      maxX = std::max(maxX, Tip(h).x);
      bool nowAtB = Vec3::Distance(Tip(h), b) < 1e-4f;
      // Counts arrivals, not frames: a fingertip resting on b for several frames adds one, because
      // atB still holds from the frame before.
      arrivals += nowAtB && !atB;
      atB = nowAtB;
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NEAR(asked[1] - asked[0], c.cycle, 0.1) << "one cycle";
    EXPECT_NEAR(minScale, 0.82f * h->baseS, 1e-3) << "pressed";
    EXPECT_NEAR(maxRing, 0.75f, 0.01f) << "the glow pulsed";

    switch (c.act.kind) {
      case K::Tap:
      case K::Hold: EXPECT_NEAR(maxX, a.x, 1e-4) << "the hand stays on the point"; break;
      case K::Drag: EXPECT_EQ(arrivals, 1); break;
      case K::DragHold: EXPECT_NEAR(maxX, b.x + 0.35f, 0.01f) << "wiggles around the end"; break;
      case K::Swipe: EXPECT_EQ(arrivals, 3) << "three passes"; break;
      default: break;
    }
    // The new cycle starts opaque on the start point, at rest.
    EXPECT_FLOAT_EQ(h->hand->color.a, 1);
    ExpectNear(Tip(h), a);
    EXPECT_NEAR(HandScale(h), h->baseS, 1e-4);
    h->node->Destroy();
    Frames();
    // The loop above gives up at 10 s of game time, and the seven cycles add up to about 14 s.
    // Without a fresh clock the drag hold, starting near 8.9 s, would be cut short.
    Time::Reset();
  }
}

TEST_F(HintHandTest, DragFollowsTheArcThroughItsLiftedMiddle) {
  answer = BotAct::Drag({-3, 0, 0}, {3, 0, 0}, 0.5f);
  HintHand* h = HintHand::Show(parent, next);
  ASSERT_NE(h, nullptr);
  // dots[3] sits at k = 4/8, the top of the arc.
  ExpectNear(h->dots[3]->node->Position(), {0, 0.54f, 0});

  // Sample the fingertip every frame of the motion (0.18 s press, 0.85 s move).
  Vec3 middle{99, 99, 0};
  double middleAt = 0;
  // Stops 0.05 s after the move ends, while the hand is still on the end point for the last check.
  while (Time::time < 0.18 + 0.85 + 0.05) {
    Frames();
    // Keeps the sample closest to x = 0, the middle between -3 and 3.
    if (std::abs(Tip(h).x) < std::abs(middle.x)) {
      middle = Tip(h);
      middleAt = Time::time;
    }
    EXPECT_LE(Tip(h).y, 0.54f + 1e-4f) << "never above the arc's top";
  }
  // A frame need not fall exactly on the middle. The arc is flat there: 0.25 aside in x costs
  // about 0.004 in height, which is why y can be held to 0.01.
  EXPECT_NEAR(middle.x, 0, 0.25f);
  EXPECT_NEAR(middle.y, 0.54f, 0.01f);
  EXPECT_NEAR(middleAt, 0.18 + 0.425, 2 * Frame) << "the middle of the arc is the middle of the move";
  ExpectNear(Tip(h), {3, 0, 0});
}

TEST_F(HintHandTest, StoppedClockFreezesTheDemonstration) {
  answer = BotAct::Drag({-3, 0, 0}, {3, 0, 0}, 0.5f);
  HintHand* h = HintHand::Show(parent, next);
  ASSERT_NE(h, nullptr);
  Frames(30);  // mid-move

  Time::timeScale = 0;
  // One frame passes with the clock stopped before the state is noted, so the comparison starts
  // from a frozen pose.
  Frames();
  const Vec3 tip = Tip(h);
  const float scale = HandScale(h), ring = h->ring->color.a;
  // Two seconds, longer than the 1.78 s cycle: a hint running on real time would have asked again.
  Frames(120);
  EXPECT_EQ(Tip(h), tip);
  EXPECT_EQ(HandScale(h), scale);
  EXPECT_EQ(h->ring->color.a, ring);
  EXPECT_EQ(asked.size(), 1u);

  Time::timeScale = 1;
  Frames();
  EXPECT_GT(Tip(h).x, tip.x) << "resumes where it was";
  while (asked.size() < 2 && Time::realtime < 10) Frames();
  EXPECT_NEAR(asked[1] - asked[0], 1.78, 0.1) << "the pause does not count";
}

TEST_F(HintHandTest, FollowsTheNextMoveAndLeavesWhenThereIsNone) {
  answer = BotAct::Tap({1, 1, 0});
  HintHand* h = HintHand::Show(parent, next);
  ASSERT_NE(h, nullptr);
  // Kept as a Ref, since h dangles once the hint has removed itself.
  Ref<Node> hint = h->node;

  // The player acts mid-cycle: the next cycle shows the new move.
  Frames(20);
  answer = BotAct::Drag({2, 2, 0}, {-2, -2, 0}, 0.5f);
  while (asked.size() < 2) Frames();
  ExpectNear(h->ring->node->Position(), {-2, -2, 0});
  ExpectNear(Tip(h), {2, 2, 0});
  EXPECT_FLOAT_EQ(h->dots[0]->color.a, 0.75f);

  // Nothing left to do: the hint removes itself at the end of the cycle.
  answer = BotAct::Wait();
  while (asked.size() < 3 && Time::time < 10) Frames();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_FALSE(hint);
  EXPECT_EQ(parent->ChildCount(), 0u);
}

TEST_F(HintHandTest, DestroyedByItsOwnerItStopsAtOnce) {
  answer = BotAct::DragHold({-1, 0, 0}, {1, 0, 0}, 0.9f);
  HintHand* h = HintHand::Show(parent, next);
  ASSERT_NE(h, nullptr);
  Ref<Node> hint = h->node;
  Frames(25);
  h->node->Destroy();
  // 300 frames are 5 s, past the 2.68 s at which a living drag hold would ask again.
  Frames(300);
  EXPECT_FALSE(hint);
  EXPECT_EQ(asked.size(), 1u) << "a destroyed hint asks nothing more";
}

// The particle system stepped frame by frame: the singleton's node, the presets' particles,
// motion, fading, rings, game time, pooling, clearing and lost nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "Core/Fx.h"
#include "PngFiles.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

// Steps the particle system at 60 frames a second and checks spawning, motion, fading and reuse of
// nodes. Fx presets and Fx::Spawn put entries in the Live list, each with a node under the top
// node named [Fx]. When a particle's life runs out, or Fx::Clear is called, its node is switched
// off and its entry moves to the Free list, from which the next effect draws. Tests read both
// lists directly, so they depend on the order of spawning. The fixture gives each test an empty
// art folder and a fixed random seed.
struct FxFixture : testing::Test {
  fs::path dir;

  // Every test runs on its own resource folder, so baked effect art cannot change which
  // sprites the presets pick.
  void SetUp() override {
    // A fixed seed makes a failing random draw repeatable.
    Random::Seed(7);
    dir = fs::temp_directory_path() / ("fx_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    eng::Resources::SetRoot(dir.string());
  }
  void TearDown() override {
    Scene::Clear();
    fs::remove_all(dir);
  }

  // A loose sprite of w x h pixels (100 pixels per unit).
  void Png(const std::string& key, int w, int h) {
    png::WriteWhite(dir / "QM/Art", key, w, h);
    // The cache is emptied so that the next lookup finds the file just written.
    Art::ClearCache();
  }

  static void Frames(int n = 1) {
    for (int i = 0; i < n; i++) Scene::Step(1.0f / 60);
  }
  // Looks the node up by name without creating it, unlike Fx::I, so a test can see that no
  // singleton exists.
  static Node* FxNode() { return Scene::FindTop("[Fx]"); }
  // The pointers lead into Fx's own list, so they are meant for use right after spawning, before a
  // frame or another effect changes that list.
  static std::vector<const Fx::P*> LiveList() {
    std::vector<const Fx::P*> out;
    for (const Fx::P& p : Fx::Live()) out.push_back(&p);
    return out;
  }
  // Collects live and pooled nodes alike, since both stay children of [Fx]. The singleton must
  // exist already, as FxNode is used without a null check.
  static std::set<Node*> ParticleNodes() {
    std::set<Node*> out;
    for (auto& c : FxNode()->Children()) out.insert(c.get());
    return out;
  }
};

struct Range {
  float lo, hi;
  // The small slack takes up float rounding at the ends, such as in a position added to an offset.
  bool Has(float x) const { return x >= lo - 1e-5f && x <= hi + 1e-5f; }
};

std::string Str(Range r) { return "[" + std::to_string(r.lo) + ", " + std::to_string(r.hi) + "]"; }

}  // namespace

TEST_F(FxFixture, SingletonLivesOnItsOwnTopNodeAndIsRemadeAfterTheSceneIsCleared) {
  Fx::Clear();
  EXPECT_EQ(FxNode(), nullptr) << "Clear makes no singleton";
  EXPECT_TRUE(Fx::Live().empty());

  Fx* fx = Fx::I();
  ASSERT_NE(FxNode(), nullptr);
  EXPECT_EQ(fx->node, FxNode());
  EXPECT_EQ(Fx::I(), fx);

  Fx::Drops({0, 0, 0});
  ASSERT_EQ(Fx::Live().size(), 3u);
  EXPECT_EQ(Fx::Live()[0].t->Parent(), FxNode());
  EXPECT_EQ(Fx::Live()[0].t->name, "p");

  // The scene going takes the node and every particle with it; the next use starts afresh.
  Scene::Clear();
  EXPECT_EQ(FxNode(), nullptr);
  EXPECT_TRUE(Fx::Live().empty());
  // Clearing again with the singleton gone must be harmless, and the Bits call after it has to
  // build a new one.
  Fx::Clear();
  Fx::Bits({0, 0, 0}, Art::Lime, 2);
  ASSERT_NE(FxNode(), nullptr);
  EXPECT_EQ(Fx::Live().size(), 2u);
  EXPECT_EQ(FxNode()->ChildCount(), 2u);
  // Bits live 0.6 s, or 36 frames, so 60 frames are enough for both to end and reach the pool.
  Frames(60);
  EXPECT_TRUE(Fx::Live().empty());
  EXPECT_EQ(Fx::Free().size(), 2u);
}

TEST_F(FxFixture, PresetsSpawnTheirParticles) {
  const Vec3 at{1, 2, 0};
  const Color mint{0.2f, 0.9f, 0.6f, 1};
  // One row per preset. Random values are given as ranges and fixed ones as a range whose ends are
  // equal; x and y are world positions, sx and sy the scale at birth. The sprites expected here
  // are the built-in ones, as the art folder is empty.
  struct Case {
    const char* name;
    std::function<void()> make;
    size_t count;
    int order;
    SpritePtr sprite;
    std::vector<Color> colors;  // any one of them
    Range life, x, y, vx, vy, sx, sy, spin;
    float grav, drag;
    bool integralSpin;
  };
  const std::vector<Color> confetti(Fx::Confetti.begin(), Fx::Confetti.end());
  const Case cases[] = {
      {"ConfettiBurst",
       [&] { Fx::ConfettiBurst(at, 40, 2); },
       40,
       80,
       Art::White(),
       confetti,
       {1.6f, 2.6f},
       {1, 1},
       {2, 2},
       {-10, 10},
       {10, 22},
       {0.12f, 0.2f},
       {0.22f, 0.32f},
       {-500, 499},
       -12,
       1.2f,
       true},
      {"ConfettiRain",
       [&] { Fx::ConfettiRain(9.6f); },
       60,
       80,
       Art::White(),
       confetti,
       {3, 4.5f},
       {-5.4f, 5.4f},
       {9.6f, 13.6f},
       {-1, 1},
       {-3, -1},
       {0.12f, 0.2f},
       {0.22f, 0.32f},
       {-400, 399},
       -1.5f,
       0.3f,
       true},
      {"Hearts",
       [&] { Fx::Hearts(at); },
       3,
       60,
       Art::Dot(),
       {{1, 1, 1, 1}},
       {0.9f, 0.9f},
       {0.6f, 1.4f},
       {2, 2},
       {-0.6f, 0.6f},
       {1.8f, 2.6f},
       {0.35f, 0.35f},
       {0.35f, 0.35f},
       {-30, 29},
       0,
       1,
       true},
      {"Drops",
       [&] { Fx::Drops(at); },
       3,
       58,
       Art::Dot(),
       {{0.6f, 0.85f, 1, 0.9f}},
       {0.6f, 0.6f},
       {1, 1},
       {2, 2},
       {-1.5f, 1.5f},
       {1, 3},
       {0.12f, 0.22f},
       {0.12f, 0.22f},
       {0, 0},
       -9,
       0,
       false},
      {"Bits",
       [&] { Fx::Bits(at, mint); },
       6,
       58,
       Art::Dot(),
       {mint},
       {0.6f, 0.6f},
       {1, 1},
       {2, 2},
       {-2, 2},
       {1, 3.5f},
       {0.1f, 0.2f},
       {0.1f, 0.2f},
       {0, 0},
       -10,
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sends the previous preset's particles to the pool, so the count covers one preset alone. The
    // next preset then reuses those nodes, which also shows that no sprite, tint or order is left
    // over from the last use.
    Fx::Clear();
    c.make();
    ASSERT_EQ(Fx::Live().size(), c.count);
    for (const Fx::P& p : Fx::Live()) {
      EXPECT_EQ(p.r->sprite, c.sprite);
      EXPECT_EQ(p.r->sortingOrder, c.order);
      // The tint has to equal one of the listed colours exactly; a blend of two would fail.
      EXPECT_NE(std::find(c.colors.begin(), c.colors.end(), p.r->color), c.colors.end());
      EXPECT_TRUE(c.life.Has(p.life)) << p.life << " not in " << Str(c.life);
      // max keeps the life at birth, against which fading measures what is left.
      EXPECT_EQ(p.max, p.life);
      Vec3 pos = p.t->Position(), s = p.t->LocalScale();
      EXPECT_TRUE(c.x.Has(pos.x)) << pos.x << " not in " << Str(c.x);
      EXPECT_TRUE(c.y.Has(pos.y)) << pos.y << " not in " << Str(c.y);
      EXPECT_TRUE(c.vx.Has(p.v.x)) << p.v.x << " not in " << Str(c.vx);
      EXPECT_TRUE(c.vy.Has(p.v.y)) << p.v.y << " not in " << Str(c.vy);
      EXPECT_TRUE(c.sx.Has(s.x)) << s.x << " not in " << Str(c.sx);
      EXPECT_TRUE(c.sy.Has(s.y)) << s.y << " not in " << Str(c.sy);
      EXPECT_TRUE(c.spin.Has(p.spin)) << p.spin << " not in " << Str(c.spin);
      if (c.integralSpin) {
        // These spins are drawn as whole degrees per second, which is why the ranges end one
        // short, at 499 or 29.
        EXPECT_EQ(p.spin, std::round(p.spin));
      }
      EXPECT_EQ(p.grav, c.grav);
      EXPECT_FLOAT_EQ(p.drag, c.drag);
      EXPECT_TRUE(p.fade);
      // For the round sprites s0 is the scale at birth. Confetti is stretched differently in x and
      // y, so one number cannot hold its scale and s0 is just 1.
      EXPECT_EQ(p.s0, c.sprite == Art::White() ? 1 : s.x) << "confetti marks s0 = 1";
    }
  }
}

TEST_F(FxFixture, SparkleFansStarsOutEvenlyOverAGlow) {
  const Vec3 at{-1, 3, 0};
  Fx::Sparkle(at, 8, 2, 70);
  auto live = LiveList();
  // Eight stars and one glow, with the glow spawned last.
  ASSERT_EQ(live.size(), 9u);
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    const Fx::P& p = *live[i];
    Vec3 off = p.t->Position() - at;
    EXPECT_NEAR(off.Length(), 0.1f, 1e-5);
    // The stars stand 2 * pi / 8, or 45 degrees, apart, each up to 0.3 radians off its place.
    float a = std::atan2(off.y, off.x), want = float(i) * std::numbers::pi_v<float> / 4;
    // remainder folds whole turns away. For star 6 the wanted angle is 270 degrees while atan2
    // answers about -90, and the difference of 360 becomes 0.
    EXPECT_LE(std::abs(std::remainder(a - want, 2 * std::numbers::pi_v<float>)), 0.3f + 1e-4f);
    // Outward along the same direction, speed 2.5..4.5 times the radius.
    EXPECT_TRUE((Range{5, 9}.Has(p.v.Length()))) << p.v.Length();
    // A zero cross product means the velocity lies on the line through the centre, and the
    // positive dot product below rules out flying inward.
    EXPECT_NEAR(p.v.x * off.y - p.v.y * off.x, 0, 1e-4);
    EXPECT_GT(p.v.x * off.x + p.v.y * off.y, 0);
    EXPECT_TRUE((Range{0.25f, 0.5f}.Has(p.t->LocalScale().x))) << "dot is one unit wide";
    EXPECT_EQ(p.r->sprite, Art::Dot()) << "no fx_sparkle art: the soft dot";
    EXPECT_EQ(p.r->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(p.r->sortingOrder, 70);
    EXPECT_TRUE((Range{0.35f, 0.6f}.Has(p.life)));
    EXPECT_TRUE((Range{-200, 199}.Has(p.spin)));
    EXPECT_FLOAT_EQ(p.drag, 4);
    EXPECT_EQ(p.grav, 0);
  }
  const Fx::P& glow = *live[8];
  EXPECT_EQ(glow.r->sprite, Art::Dot());
  // The glow is one order below the stars' 70, so it is drawn behind them although it comes later
  // in the list.
  EXPECT_EQ(glow.r->sortingOrder, 69);
  EXPECT_EQ(glow.t->Position(), at);
  EXPECT_EQ(glow.v, Vec3{});
  EXPECT_FLOAT_EQ(glow.t->LocalScale().x, 4.4f);
  EXPECT_EQ(glow.r->color, (Color{1, 1, 0.8f, 0.7f}));
  EXPECT_FLOAT_EQ(glow.life, 0.25f);
  EXPECT_EQ(glow.spin, 0);
  EXPECT_EQ(glow.drag, 0);
  EXPECT_TRUE(glow.fade);
}

TEST_F(FxFixture, PuffPushesDotsOutwardFromItsCentre) {
  const Vec3 at{2, -1, 0};
  const Color grey{0.8f, 0.8f, 0.8f, 0.9f};
  Fx::Puff(at, grey, 12, 0.8f, 40);
  ASSERT_EQ(Fx::Live().size(), 12u);
  for (const Fx::P& p : Fx::Live()) {
    Vec3 off = p.t->Position() - at;
    EXPECT_NEAR(off.Length(), 0.2f, 1e-5);
    EXPECT_TRUE((Range{1, 2.5f}.Has(p.v.Length()))) << p.v.Length();
    // The same pair of checks as for the stars: the velocity is parallel to the offset, and points
    // away from the centre.
    EXPECT_NEAR(p.v.x * off.y - p.v.y * off.x, 0, 1e-4);
    EXPECT_GT(p.v.x * off.x + p.v.y * off.y, 0);
    EXPECT_TRUE((Range{0.4f, 0.8f}.Has(p.t->LocalScale().x)));
    EXPECT_EQ(p.r->sprite, Art::Dot());
    EXPECT_EQ(p.r->color, grey);
    EXPECT_EQ(p.r->sortingOrder, 40);
    EXPECT_TRUE((Range{0.35f, 0.6f}.Has(p.life)));
    EXPECT_FLOAT_EQ(p.drag, 3);
    EXPECT_EQ(p.spin, 0);
  }
}

TEST_F(FxFixture, EffectArtIsUsedOnceItExists) {
  // The art is 0.5 units wide, so stars of 0.25 to 0.5 units need a scale of 0.5 to 1. The heart
  // below is 70 px or 0.7 units wide, and 0.35 / 0.7 gives its scale of 0.5.
  Png("fx_sparkle", 50, 50);  // half a unit wide
  Png("fx_heart", 70, 60);
  Fx::Sparkle({0, 0, 0}, 4);
  Fx::Hearts({0, 0, 0}, 2);
  auto live = LiveList();
  ASSERT_EQ(live.size(), 7u);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(live[i]->r->sprite, Art::S("fx_sparkle"));
    EXPECT_TRUE((Range{0.5f, 1}.Has(live[i]->t->LocalScale().x))) << "0.25..0.5 units wide";
  }
  EXPECT_EQ(live[4]->r->sprite, Art::Dot()) << "the glow is always the dot";
  for (int i = 5; i < 7; i++) {
    EXPECT_EQ(live[i]->r->sprite, Art::S("fx_heart"));
    EXPECT_FLOAT_EQ(live[i]->t->LocalScale().x, 0.5f) << "0.35 units wide";
  }
}

// A picture that is there but cannot be read (a page cut short, a file being rewritten) is
// missing art: the stars are dots.
TEST_F(FxFixture, UnreadableEffectArtFallsBackToTheDot) {
  std::ofstream(dir / "QM/Art/fx_sparkle.png") << "not a picture";
  Art::ClearCache();
  Fx::Sparkle({0, 0, 0}, 4);
  auto live = LiveList();
  // Four stars and their glow: the unreadable file changes the sprite but not the number of
  // particles.
  ASSERT_EQ(live.size(), 5u);
  for (const Fx::P* p : live) EXPECT_EQ(p->r->sprite, Art::Dot());
}

TEST_F(FxFixture, ParticlesFlyBallisticallySpinAndSlow) {
  // After position and velocity come the scale 0.5, the tint, a life of 2 s, gravity -12, a spin
  // of 90 degrees per second, the order 10 and the drag 1.5.
  Fx::Spawn(Art::Dot(), {1, 1, 0}, {3, 6, 0}, 0.5f, {1, 0, 0, 1}, 2, -12, 90, 10, 1.5f);
  const Fx::P& p = Fx::Live()[0];
  Node* n = p.t.Get();
  EXPECT_EQ(n->Position(), (Vec3{1, 1, 0}));
  EXPECT_FLOAT_EQ(n->LocalScale().x, 0.5f);
  EXPECT_FLOAT_EQ(p.s0, 0.5f);
  float rot0 = n->LocalRotation();
  EXPECT_GE(rot0, 0);
  EXPECT_LE(rot0, 360);

  Frames();
  const float dt = 1.0f / 60, damp = 1 - dt * 1.5f;
  // Gravity is added before damping, and the new velocity moves the node. With damp = 1 - 1.5 / 60
  // = 0.975, v becomes (2.925, 5.655), so one frame leads from (1, 1) to about (1.04875, 1.09425).
  // Another order of these steps would miss the tolerance.
  Vec3 v{3 * damp, (6 - 12 * dt) * damp, 0};
  EXPECT_NEAR(p.v.x, v.x, 1e-5);
  EXPECT_NEAR(p.v.y, v.y, 1e-5);
  EXPECT_NEAR(n->Position().x, 1 + v.x * dt, 1e-5);
  EXPECT_NEAR(n->Position().y, 1 + v.y * dt, 1e-5);
  // 90 degrees per second over 1/60 s is 1.5 degrees, added to the random turn the node was given
  // at birth.
  EXPECT_NEAR(n->LocalRotation(), rot0 + 1.5f, 1e-3);
  EXPECT_FLOAT_EQ(n->LocalScale().x, 0.5f) << "only rings change size";
  EXPECT_NEAR(p.life, 2 - dt, 1e-6);

  // Damping never turns into a push back: a drag beyond the frame rate just stops it.
  Fx::Clear();
  // The plain factor would be 1 - 1000 / 60, about -15.7, and would throw the particle backwards.
  // It has to be held at 0, which stops the particle before it moves at all.
  Fx::Spawn(Art::Dot(), {}, {3, 0, 0}, 1, {1, 1, 1, 1}, 1, 0, 0, 10, 1000);
  Frames();
  EXPECT_EQ(Fx::Live()[0].v, Vec3{});
  EXPECT_EQ(Fx::Live()[0].t->Position(), Vec3{});
}

TEST_F(FxFixture, FadeHoldsTheTintUntil45PercentIsLeftAndEndsAtZero) {
  Fx::Spawn(Art::Dot(), {}, {}, 1, {1, 1, 1, 1}, 1, 0, 0, 10);
  // The last argument switches fading off, so this particle must keep its 0.6 alpha for its whole
  // life.
  Fx::Spawn(Art::Dot(), {}, {}, 1, {1, 1, 1, 0.6f}, 1, 0, 0, 10, 0, false);
  auto live = LiveList();
  // Refs are copied out of the entries because the entries leave the Live list at the end, while
  // the nodes stay on in the pool and are still checked after the loop.
  Ref<SpriteRenderer> fading = live[0]->r, steady = live[1]->r;
  Ref<Node> node = live[0]->t;
  float last = 1;
  int frames = 0;
  while (!Fx::Live().empty() && frames < 100) {
    Frames();
    frames++;
    // Leaves before Live()[0] is read: once the fading particle has ended, that place is empty or
    // belongs to another one.
    if (!node->ActiveSelf()) break;
    float k = Fx::Live()[0].life;  // max is 1
    // Alpha is the tint times 2.2 * life / max, capped at the full tint. With 0.5 left that is
    // 1.1, so still 1; with 0.4 left it is 0.88.
    if (k >= 1 / 2.2f)
      EXPECT_EQ(fading->color.a, 1) << "k " << k;
    else
      EXPECT_NEAR(fading->color.a, 2.2f * k, 1e-4) << "k " << k;
    EXPECT_EQ(steady->color.a, 0.6f);
    last = fading->color.a;
  }
  // One second at 60 frames a second. The sum of many float steps may end a frame early or late.
  EXPECT_NEAR(frames, 60, 1);
  EXPECT_LT(last, 2.2f / 60 + 1e-4) << "nearly transparent on its last frame";
  EXPECT_FALSE(node->ActiveSelf());
}

TEST_F(FxFixture, RingGrowsFromPoint3ToItsSize) {
  // The ring takes this node back from the pool, turned somewhere, and must not inherit its
  // drag or its lack of fading.
  Fx::Spawn(Art::Dot(), {}, {}, 1, {1, 1, 1, 1}, 0.1f, 0, 720, 10, 5, false);
  // A life of 0.1 s is 6 frames, so after 8 the particle is in the pool, and its spin of 720
  // degrees per second has turned the node well away from its start.
  Frames(8);
  ASSERT_EQ(Fx::Free().size(), 1u);
  Node* pooled = Fx::Free()[0].t.Get();
  float turned = pooled->LocalRotation();

  const Color blue{0.3f, 0.7f, 1, 1};
  Fx::Ring({1, 2, 0}, blue, 2);
  const Fx::P& p = Fx::Live()[0];
  ASSERT_EQ(p.t.Get(), pooled);
  // A ring keeps the turn it finds on the node, where other particles get a random one; on a round
  // dot it cannot be seen.
  EXPECT_EQ(pooled->LocalRotation(), turned);
  EXPECT_FLOAT_EQ(pooled->LocalScale().x, 0.3f);
  EXPECT_FLOAT_EQ(pooled->LocalScale().y, 0.3f);
  EXPECT_EQ(pooled->Position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(p.r->sprite, Art::Dot());
  EXPECT_EQ(p.r->color, blue);
  EXPECT_EQ(p.r->sortingOrder, 56);
  EXPECT_FLOAT_EQ(p.max, 0.35f);
  // A negative s0 marks the entry as a ring, whose scale is worked out anew each frame. Other
  // particles keep the scale they were born with.
  EXPECT_LT(p.s0, 0);
  // Drag and fade are fields of the reused entry, so they must be written again on every spawn;
  // the pooled one held 5 and false.
  EXPECT_EQ(p.drag, 0);
  EXPECT_TRUE(p.fade);

  float last = 0.3f;
  while (pooled->ActiveSelf()) {
    // Taken before the step, so when the node is switched off, last still holds the size of the
    // final visible frame.
    last = pooled->LocalScale().x;
    Frames();
    if (pooled->ActiveSelf()) {
      EXPECT_GT(pooled->LocalScale().x, last);
    }
  }
  EXPECT_GT(last, 1.9f) << "all but the size at its end";
  EXPECT_EQ(pooled->LocalRotation(), turned) << "rings do not spin";
}

TEST_F(FxFixture, ParticlesStandStillWhileGameTimeIsStopped) {
  Fx::ConfettiBurst({0, 0, 0}, 5);
  Frames(3);
  std::vector<Vec3> before;
  std::vector<float> rot, life;
  for (const Fx::P& p : Fx::Live()) {
    before.push_back(p.t->Position());
    rot.push_back(p.t->LocalRotation());
    life.push_back(p.life);
  }
  Time::timeScale = 0;
  // Ten seconds of frames, far beyond the longest confetti life of 2.6 s, so a particle that aged
  // on real time would be gone.
  Frames(600);
  ASSERT_EQ(Fx::Live().size(), 5u);
  for (size_t i = 0; i < 5; i++) {
    EXPECT_EQ(Fx::Live()[i].t->Position(), before[i]);
    EXPECT_EQ(Fx::Live()[i].t->LocalRotation(), rot[i]);
    EXPECT_EQ(Fx::Live()[i].life, life[i]);
  }
  Time::timeScale = 1;
  Frames();
  EXPECT_NE(Fx::Live()[0].t->Position(), before[0]);
}

TEST_F(FxFixture, EndedParticlesGoBackToThePoolAndAreReused) {
  Fx::ConfettiBurst({0, 0, 0});
  std::set<Node*> first = ParticleNodes();
  ASSERT_EQ(first.size(), 40u);
  // 160 frames are 2.67 s, just past that longest life, so every piece has ended whatever life it
  // drew.
  Frames(160);  // the longest confetti life is 2.6 s
  EXPECT_TRUE(Fx::Live().empty());
  EXPECT_EQ(Fx::Free().size(), 40u);
  for (Node* n : first) EXPECT_FALSE(n->ActiveSelf());

  // The second burst takes exactly the first one's nodes, and they fly again.
  Fx::ConfettiBurst({0, 0, 0});
  // The set holds all children of [Fx], so equality shows both that old nodes are reused and that
  // no new ones were added.
  EXPECT_EQ(ParticleNodes(), first);
  EXPECT_TRUE(Fx::Free().empty());
  for (const Fx::P& p : Fx::Live()) {
    EXPECT_TRUE(p.t->ActiveSelf());
    // Fading left these renderers almost transparent, so a spawn has to write the whole tint
    // again.
    EXPECT_EQ(p.r->color.a, 1) << "faded tint restored";
  }
  // The pool grows as needed; there is no cap.
  Fx::ConfettiBurst({0, 0, 0});
  EXPECT_EQ(Fx::Live().size(), 80u);
  EXPECT_EQ(FxNode()->ChildCount(), 80u);
}

TEST_F(FxFixture, ClearEndsAConfettiRainAtOnceAndTheNextEffectReusesIt) {
  Fx::ConfettiRain(9.6f);
  // Rain lives at least 3 s, so after 10 frames all 60 pieces are still falling when Clear is
  // called.
  Frames(10);
  std::set<Node*> rain = ParticleNodes();
  ASSERT_EQ(rain.size(), 60u);
  Fx::Clear();
  EXPECT_TRUE(Fx::Live().empty());
  EXPECT_EQ(Fx::Free().size(), 60u);
  for (Node* n : rain) EXPECT_FALSE(n->ActiveSelf()) << "gone in the same frame";

  Fx::Sparkle({0, 0, 0});
  Fx::Puff({0, 0, 0}, Art::Cream);
  EXPECT_EQ(Fx::Live().size(), 19u);
  EXPECT_EQ(ParticleNodes(), rain) << "no new nodes";
  // The two effects took 19 of the 60 pooled nodes, which leaves 41.
  EXPECT_EQ(Fx::Free().size(), 41u);
}

TEST_F(FxFixture, ParticlesWhoseNodesWereDestroyedAreDropped) {
  Fx::Drops({0, 0, 0}, 3);
  Ref<Node> doomed = Fx::Live()[1].t;
  // Destroyed behind the system's back while still listed as live. The next frame has to notice
  // the lost node before moving it.
  doomed->Destroy();
  Frames();
  EXPECT_EQ(Fx::Live().size(), 2u);
  for (const Fx::P& p : Fx::Live()) EXPECT_NE(p.t.Get(), nullptr);
  // A lost particle is dropped for good; putting it in the pool would hand a dead node to a later
  // effect.
  EXPECT_TRUE(Fx::Free().empty());

  // A pooled node destroyed from outside is skipped and replaced.
  Fx::Clear();
  ASSERT_EQ(Fx::Free().size(), 2u);
  // The node is only marked at first and may still be reachable through its Ref, so taking from
  // the pool has to check for destruction as well as for null.
  Fx::Free()[1].t->Destroy();
  // Asks for two particles with one usable node in the pool, so one is reused and the other made
  // new.
  Fx::Bits({0, 0, 0}, Art::Gold, 2);
  ASSERT_EQ(Fx::Live().size(), 2u);
  for (const Fx::P& p : Fx::Live()) {
    EXPECT_FALSE(p.t->IsDestroying());
    EXPECT_TRUE(p.t->ActiveSelf());
  }
  Frames(60);
  EXPECT_EQ(Fx::Free().size(), 2u);
  // The destroyed node is gone from [Fx] and its replacement has joined the pool, so children and
  // free entries agree again.
  EXPECT_EQ(FxNode()->ChildCount(), 2u);
}

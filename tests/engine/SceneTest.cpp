// Nodes, refs, component lifecycle and sequences, stepped frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Time.h"

using namespace eng;

namespace {

// Resets the clock before each test and clears the scene after it, so realtime counts from zero
// and no node lives on into the next test. Tests move time only through Frame, one scene step per
// call.
struct SceneFixture : testing::Test {
  void SetUp() override { Time::Reset(); }
  void TearDown() override { Scene::Clear(); }
  static void Frame(float dt = 1.0f / 60) { Scene::Step(dt); }
};

// Writes each lifecycle call to a log the test owns. Add runs Awake and OnEnable before the test
// can set the pointer, hence the null checks.
struct Recorder : Component {
  std::vector<std::string>* log = nullptr;
  void Awake() override {
    if (log) log->push_back("awake");
  }
  void OnEnable() override {
    if (log) log->push_back("enable");
  }
  void Start() override {
    if (log) log->push_back("start");
  }
  void Update() override {
    if (log) log->push_back("update");
  }
  void OnDisable() override {
    if (log) log->push_back("disable");
  }
  void OnDestroy() override {
    if (log) log->push_back("destroy");
  }
};

// A bare component, needed because sequences are started on one and stop with it.
struct Host : Component {};

}  // namespace

TEST_F(SceneFixture, RefToDestroyedNodeIsNullFromTheNextFrame) {
  Node* n = Node::Create("a");
  Node* child = Node::Create("b", n);
  Ref<Node> r = n, rc = child;
  n->Destroy();
  EXPECT_TRUE(r) << "still there for the rest of the frame";
  EXPECT_EQ(r->name, "a");
  // Destroy only marks the node; the flush is what removes it and its children and turns the refs
  // null.
  Scene::FlushDestroyed();
  EXPECT_FALSE(r);
  EXPECT_FALSE(rc) << "children go with their parent";
}

TEST_F(SceneFixture, LifecycleOrderAndDeactivation) {
  std::vector<std::string> log;
  Node* n = Node::Create("n");
  auto* c = n->Add<Recorder>();
  c->log = &log;  // Awake/OnEnable already ran in Add; record from here on
  Frame();
  n->SetActive(false);
  Frame();
  n->SetActive(true);
  // Destroyed while active, the node still gets one update in the next frame, before its disable
  // and destroy. Start is not repeated after the reactivation. That frame also removes the
  // recorder while the log it points to is still alive.
  n->Destroy();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "disable", "enable", "update", "disable",
                                           "destroy"}));
}

TEST_F(SceneFixture, WorldTransformComposes) {
  Node* p = Node::Create("p");
  p->SetLocalPosition({1, 2, 0});
  p->SetLocalRotation(90);
  p->SetLocalScale(2);
  Node* c = Node::Create("c", p);
  c->SetLocalPosition({1, 0, 0});
  // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (1, 2),
  // which gives (1, 4).
  Vec3 w = c->Position();
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 4, 1e-5);
  c->SetPosition({0, 0, 0});
  EXPECT_NEAR(c->Position().x, 0, 1e-5);
  EXPECT_NEAR(c->Position().y, 0, 1e-5);
  // With true the world transform is kept: the position stays at the origin and the parent's scale
  // of 2 moves into the child.
  c->SetParent(nullptr, true);
  EXPECT_NEAR(c->Position().x, 0, 1e-5);
  EXPECT_NEAR(c->LossyScale().x, 2, 1e-5);
}

static Seq WaitBoth(float* game, float* real, bool* nestedDone) {
  co_await Wait(0.5f);
  *game = float(Time::realtime);
  co_await WaitReal(0.5f);
  *real = float(Time::realtime);
  // The flag goes in as a parameter, which the coroutine frame copies; a capture would live in the
  // lambda object instead.
  co_await [](bool* d) -> Seq {
    co_await NextFrame();
    *d = true;
  }(nestedDone);
}

TEST_F(SceneFixture, WaitStandsStillAtTimeScaleZeroWhileWaitRealRuns) {
  Node* n = Node::Create("n");
  auto* h = n->Add<Host>();
  float game = -1, real = -1;
  bool nested = false;
  Time::timeScale = 0;
  SeqHandle s = h->StartSeq(WaitBoth(&game, &real, &nested));
  // 120 frames of 0.1 s bring realtime to 12 while game time stays at 0. Five more at scale 1 end
  // the game wait near 12.5, and the tolerance allows one frame of rounding.
  for (int i = 0; i < 120; i++) Frame(0.1f);
  EXPECT_EQ(game, -1) << "game time stands still";
  Time::timeScale = 1;
  for (int i = 0; i < 6; i++) Frame(0.1f);
  EXPECT_NEAR(game, 12.5, 0.11);
  Time::timeScale = 0;
  for (int i = 0; i < 6; i++) Frame(0.1f);
  EXPECT_NEAR(real, game + 0.5, 0.11) << "real waits run at time scale 0";
  EXPECT_TRUE(nested);
  EXPECT_FALSE(s.Running());
}

// Never returns, so only its component or node can end it. The count shows how often it was
// resumed.
static Seq Counter(int* n) {
  for (;;) {
    ++*n;
    co_await NextFrame();
  }
}

TEST_F(SceneFixture, SequenceStartsAtOnceAndStopsWithItsComponent) {
  Node* n = Node::Create("n");
  auto* h = n->Add<Host>();
  int count = 0;
  SeqHandle s = h->StartSeq(Counter(&count));
  EXPECT_EQ(count, 1) << "runs to its first wait inside StartSeq";
  Frame();
  Frame();
  EXPECT_EQ(count, 3);
  h->Destroy();
  Frame();
  EXPECT_FALSE(s.Running());
  Frame();
  // Still 3: not even the frame that removed the component resumed the sequence.
  EXPECT_EQ(count, 3);
}

TEST_F(SceneFixture, SequenceStopsWhenItsNodeGoesInactive) {
  Node* n = Node::Create("n");
  auto* h = n->Add<Host>();
  int count = 0;
  SeqHandle s = h->StartSeq(Counter(&count));
  n->SetActive(false);
  Frame();
  // The sequence is ended, not paused: its handle no longer reports it as running.
  EXPECT_FALSE(s.Running());
  EXPECT_EQ(count, 1);
}

static Seq Thrower() {
  // Waiting first makes the throw happen on a resume from the frame step, not inside StartSeq.
  co_await NextFrame();
  throw std::runtime_error("boom");
}
static Seq Catcher(bool* caught) {
  try {
    co_await Thrower();
  } catch (const std::exception&) {
    *caught = true;
  }
}

TEST_F(SceneFixture, NestedExceptionReachesTheCaller) {
  auto* h = Node::Create("n")->Add<Host>();
  bool caught = false;
  h->StartSeq(Catcher(&caught));
  Frame();
  EXPECT_TRUE(caught);
}

static Seq Shooter(std::vector<int>* at) {
  co_await EndOfFrame();
  at->push_back(Time::frameCount);
  co_await EndOfFrame();
  at->push_back(Time::frameCount);
}

TEST_F(SceneFixture, EndOfFrameResumesAfterRenderingEachFrame) {
  auto* h = Node::Create("n")->Add<Host>();
  std::vector<int> at;
  Frame();
  h->StartSeq(Shooter(&at));
  Frame();
  Frame();
  ASSERT_EQ(at.size(), 2u);
  // The second wait must last until the end of the next frame; resuming in the same pass would
  // give two equal numbers.
  EXPECT_EQ(at[1], at[0] + 1);
}

namespace {
int gAlive = 0;
// Copies and moves count as births too, so a capture destroyed twice leaves the total below zero
// and a leaked one leaves it above.
struct Counted {
  Counted() { ++gAlive; }
  Counted(const Counted&) { ++gAlive; }
  Counted(Counted&&) { ++gAlive; }
  ~Counted() { --gAlive; }
};
bool gOpen = false;
Seq WaitsOnACapture() {
  Counted c;
  co_await Until([c] { return gOpen; });
}
}  // namespace

// Some compilers destroy the temporaries of a co_await expression twice; a predicate that
// captures by value must be destroyed exactly once, whether the wait ends or is cut short.
TEST_F(SceneFixture, UntilPredicateCapturesAreDestroyedExactlyOnce) {
  auto* h = Node::Create("n")->Add<Host>();
  gAlive = 0;
  gOpen = false;
  h->StartSeq(WaitsOnACapture());
  // One frame with the gate shut, so the wait really suspends before it ends.
  Frame();
  gOpen = true;
  Frame();
  Frame();
  EXPECT_EQ(gAlive, 0) << "after the wait ended";
  gOpen = false;
  h->StartSeq(WaitsOnACapture());
  Frame();
  // Destroys the sequence while it is suspended, so its local and the predicate's copy have to go
  // with the coroutine frame.
  Scene::Clear();
  EXPECT_EQ(gAlive, 0) << "after the waiting sequence was destroyed";
}

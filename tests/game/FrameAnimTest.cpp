// Flip-book animation: refusals, sizing on the still sprite's baseline, frame timing and
// looping on game time, sequences and missing frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/FrameAnim.h"
#include "PngFiles.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

// Plays numbered pictures on a SpriteRenderer and checks which one is shown, at what size and at
// what time. The fixture writes a still of 1 x 2 units and three square frames of 1 x 1, so a
// change of size or baseline shows up in the bounds. FrameAnim::Play either returns null or puts a
// FrameAnim on the renderer's node; scene steps then advance its clock t and swap the sprite.
// Tests that need a certain frame set t first through StepFrom.
struct FrameAnimFixture : testing::Test {
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("frameanim_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    Png("kid", 100, 200);  // the still: 1 x 2 units
    for (int i = 1; i <= 3; i++) Png("wave_" + std::to_string(i), 100, 100);
    eng::Resources::SetRoot(dir.string());
  }
  void TearDown() override {
    Scene::Clear();
    fs::remove_all(dir);
  }

  void Png(const std::string& key, int w, int h) { png::WriteWhite(dir / "QM/Art", key, w, h); }
  static SpriteRenderer* Kid(Node* parent = nullptr) { return Art::Spr("kid", parent, {1, -3, 0}, 0, 5); }
  // Puts the clock at `t`, then plays one frame of 1/60 s.
  static void StepFrom(FrameAnim* a, float t) {
    // Play may start the clock anywhere from 0 to 1, so it is overwritten before the step to make
    // the shown frame predictable.
    a->t = t;
    Scene::Step(1.0f / 60);
  }
};

}  // namespace

TEST_F(FrameAnimFixture, PlayRefusesAndChangesNothingWithoutRendererSpriteOrFirstFrame) {
  EXPECT_EQ(FrameAnim::Play(nullptr, "wave", 3, 10), nullptr);

  auto* blank = Node::Create("blank")->Add<SpriteRenderer>();
  EXPECT_EQ(FrameAnim::Play(blank, "wave", 3, 10), nullptr);
  EXPECT_EQ(blank->node->Get<FrameAnim>(), nullptr);

  SpriteRenderer* kid = Kid();
  SpritePtr still = kid->sprite;
  // The first frame, jump_1, does not exist. The factor 1.15 would alter the scale and position if
  // Play resized the node before looking for that frame.
  EXPECT_EQ(FrameAnim::Play(kid, "jump", 3, 10, 1.15f), nullptr);
  EXPECT_EQ(kid->node->Get<FrameAnim>(), nullptr);
  EXPECT_EQ(kid->sprite, still);
  EXPECT_EQ(kid->node->LocalScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(kid->node->Position(), (Vec3{1, -3, 0}));
}

TEST_F(FrameAnimFixture, PlayShowsFrameOneAtRelTimesTheStillHeightOnTheSameBaseline) {
  for (float rel : {1.0f, 1.15f, 0.5f}) {
    SCOPED_TRACE(rel);
    // World units count: the still is 1 x 2 units at scale 1.5 under a parent of scale 2.
    Node* parent = Node::Create("parent");
    parent->SetLocalScale(2);
    SpriteRenderer* kid = Kid(parent);
    kid->node->SetLocalScale(1.5f);
    Bounds still = kid->WorldBounds();
    // The still is 2 units tall, times 1.5 for the node and 2 for the parent.
    ASSERT_FLOAT_EQ(still.Size().y, 6);

    FrameAnim* a = FrameAnim::Play(kid, "wave", 3, 8, rel);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(kid->node->Get<FrameAnim>(), a);
    EXPECT_EQ(kid->sprite, Art::S("wave_1"));
    ASSERT_EQ(a->fr.size(), 3u);
    EXPECT_EQ(a->fr[2], Art::S("wave_3"));
    EXPECT_EQ(a->fps, 8);
    EXPECT_GE(a->t, 0);
    EXPECT_LE(a->t, 1);

    Bounds now = kid->WorldBounds();
    // A frame is 1 unit tall, so at rel = 1.15 it needs a world scale of 6.9, a local 3.45 under
    // the parent of scale 2.
    EXPECT_NEAR(now.Size().y, 6 * rel, 1e-4);
    EXPECT_NEAR(now.Size().x, 6 * rel, 1e-4) << "square frames, scaled uniformly";
    // Keeping the lower edge means moving the centre: at rel = 0.5 the height drops from 6 to 3,
    // so the centre has to sink by 1.5.
    EXPECT_NEAR(now.Min().y, still.Min().y, 1e-4) << "feet stay put";
    EXPECT_NEAR(now.center.x, still.center.x, 1e-4);
    parent->Destroy();
    Scene::Step(0);
  }
}

TEST_F(FrameAnimFixture, FramesFollowGameTimeAndLoop) {
  struct Case {
    std::vector<int> seq;
    float t;    // clock before a frame of 1/60 s at 10 fps
    int shown;  // index into the frames
  };
  // The slot is the whole part of t * fps, wrapped by the number of slots. Without a sequence, t =
  // 1.05 gives 10 and 10 % 3 = 1. With four entries, t = 0.4 gives 4 % 4 = 0, whose entry is frame
  // 2. A repeated entry simply holds its picture for longer.
  const Case cases[] = {
      {{}, 0, 0},
      {{}, 0.1f, 1},
      {{}, 0.25f, 2},
      {{}, 0.3f, 0},
      {{}, 1.05f, 1},
      {{2, 2, 0, 1}, 0, 2},
      {{2, 2, 0, 1}, 0.1f, 2},
      {{2, 2, 0, 1}, 0.2f, 0},
      {{2, 2, 0, 1}, 0.3f, 1},
      {{2, 2, 0, 1}, 0.4f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << " seq " << c.seq.size());
    SpriteRenderer* kid = Kid();
    FrameAnim* a = FrameAnim::Play(kid, "wave", 3, 10, 1, c.seq);
    ASSERT_NE(a, nullptr);
    StepFrom(a, c.t);
    EXPECT_EQ(kid->sprite, a->fr[c.shown]);
    kid->node->Destroy();
  }
}

TEST_F(FrameAnimFixture, StandsStillWhileGameTimeIsStopped) {
  SpriteRenderer* kid = Kid();
  FrameAnim* a = FrameAnim::Play(kid, "wave", 3, 10);
  StepFrom(a, 0.1f);
  ASSERT_EQ(kid->sprite, a->fr[1]);
  float t = a->t;
  Time::timeScale = 0;
  // Two seconds of frames would pass through the whole loop several times if the animation ran on
  // real time.
  for (int i = 0; i < 120; i++) Scene::Step(1.0f / 60);
  EXPECT_EQ(a->t, t);
  EXPECT_EQ(kid->sprite, a->fr[1]);
  Time::timeScale = 1;
  // Six frames add 0.1 s, one slot at 10 fps, so play goes on from where it stopped instead of
  // jumping ahead.
  for (int i = 0; i < 6; i++) Scene::Step(1.0f / 60);
  EXPECT_EQ(kid->sprite, a->fr[2]);
}

TEST_F(FrameAnimFixture, MissingFramesAndBadIndicesKeepTheFrameShown) {
  // wave_4 does not exist: its slot is skipped.
  SpriteRenderer* kid = Kid();
  FrameAnim* a = FrameAnim::Play(kid, "wave", 4, 10);
  ASSERT_EQ(a->fr.size(), 4u);
  // The missing picture keeps an empty slot, so the loop lasts four slots. At t = 0.3 slot 3 is
  // empty and frame 2 stays; at t = 0.4 the index 4 % 4 = 0 starts over. Dropping the slot would
  // show frame 1 there.
  EXPECT_EQ(a->fr[3], nullptr);
  StepFrom(a, 0.2f);
  ASSERT_EQ(kid->sprite, a->fr[2]);
  StepFrom(a, 0.3f);
  EXPECT_EQ(kid->sprite, a->fr[2]);
  StepFrom(a, 0.4f);
  EXPECT_EQ(kid->sprite, a->fr[0]) << "loops over all four slots";

  // Sequence entries outside the frames are skipped the same way.
  SpriteRenderer* other = Kid();
  // Entries 7 and -1 must be caught before they index the three frames. Each still takes up its
  // tenth of a second, with frame 1 left showing.
  FrameAnim* b = FrameAnim::Play(other, "wave", 3, 10, 1, {1, 7, -1});
  StepFrom(b, 0);
  ASSERT_EQ(other->sprite, b->fr[1]);
  StepFrom(b, 0.1f);
  EXPECT_EQ(other->sprite, b->fr[1]);
  StepFrom(b, 0.2f);
  EXPECT_EQ(other->sprite, b->fr[1]);

  // A count below one still plays the first frame, which is known to exist.
  SpriteRenderer* single = Kid();
  FrameAnim* c = FrameAnim::Play(single, "wave", 0, 10);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->fr.size(), 1u);
  // With a single slot any index wraps to 0, here 5 % 1, so a late clock still finds the frame.
  StepFrom(c, 0.55f);
  EXPECT_EQ(single->sprite, Art::S("wave_1"));
}

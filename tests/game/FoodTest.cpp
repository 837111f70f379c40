// Food pieces: how they are made and sized, their shadow and pick radius, sprite swaps and
// drawing orders, and the idle wiggle; the bot action records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Art.h"
#include "Level/Food.h"
#include "Level/LevelScreen.h"
#include "PngFiles.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

// Builds food pieces from plain white pictures of known size and checks their scale, shadow, pick
// radius, drawing order and idle wiggle. The fixture writes the pictures to a temporary folder and
// points the resource root there before any piece is made, so the expected sizes follow from the
// pixel counts at 100 px per unit. Motion is tested by stepping the scene at 60 frames a second.
// The dragged piece and the game clock's scale are static, so whatever a test changes there has to
// be put back.
constexpr float Tol = 0.001f;

struct FoodTest : testing::Test {
  fs::path dir;
  Node* parent = nullptr;

  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("lunchbox_food_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    Png("wide", 200, 100);  // 2 x 1 units
    Png("tall", 100, 300);  // 1 x 3
    Png("small", 50, 50);   // 0.5 x 0.5
    eng::Resources::SetRoot(dir.string());
    eng::Resources::Unload();
    parent = Node::Create("tray");
  }
  void TearDown() override {
    Scene::Clear();
    // Dragging may still point at a piece that went with the scene.
    LevelScreen::Dragging = nullptr;
    eng::Resources::Unload();
    fs::remove_all(dir);
  }
  void Png(const std::string& key, int w, int h) const { png::WriteWhite(dir / "QM/Art", key, w, h); }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Scene::Step(1.0f / 60);
  }
  // The largest turn away from its resting angle over `seconds` of frames.
  static float MaxWiggle(Food* f, float seconds) {
    // A quarter turn of rot is -90 degrees, so rot = 1 rests at -90. Measuring from there keeps
    // the resting turn itself out of the result.
    float rest = f->rot * -90.0f, most = 0;
    for (int i = 0; i < int(seconds * 60); i++) {
      Frames(1);
      most = std::max(most, std::fabs(f->node->LocalRotation() - rest));
    }
    return most;
  }
};

}  // namespace

TEST_F(FoodTest, MadeToItsSizeWithAShadowBeneath) {
  Food* f = Food::Make("Donut", "wide", parent, {1, 2, 0}, 1.5f, Mech::Count, 40);
  EXPECT_EQ(f->node->name, "food_Donut");
  EXPECT_EQ(f->node->Parent(), parent);
  EXPECT_EQ(f->food, "Donut");
  EXPECT_EQ(f->mech, Mech::Count);
  EXPECT_EQ(f->sr, f->node->Get<SpriteRenderer>());
  EXPECT_EQ(f->baseOrder, 40);
  EXPECT_EQ(f->sr->sortingOrder, 40);
  // The picture is 2 x 1 units, so a size of 1.5 gives the scale 1.5 / 2 = 0.75.
  EXPECT_NEAR(f->trayScale, 0.75f, Tol) << "the larger side becomes 1.5";
  EXPECT_NEAR(f->node->LocalScale().x, 0.75f, Tol);
  EXPECT_EQ(f->home, Vec3(1, 2, 0));
  EXPECT_TRUE(f->draggable);
  EXPECT_TRUE(f->ready);
  EXPECT_FALSE(f->decoy);
  EXPECT_FALSE(f->placed);

  ASSERT_NE(f->shadow, nullptr);
  Node* sh = f->shadow->node;
  EXPECT_EQ(sh->name, "shadow");
  EXPECT_EQ(sh->Parent(), f->node);
  EXPECT_EQ(f->shadow->sortingOrder, 39);
  EXPECT_EQ(f->shadow->color, Color(0.25f, 0.12f, 0.3f, 0.22f));
  EXPECT_NEAR(sh->LocalPosition().y, -0.38f, Tol);
  // The shadow is a child of the piece, so these are local numbers taken before the 0.75 scale:
  // 0.85 of the 2 unit width is 1.7.
  EXPECT_NEAR(sh->LocalScale().x, 1.7f, Tol);
  EXPECT_NEAR(sh->LocalScale().y, 0.44f, Tol);

  EXPECT_NEAR(f->HitRadius(), 0.9f, Tol) << "0.6 of the shown larger side";
}

TEST_F(FoodTest, PickRadiusIsNeverBelowPointEight) {
  struct Case {
    const char* sprite;
    float size, radius;
  } cases[] = {{"small", 1, 0.8f}, {"wide", 3, 1.8f}, {"missing", 2, 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    Food* f = Food::Make("x", c.sprite, parent, {}, c.size, Mech::Drag, 35);
    EXPECT_NEAR(f->HitRadius(), c.radius, Tol);
  }
}

TEST_F(FoodTest, MissingSpriteStillGetsAShadowAndNoScale) {
  Food* f = Food::Make("x", "missing", parent, {}, 2, Mech::Drag, 35);
  EXPECT_EQ(f->sr->sprite, nullptr);
  EXPECT_NEAR(f->trayScale, 1, Tol);
  // With no sprite to measure, the shadow is laid out as if the piece were 1 x 1 units.
  EXPECT_EQ(f->shadow->node->LocalPosition(), Vec3(0, -0.38f, 0));
  EXPECT_NEAR(f->shadow->node->LocalScale().x, 0.85f, Tol);
}

TEST_F(FoodTest, SetSpriteKeepsTheShownSizeWhenAsked) {
  Food* f = Food::Make("x", "wide", parent, {}, 1.5f, Mech::Drag, 35);
  f->SetSprite("tall", true);
  EXPECT_EQ(f->sr->sprite, Art::S("tall"));
  // The new picture is 3 units tall, so keeping 1.5 on the larger side takes 1.5 / 3 = 0.5.
  EXPECT_NEAR(f->trayScale, 0.5f, Tol);
  EXPECT_NEAR(f->sr->WorldBounds().Size().y, 1.5f, Tol) << "1.5 on its larger side still";

  f->SetSprite("wide", false);
  EXPECT_NEAR(f->node->LocalScale().x, 0.5f, Tol) << "the scale is left alone";
  EXPECT_NEAR(f->trayScale, 0.5f, Tol);
}

TEST_F(FoodTest, SetOrderPutsShadowBelowAndDecorationsAbove) {
  Food* f = Food::Make("x", "wide", parent, {}, 1.5f, Mech::Drag, 35);
  auto* deco = Art::Spr("small", f->node, {}, 0, 0);
  auto* deeper = Art::Spr("small", deco->node, {}, 0, 0);
  // SetOrder has to reach inactive nodes as well, or a decoration switched on later would appear
  // with a stale order.
  deeper->node->SetActive(false);
  f->SetOrder(200);
  EXPECT_EQ(f->sr->sortingOrder, 200);
  EXPECT_EQ(f->shadow->sortingOrder, 199);
  EXPECT_EQ(deco->sortingOrder, 201);
  EXPECT_EQ(deeper->sortingOrder, 201) << "hidden decorations too";
}

TEST_F(FoodTest, RestingPiecesWiggleNowAndThen) {
  Food* f = Food::Make("x", "wide", parent, {0.3f, 0, 0}, 1.5f, Mech::Drag, 35);
  // Five seconds are longer than one period, so a pulse falls in the window wherever in its cycle
  // the piece starts.
  float most = MaxWiggle(f, 5);  // a pulse comes once every 4.83 s
  EXPECT_GT(most, 3);
  EXPECT_LE(most, 6 + Tol);

  f->rot = 1;
  EXPECT_LE(MaxWiggle(f, 5), 6 + Tol) << "around its resting quarter turn";
  // Adding 360 before fmod maps the resting -90 degrees to 270, so the check holds for either way
  // of writing the angle.
  EXPECT_NEAR(std::fmod(f->node->LocalRotation() + 360, 360), 270, 6 + Tol);
}

TEST_F(FoodTest, PlacedDraggedFixedAndConveyorPiecesDoNotWiggle) {
  struct Case {
    const char* what;
    void (*set)(Food*);
  } cases[] = {
      {"placed", [](Food* f) { f->placed = true; }},
      {"not draggable", [](Food* f) { f->draggable = false; }},
      {"on a conveyor", [](Food* f) { f->lockToConveyor = true; }},
      {"being dragged", [](Food* f) { LevelScreen::Dragging = f; }},
      {"game clock stopped", [](Food*) { Time::timeScale = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Food* f = Food::Make("x", "wide", parent, {0.3f, 0, 0}, 1.5f, Mech::Drag, 35);
    // The piece starts off its resting angle, and one frame runs before the pose is recorded. The
    // 300 frames after that outlast a wiggle period, so a pulse that still ran would show.
    f->node->SetLocalRotation(3);
    c.set(f);
    Frames(1);
    float pose = f->node->LocalRotation(), bob = f->bob;
    Frames(300);
    EXPECT_EQ(f->node->LocalRotation(), pose);
    EXPECT_EQ(f->bob, bob);
    // Both statics are restored before the piece is destroyed, so the next case starts with
    // nothing dragged and a running clock.
    LevelScreen::Dragging = nullptr;
    Time::timeScale = 1;
    f->node->Destroy();
  }
}

TEST(BotActTest, FactoriesAndNone) {
  EXPECT_TRUE(BotAct{}.IsNone());
  EXPECT_TRUE(BotAct::Wait().IsNone());
  BotAct tap = BotAct::Tap({1, 2, 0});
  EXPECT_EQ(tap.kind, Food::K::Tap);
  EXPECT_EQ(tap.b, Vec3());
  EXPECT_FLOAT_EQ(tap.time, 0.1f);
  BotAct hold = BotAct::DragHold({1, 0, 0}, {2, 0, 0}, 0.9f);
  EXPECT_EQ(hold.kind, Food::K::DragHold);
  EXPECT_EQ(hold.b, Vec3(2, 0, 0));
  EXPECT_FLOAT_EQ(hold.time, 0.9f);
  EXPECT_FALSE(BotAct::Drag({}, {1, 0, 0}, 0.55f).IsNone());
  // Pins the number behind the last kind used here, so adding or reordering kinds before it is
  // noticed.
  EXPECT_EQ(int(Food::K::DragHold), 5);
}

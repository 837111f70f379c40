// The lunch box: building from the artwork and its floor rectangle, the compartment and place
// layout, the placement queries and the ghost feedback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/Food.h"
#include "PngFiles.h"
#include "ResourceRoot.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

constexpr float Tol = 0.001f;

struct BoxTest : testing::Test {
  fs::path dir;
  Node* screen = nullptr;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("box_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    fs::create_directories(dir / "QM/Data");
    UseRoot(dir);
    screen = Node::Create("screen");
  }
  void TearDown() override {
    Scene::Clear();
    fs::remove_all(dir);
  }
  // A plain sprite of w x h pixels, 100 pixels per unit.
  void WriteSprite(const std::string& key, int w, int h) { png::WriteWhite(dir / "QM/Art", key, w, h); }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Scene::Step(1.0f / 60);
  }

  // A box whose floor is exactly `inner`, laid out for `gs`.
  std::unique_ptr<Box> Laid(Rect inner, const std::vector<GroupDef>& gs) {
    auto box = std::make_unique<Box>(screen, 1, Vec3{}, 8, LevelData::Get(1));
    box->inner = inner;
    box->Layout(gs);
    return box;
  }

  // Six compartments in an 8 x 5 floor: cells 2.667 x 2.5, usable 2.347 x 2.22.
  static inline const Rect Floor85{-4, -2, 8, 5};
  static std::vector<GroupDef> SixGroups() {
    return {{"Donut", 4, Mech::Drag}, {"Cookie", 3, Mech::Drag}, {"Berry", 6, Mech::Drag},
            {"Egg", 1, Mech::Drag},   {"Roast", 1, Mech::Drag},  {"Orange", 2, Mech::Peel}};
  }
};

void ExpectNear(Vec3 p, float x, float y) {
  EXPECT_NEAR(p.x, x, Tol);
  EXPECT_NEAR(p.y, y, Tol);
  EXPECT_EQ(p.z, 0);
}

}  // namespace

TEST_F(BoxTest, BuildsOnTheArtworkFloor) {
  WriteSprite("box_01", 400, 300);  // 4 x 3 units, drawn 8 wide: 8 x 6
  std::ofstream(dir / "QM/Data/boxes.json")
      << R"({"boxes": [{"id": "box_01", "x": 0.1, "y": 0.2, "w": 0.8, "h": 0.5}]})";

  Box box(screen, 1, {1, -2, 0}, 8, LevelData::Get(1));
  EXPECT_EQ(box.root->name, "Box");
  EXPECT_EQ(box.body->node->name, "body");
  EXPECT_EQ(box.body->sortingOrder, 10);
  EXPECT_EQ(box.foodRoot->name, "foods");
  EXPECT_EQ(box.stickerRoot->name, "stickers");
  ExpectNear(box.Center(), 1, -2);
  Rect w = box.World();
  EXPECT_NEAR(w.x, -3, Tol);
  EXPECT_NEAR(w.y, -5, Tol);
  EXPECT_NEAR(w.w, 8, Tol);
  EXPECT_NEAR(w.h, 6, Tol);
  EXPECT_NEAR(box.inner.x, -2.2f, Tol);
  EXPECT_NEAR(box.inner.y, -3.8f, Tol);
  EXPECT_NEAR(box.inner.w, 6.4f, Tol);
  EXPECT_NEAR(box.inner.h, 3, Tol);

  // Level 1: six compartments, 25 places, each with a ghost of its food.
  ASSERT_EQ(box.groups.size(), 6u);
  ASSERT_EQ(box.slots.size(), 25u);
  EXPECT_EQ(box.groups[1]->food, "Berry");
  EXPECT_EQ(box.groups[1]->slots.size(), 6u);
  for (const auto& s : box.slots) {
    ASSERT_TRUE(s->ghost);
    EXPECT_EQ(s->ghost->node->name, "ghost_" + s->food);
    EXPECT_EQ(s->ghost->node->Parent(), box.foodRoot);
    EXPECT_EQ(s->ghost->sortingOrder, 13);
    EXPECT_EQ(s->ghost->color, Box::GhostCol);
    EXPECT_TRUE(s->Free());
    const Rect& c = box.groups[size_t(s->group)]->cell;
    EXPECT_TRUE(c.Contains(s->pos.XY())) << s->food;
  }
  EXPECT_EQ(box.groups[0]->Placed(), 0);

  // Every compartment is a frame (order 11) and a floor (order 12) under "foods".
  int frames = 0, floors = 0;
  for (const auto& child : box.foodRoot->Children()) {
    auto* r = child->Get<SpriteRenderer>();
    if (child->name != "round" || !r) continue;
    frames += r->sortingOrder == 11;
    floors += r->sortingOrder == 12;
  }
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(floors, 6);
}

TEST_F(BoxTest, WithoutArtTheBoxStandsInADefaultRectangle) {
  Box box(screen, 14, {0, 1, 0}, 8, LevelData::Get(14));
  EXPECT_EQ(box.body->sprite, nullptr);
  Rect w = box.World();
  EXPECT_NEAR(w.x, -4, Tol);
  EXPECT_NEAR(w.y, 1 - 3, Tol);
  EXPECT_NEAR(w.w, 8, Tol);
  EXPECT_NEAR(w.h, 8 * Box::FallbackAspect, Tol);
  // The default floor: x 0.15, y 0.2, w 0.7, h 0.55 of that rectangle.
  EXPECT_NEAR(box.inner.x, -4 + 1.2f, Tol);
  EXPECT_NEAR(box.inner.y, -2 + 1.2f, Tol);
  EXPECT_NEAR(box.inner.w, 5.6f, Tol);
  EXPECT_NEAR(box.inner.h, 3.3f, Tol);
  EXPECT_EQ(box.groups.size(), 9u);
  EXPECT_EQ(box.slots.size(), 16u);
  EXPECT_TRUE(box.Inside({0, 1, 0}));
}

TEST_F(BoxTest, SixGroupsInAnEightByFiveFloor) {
  auto box = Laid(Floor85, SixGroups());
  ASSERT_EQ(box->groups.size(), 6u);
  // 3 columns, 2 rows, from the top left.
  const float cells[6][2] = {{-4, 0.5f}, {-1.333f, 0.5f}, {1.333f, 0.5f},
                             {-4, -2},   {-1.333f, -2},   {1.333f, -2}};
  for (int k = 0; k < 6; k++) {
    const Rect& c = box->groups[size_t(k)]->cell;
    EXPECT_NEAR(c.x, cells[k][0], Tol) << k;
    EXPECT_NEAR(c.y, cells[k][1], Tol) << k;
    EXPECT_NEAR(c.w, 2.667f, Tol);
    EXPECT_NEAR(c.h, 2.5f, Tol);
  }

  // Four donuts: 2 x 2 places of 1.354.
  const auto& donuts = box->groups[0]->slots;
  ASSERT_EQ(donuts.size(), 4u);
  const float at[4][2] = {{-3.163f, 2.251f}, {-2.17f, 2.251f}, {-3.163f, 1.249f}, {-2.17f, 1.249f}};
  for (int j = 0; j < 4; j++) {
    ExpectNear(donuts[size_t(j)]->pos, at[j][0], at[j][1]);
    EXPECT_NEAR(donuts[size_t(j)]->size, 1.354f, Tol);
    EXPECT_EQ(donuts[size_t(j)]->group, 0);
  }

  // Three cookies: two above, one centred below them.
  const auto& cookies = box->groups[1]->slots;
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_FLOAT_EQ(cookies[0]->pos.y, cookies[1]->pos.y);
  EXPECT_LT(cookies[2]->pos.y, cookies[0]->pos.y);
  EXPECT_NEAR(cookies[2]->pos.x, (cookies[0]->pos.x + cookies[1]->pos.x) / 2, Tol);

  // Six berries (size factor 0.8): 3 x 2 places of 0.889.
  const auto& berries = box->groups[2]->slots;
  ASSERT_EQ(berries.size(), 6u);
  EXPECT_NEAR(berries[0]->size, 0.889f, Tol);
  EXPECT_FLOAT_EQ(berries[0]->pos.y, berries[2]->pos.y);
  EXPECT_GT(berries[0]->pos.y, berries[3]->pos.y);
  EXPECT_FLOAT_EQ(berries[0]->pos.x, berries[3]->pos.x);

  // One piece: the centre of the usable area, min(0.92 x minSide x factor, 0.95 x minSide).
  const float minSide = 2.22f;
  const auto& egg = box->groups[3]->slots;
  ASSERT_EQ(egg.size(), 1u);
  ExpectNear(egg[0]->pos, -4 + 0.16f + 2.3467f / 2, -2 + 0.14f + 2.22f / 2);
  EXPECT_NEAR(egg[0]->size, 0.92f * minSide, Tol);
  EXPECT_NEAR(box->groups[4]->slots[0]->size, 0.95f * minSide, Tol) << "Roast's 1.15 hits the cap";

  // Slots run compartment by compartment; ghosts follow the compartment's mechanic.
  ASSERT_EQ(box->slots.size(), 17u);
  EXPECT_EQ(box->slots[4].get(), cookies[0]);
  EXPECT_EQ(box->groups[5]->slots[0]->ghost->node->name, "ghost_Orange");
}

TEST_F(BoxTest, ColumnsAndCentredShortLastRow) {
  // Seven groups in 8 x 4: four columns, the last row of three moved half a cell right.
  std::vector<GroupDef> seven;
  for (const char* f : {"Donut", "Berry", "Egg", "Cream", "Wrap", "Taco", "Sushi"})
    seven.push_back({f, 2, Mech::Drag});
  auto box = Laid({-4, -2, 8, 4}, seven);
  const float xs[7] = {-4, -2, 0, 2, -3, -1, 1};
  for (int k = 0; k < 7; k++) {
    const Rect& c = box->groups[size_t(k)]->cell;
    EXPECT_NEAR(c.x, xs[k], Tol) << k;
    EXPECT_NEAR(c.y, k < 4 ? 0 : -2, Tol) << k;
    EXPECT_NEAR(c.w, 2, Tol);
  }

  // Two groups in a square floor score the same as one row or one column: the fewer columns win.
  auto two = Laid({0, 0, 4, 4}, {{"Donut", 1, Mech::Drag}, {"Egg", 1, Mech::Drag}});
  EXPECT_NEAR(two->groups[1]->cell.x, 0, Tol);
  EXPECT_NEAR(two->groups[0]->cell.y, 2, Tol);
  EXPECT_NEAR(two->groups[1]->cell.y, 0, Tol);
}

TEST_F(BoxTest, RelayoutReplacesTheOldLayout) {
  auto box = Laid(Floor85, SixGroups());
  box->Layout({{"Donut", 2, Mech::Drag}});
  Frames(1);  // destruction is deferred to the end of the frame
  EXPECT_EQ(box->groups.size(), 1u);
  EXPECT_EQ(box->slots.size(), 2u);
  EXPECT_EQ(box->foodRoot->ChildCount(), 2u + 2u) << "one frame, one floor, two ghosts";
}

TEST_F(BoxTest, NearestFreeHonoursMaxDist) {
  auto box = Laid(Floor85, SixGroups());
  Slot* egg = box->groups[3]->slots[0];
  Vec3 p = egg->pos + Vec3{0.3f, 0.4f, 0};
  float d = (p - egg->pos).XY().Length();

  EXPECT_EQ(box->NearestFree("Egg", p, d + 0.01f), egg);
  EXPECT_EQ(box->NearestFree("Egg", p, d), nullptr) << "exactly maxDist is not taken";
  EXPECT_EQ(box->AnyFree("Egg"), egg) << "AnyFree has no limit";
  EXPECT_EQ(box->NearestFree("Cookie", p, 100), box->groups[1]->slots[2]) << "the lower cookie is nearer";
  EXPECT_EQ(box->NearestFree("Pizza", p, 100), nullptr);
  EXPECT_EQ(box->AnyFree("Pizza"), nullptr);
  EXPECT_EQ(box->AnyFree("Berry"), box->groups[2]->slots[0]);

  // A point halfway between two places goes to the earlier one.
  const auto& donuts = box->groups[0]->slots;
  Vec3 mid = (donuts[0]->pos + donuts[1]->pos) / 2;
  EXPECT_EQ(box->NearestFree("Donut", mid, 100), donuts[0]);
}

TEST_F(BoxTest, FilledPlacesAreNotOffered) {
  auto box = Laid(Floor85, SixGroups());
  // Fill a place the way the level screen does: an item, its ghost switched off.
  auto fill = [&](Slot* s) {
    auto* piece = Node::Create("piece", box->foodRoot)->Add<Food>();
    piece->placed = true;
    s->item = piece;
    s->ghost->SetEnabled(false);
  };
  const auto& cookies = box->groups[1]->slots;
  Vec3 atFirst = cookies[0]->pos;
  fill(cookies[0]);
  EXPECT_FALSE(cookies[0]->Free());
  EXPECT_EQ(box->groups[1]->Placed(), 1);
  EXPECT_EQ(box->NearestFree("Cookie", atFirst, 100), cookies[1]);
  EXPECT_EQ(box->AnyFree("Cookie"), cookies[1]);
  EXPECT_EQ(box->FreeInOwnCell("Cookie", atFirst, 0), cookies[1]);

  box->HideGhosts(1, true);
  box->HideGhosts(1, false);
  EXPECT_FALSE(cookies[0]->ghost->Enabled()) << "a filled place keeps its ghost off";
  EXPECT_TRUE(cookies[1]->ghost->Enabled());

  fill(cookies[1]);
  fill(cookies[2]);
  EXPECT_EQ(box->groups[1]->Placed(), 3);
  EXPECT_EQ(box->FreeInOwnCell("Cookie", atFirst, 0), nullptr) << "a full compartment is skipped";
  EXPECT_EQ(box->NearestFree("Cookie", atFirst, 100), nullptr);
  EXPECT_EQ(box->AnyFree("Cookie"), nullptr);
  box->Pulse("Cookie");
  EXPECT_EQ(Tw::Count(), 0u);
}

TEST_F(BoxTest, CellContainmentAndOwnCell) {
  auto box = Laid(Floor85, SixGroups());
  const Slot& egg = *box->groups[3]->slots[0];  // cell (-4, -2) .. (-1.333, 0.5)
  struct Case {
    Vec3 p;
    float pad;
    bool in;
  };
  const Case cases[] = {
      {{-4, -2, 0}, 0, true},         // left and bottom edges belong to the cell
      {{-1.34f, 0.49f, 0}, 0, true},  // just inside the top right
      {{-1.3f, 0, 0}, 0, false},      // right of it
      {{-3, 0.5f, 0}, 0, false},      // the top edge does not
      {{-4.2f, -2.2f, 0}, 0.25f, true}, {{-4.3f, 0, 0}, 0.25f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box->InCell(egg, c.p, c.pad), c.in) << c.p.x << ", " << c.p.y << " pad " << c.pad;
    EXPECT_EQ(box->FreeInOwnCell("Egg", c.p, c.pad) != nullptr, c.in) << c.p.x << ", " << c.p.y;
  }

  // The nearest free place of the compartment, without a distance limit; other foods' cells do not count.
  const auto& donuts = box->groups[0]->slots;
  EXPECT_EQ(box->FreeInOwnCell("Donut", {-3.9f, 0.6f, 0}, 0), donuts[2]);
  EXPECT_EQ(box->FreeInOwnCell("Donut", {-1.4f, 2.9f, 0}, 0), donuts[1]);
  EXPECT_EQ(box->FreeInOwnCell("Egg", {-3.9f, 0.6f, 0}, 0), nullptr);
}

TEST_F(BoxTest, InsideAndSortOrder) {
  WriteSprite("box_01", 400, 300);
  Box box(screen, 1, {0, 0, 0}, 8, LevelData::Get(1));  // World (-4, -3) .. (4, 3)
  struct Case {
    Vec3 p;
    bool in;
  };
  const Case inside[] = {
      {{-3.7f, 0, 0}, true}, {{-3.75f, 0, 0}, false}, {{3.69f, 0, 0}, true}, {{3.7f, 0, 0}, false},
      {{0, -3, 0}, true},    {{0, -3.01f, 0}, false}, {{0, 2.69f, 0}, true}, {{0, 2.7f, 0}, false},
  };
  for (const Case& c : inside) EXPECT_EQ(box.Inside(c.p), c.in) << c.p.x << ", " << c.p.y;

  box.inner = Floor85;  // top at 3
  struct Order {
    float y;
    int order;
  };
  const Order orders[] = {
      {3.5f, 20},                  // above the floor's top
      {3, 20},       {2.75f, 22},  // 1.5 rounds to 2
      {2.25f, 24},                 // 4.5 rounds to 4
      {-2.75f, 54},                // 34.5 rounds to 34
      {-2.875f, 55},               // 35.25 rounds to 35
      {-40, 55},                   // far below the floor
  };
  for (const Order& o : orders) EXPECT_EQ(box.SortOrder({0, o.y, 0}), o.order) << o.y;
}

TEST_F(BoxTest, FitScaleUsesTheLongerSide) {
  WriteSprite("tall", 100, 400);
  EXPECT_FLOAT_EQ(Box::FitScale(Art::S("tall"), 2), 0.5f);
  EXPECT_FLOAT_EQ(Box::FitScale(nullptr, 2), 1);
}

TEST_F(BoxTest, GhostsHideGlowAndPulse) {
  WriteSprite("f_donut", 200, 100);
  auto box = Laid(Floor85, SixGroups());
  Slot* d0 = box->groups[0]->slots[0];
  ASSERT_TRUE(d0->ghost);
  const float rest = Box::FitScale(d0->ghost->sprite, d0->size);
  EXPECT_NEAR(d0->ghost->node->LocalScale().x, rest, 1e-5f);

  box->HideGhosts(0, true);
  for (Slot* s : box->groups[0]->slots) EXPECT_FALSE(s->ghost->Enabled());
  EXPECT_TRUE(box->groups[1]->slots[0]->ghost->Enabled());
  box->Pulse("Donut");
  Frames(10);
  EXPECT_EQ(d0->ghost->color, Box::GhostCol) << "hidden ghosts do not pulse";
  box->HideGhosts(0, false);
  for (Slot* s : box->groups[0]->slots) EXPECT_TRUE(s->ghost->Enabled());

  box->Glow(d0, true);
  EXPECT_EQ(d0->ghost->color, (Color{1, 0.93f, 0.45f, 0.9f}));
  box->Glow(d0, false);
  EXPECT_EQ(d0->ghost->color, Box::GhostCol);
  box->Glow(nullptr, true);

  // A pulse flashes towards yellow and swells; pulsing again mid-flash leaves no trace.
  box->Pulse("Donut");
  Frames(10);
  EXPECT_NE(d0->ghost->color, Box::GhostCol);
  EXPECT_GT(d0->ghost->node->LocalScale().x, rest);
  EXPECT_EQ(box->groups[1]->slots[0]->ghost->color, Box::GhostCol) << "other foods stay";
  box->Pulse("Donut");
  Frames(60);
  for (Slot* s : box->groups[0]->slots) {
    EXPECT_EQ(s->ghost->color, Box::GhostCol);
    EXPECT_NEAR(s->ghost->node->LocalScale().x, rest, 1e-5f);
  }

  // A ghost destroyed during its pulse is skipped.
  box->Pulse("Donut");
  Frames(2);
  d0->ghost->node->Destroy();
  Frames(60);
  EXPECT_FALSE(d0->ghost);
  EXPECT_EQ(box->groups[0]->slots[1]->ghost->color, Box::GhostCol);
  box->Glow(d0, true);
}

// The tray factory, the shuffle, and the drag tray on a real level: its pieces, when it ends,
// what it leaves behind, the counting pips and its bot answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Mechanics/BoardTray.h"
#include "Mechanics/ConveyorTray.h"
#include "Mechanics/Mechanics.h"
#include "Mechanics/RecipeTray.h"
#include "Mechanics/StackTray.h"
#include "Mechanics/WashTray.h"
#include "game/LevelFixture.h"

namespace {

// Checks the factory and the shuffle on bare objects, with no level open, then runs trays as the
// current step of a real one. The running tests open a level, hand a definition to Run and step a
// frame before they read the tray's pieces and root. Filling compartments is what moves a tray
// towards its end, and Ends then steps frames until the level has no step. Random seeds are fixed
// wherever a check depends on the order drawn.
constexpr float Tol = 0.001f;

struct MechanicsTest : LevelFixture {
  // Runs the factory's step for `t` as the level's current step.
  DragTray* Run(const TrayDef& t) { return RunTray<DragTray>(t, 0); }
  // Stops at the first frame with no current step, so a tray that has already left gives true
  // without stepping. Running out of frames gives false; a smaller maxFrames turns this into a
  // check on how fast the tray leaves.
  bool Ends(int maxFrames = 120) {
    for (int i = 0; i < maxFrames && L->step; i++) Frame();
    return !L->step;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shuffle

TEST(MechanicsShuffle, ShortListsStayAsTheyAre) {
  std::vector<int> none;
  EXPECT_EQ(&Mechanics::Shuffle(none), &none) << "in place, the same list back";
  EXPECT_TRUE(none.empty());
  std::vector<std::string> one{"Donut"};
  Mechanics::Shuffle(one);
  EXPECT_EQ(one, std::vector<std::string>{"Donut"});
}

TEST(MechanicsShuffle, EveryPermutationEquallyLikely) {
  // A fixed seed gives the same counts on every run, so the tolerance below cannot fail by chance.
  Random::Seed(99);
  std::map<std::vector<int>, int> seen;
  constexpr int Runs = 6000;
  for (int i = 0; i < Runs; i++) {
    // Rebuilt each round so that every shuffle starts from 1, 2, 3; shuffling the previous result
    // again could hide a bias.
    std::vector<int> l{1, 2, 3};
    seen[Mechanics::Shuffle(l)]++;
  }
  ASSERT_EQ(seen.size(), 6u) << "the identity included";
  // 6000 / 6 is 1000 expected per order, and 15% of that allows 850 to 1150.
  for (auto& [perm, n] : seen) EXPECT_NEAR(n, Runs / 6, Runs / 6 * 0.15) << perm[0] << perm[1] << perm[2];

  // Any element type and any indexable list; nothing is lost or duplicated.
  std::array<Vec3, 5> pts{Vec3{1, 0}, Vec3{2, 0}, Vec3{3, 0}, Vec3{4, 0}, Vec3{5, 0}};
  Mechanics::Shuffle(pts);
  float sum = 0;
  for (Vec3 p : pts) sum += p.x;
  EXPECT_FLOAT_EQ(sum, 15);
}

// ---------------------------------------------------------------------------------------------
// Factory and pieces

TEST(MechanicsFactory, EveryMechanicGetsItsOwnTrayForItsDefinition) {
  // In Mech order, then a value outside the table.
  const char* classes[] = {"DragTray",   "ConveyorTray", "RotateTray", "RecipeTray", "WashTray",
                           "StackTray",  "BoardTray",    "BoardTray",  "DragTray",   "DragTray",
                           "HiddenTray", "ClothTray",    "DragTray"};
  // The names are indexed by the enum's value, so a mechanic added to Mech needs its class at the
  // same position in the list, with the outside value kept last.
  for (int m = 0; m <= int(Mech::Cloth) + 1; m++) {
    SCOPED_TRACE("mech " + std::to_string(m));
    TrayDef t{"Donut", 3, Mech(m), "Berry", 2};
    std::unique_ptr<Step> s = Mechanics::Make(t);
    ASSERT_NE(s, nullptr);
    // typeid on a reference to a polymorphic object names its runtime class; on the pointer it
    // would name only the pointer's type.
    const Step& made = *s;
    EXPECT_EQ(Game::Demangle(typeid(made).name()), classes[m]);

    // Stays null when the step is none of the three classes below, and the ASSERT then stops
    // before it is read.
    const TrayDef* def = nullptr;
    if (auto* tray = dynamic_cast<DragTray*>(s.get())) def = &tray->t;
    if (auto* belt = dynamic_cast<ConveyorTray*>(s.get())) def = &belt->t;  // steps of their own
    if (auto* stack = dynamic_cast<StackTray*>(s.get())) def = &stack->t;
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->food, "Donut");
    EXPECT_EQ(def->count, 3);
    EXPECT_EQ(def->mech, Mech(m));
    EXPECT_EQ(def->mixWith, "Berry");
    EXPECT_EQ(def->mixCount, 2);
  }
  // The temporary owner lives until the end of the whole expression, so the raw pointer is still
  // valid when the field is read.
  EXPECT_EQ(dynamic_cast<RecipeTray*>(Mechanics::Make({"Donut", 3, Mech::Recipe, "", 0}).get())->group, -1);
  EXPECT_FLOAT_EQ(dynamic_cast<WashTray*>(Mechanics::Make({"Donut", 3, Mech::Wash, "", 0}).get())->radius,
                  1.55f);
  // Spread and Peel share one class, and this flag is what tells them apart.
  EXPECT_FALSE(dynamic_cast<BoardTray*>(Mechanics::Make({"Bread", 2, Mech::Spread, "", 0}).get())->peel);
  EXPECT_TRUE(dynamic_cast<BoardTray*>(Mechanics::Make({"Orange", 2, Mech::Peel, "", 0}).get())->peel);
}

TEST(MechanicsFactory, ItemsKeepTheirOrderUnlessMixed) {
  Random::Seed(5);
  // Items and Targets need only the definition, so the tray is never run here.
  DragTray plain;
  plain.t = {"Strawberry", 3, Mech::Wash, "", 0};
  std::vector<ItemEntry> items = plain.Items();
  ASSERT_EQ(items.size(), 3u);
  for (const ItemEntry& e : items) {
    EXPECT_EQ(e.food, "Strawberry");
    EXPECT_EQ(e.sprite, Foods::Raw("Strawberry", Mech::Wash)) << "the tray-state sprite";
    EXPECT_EQ(e.mech, Mech::Wash);
  }
  EXPECT_EQ(plain.Targets(), std::vector<std::string>{"Strawberry"});

  // A drag tray with a mix food: its own pieces keep their mechanic, the others are Mixed.
  DragTray mixed;
  mixed.t = {"BlueBerry", 4, Mech::Drag, "Berry", 5};
  std::map<std::string, int> counts;
  std::string order;
  for (const ItemEntry& e : mixed.Items()) {
    counts[e.food]++;
    order += e.food == "BlueBerry" ? 'L' : 'B';
    EXPECT_EQ(e.mech, e.food == "BlueBerry" ? Mech::Drag : Mech::Mixed);
    EXPECT_EQ(e.sprite, Foods::Sprite(e.food));
  }
  EXPECT_EQ(counts["BlueBerry"], 4);
  EXPECT_EQ(counts["Berry"], 5);
  // Four L and five B can fall in 126 orders, and this unshuffled one is among them. The seed
  // keeps the result repeatable, but another random draw added earlier in the test would change
  // it.
  EXPECT_NE(order, "LLLLBBBBB") << "shuffled together";
  EXPECT_EQ(mixed.Targets(), (std::vector<std::string>{"BlueBerry", "Berry"}));
}

// ---------------------------------------------------------------------------------------------
// Running

TEST_F(MechanicsTest, TrayEndsOnlyWhenItsOwnCompartmentsAreFull) {
  Open(1);
  DragTray* tray = Run({"Donut", 4, Mech::Drag, "", 0});
  Frame();
  ASSERT_EQ(tray->items.size(), 4u);
  // A Ref reads false once its node is destroyed, so it can still be asked after the tray has
  // gone.
  Ref<Node> root = tray->root;
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Parent(), L->work);
  EXPECT_EQ(root->name, "tray_Donut");
  EXPECT_NE(root->Find("tray"), nullptr) << "on a serving tray";
  for (auto& f : tray->items) EXPECT_EQ(f->node->Parent(), root.Get());
  EXPECT_EQ(L->pickables.size(), 4u);

  EXPECT_TRUE(L->BotNext().IsNone()) << "nothing to drag while the tray slides in";
  Seconds(0.6f);
  BotAct a = L->BotNext();
  EXPECT_EQ(a.kind, Food::K::Drag);
  EXPECT_EQ(a.a, tray->items[0]->home);
  EXPECT_EQ(a.b, L->box->AnyFree("Donut")->pos);

  Fill("Berry");
  Fill("Cookie");
  Seconds(1);
  EXPECT_EQ(L->step, tray) << "other foods do not end it";

  // Three of its own pieces go in; the fourth is the player's to place.
  for (int i = 0; i < 3; i++) L->PlaceIn(tray->items[i].Get(), L->box->AnyFree("Donut"));
  Seconds(1);
  EXPECT_EQ(L->step, tray);
  Ref<Food> last = tray->items[3];
  Fill("Donut");
  ASSERT_TRUE(Ends());
  EXPECT_FALSE(root) << "the cleanup took the tray";
  EXPECT_FALSE(last) << "and the piece left on it";
  EXPECT_TRUE(L->pickables.empty());
  for (auto& s : L->box->slots) {
    if (s->food == "Donut") {
      EXPECT_TRUE(s->item) << "placed pieces stay in the box";
    }
  }
}

TEST_F(MechanicsTest, TrayLeavesWithAGapThenASlide) {
  Open(1);
  // Filled before the tray runs, so its end condition holds from the start and only the leaving is
  // timed.
  Fill("Donut");
  DragTray* tray = Run({"Donut", 0, Mech::Drag, "", 0});
  Frame();
  EXPECT_TRUE(tray->items.empty());
  ASSERT_TRUE(tray->root) << "an empty serving tray still comes";
  Ref<Node> root = tray->root;
  Seconds(0.2f);
  EXPECT_EQ(L->step, tray) << "0.25 s before it slides";
  EXPECT_NEAR(root->LocalPosition().x, 0, Tol);
  // 0.2 + 0.4 is 0.6 s in all, about 0.35 s into the slide.
  Seconds(0.4f);
  EXPECT_LT(root->LocalPosition().x, -1) << "sliding out to the left";
  ASSERT_TRUE(Ends(30));
}

TEST_F(MechanicsTest, MixedTrayWaitsForBothFoods) {
  Open(7);  // BlueBerry:2:Mixed:Berry:3
  DragTray* tray = Run(L->def.trays[2]);
  Frame();
  ASSERT_EQ(tray->items.size(), 5u);
  // Only one of the tray's two target foods is full now, which must not be enough.
  Fill("BlueBerry");
  Seconds(1);
  EXPECT_EQ(L->step, tray);
  Fill("Berry");
  EXPECT_TRUE(Ends());
}

TEST_F(MechanicsTest, CountTrayPutsPipsUnderItsCompartmentOnce) {
  Png("ui_pip_off", 100, 100);
  UseRoot(dir.string());
  Open(4);  // BunCookie:5:Count
  DragTray* tray = Run({"BunCookie", 5, Mech::Count, "", 0});
  Frame();
  Group* g = GroupOf("BunCookie");
  ASSERT_EQ(g->dots.size(), 5u);
  float cx = g->cell.x + g->cell.w / 2;
  // Steps of 0.36 around the middle pip: (i - 2) * 0.36 gives -0.72 for i = 0 and 0.72 for i = 4.
  // Pips 0.3 wide leave gaps of 0.06.
  const float offsets[] = {-0.72f, -0.36f, 0, 0.36f, 0.72f};
  for (int i = 0; i < 5; i++) {
    SpriteRenderer* d = g->dots[i].Get();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->node->Position().x - cx, offsets[i], Tol);
    // On the floor, not on the frame (its lower 0.14) nor on the box's rim below it.
    Bounds b = d->WorldBounds();
    EXPECT_GE(b.Min().y, g->cell.y + 0.14f);
    EXPECT_LT(b.Max().y, g->cell.y + 0.6f) << "along the floor's bottom";
    EXPECT_EQ(d->node->Parent(), L->box->foodRoot) << "the box's, not the tray's";
    EXPECT_GT(d->sortingOrder, 55) << "over the placed food, which reaches the floor's edge";
    EXPECT_NEAR(d->WorldBounds().Size().x, 0.3f, Tol);
  }
  // Called again on the same tray to stand in for a second one; the group already has its row, so
  // nothing may be added.
  tray->CountDots();
  EXPECT_EQ(g->dots.size(), 5u) << "a second counting tray adds no second row";

  Fill("BunCookie");
  ASSERT_TRUE(Ends());
  Frame();
  EXPECT_TRUE(g->dots[4]) << "the pips stay after the tray leaves";
  for (auto& other : L->box->groups) {
    if (other.get() != g) {
      EXPECT_TRUE(other->dots.empty()) << other->food;
    }
  }
}

// The trays that make the player uncover the food first, on a real level screen: the hidden
// tray's mat of covers (layout, which covers hide a piece, what a tap lifts, the giggle of an
// empty one, bursts of taps, its bot) and the cloth tray (what a press on the cloth does, the
// lift, its bot).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Mechanics/ClothTray.h"
#include "Mechanics/ConveyorTray.h"
#include "Mechanics/HiddenTray.h"
#include "Mechanics/Mechanics.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 0.001f;

struct UncoverTest : LevelFixture {
  void SetUp() override {
    LevelFixture::SetUp();
    Png("p_bowl", 100, 100);
    Png("p_napkin", 100, 100);
    Png("cover_cloth", 860, 400);
    Sounds({"giggle", "found", "whoosh", "tada"});
    UseRoot(dir.string());
  }

  // Runs the factory's step for `t` as the level's current step and lets it slide in.
  template <class T>
  T* Run(const TrayDef& t) {
    return RunTray<T>(t, 0.7f);
  }
  // The covers hiding a piece, and the ones hiding none, still on the mat.
  static std::vector<SpriteRenderer*> Covers(const HiddenTray& h, bool full) {
    std::vector<SpriteRenderer*> out;
    for (const Ref<SpriteRenderer>& c : h.covers)
      if (c && h.under.contains(c.Get()) == full) out.push_back(c.Get());
    return out;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Factory

TEST(UncoverFactory, MechanicsGetTheirOwnTrays) {
  TrayDef t{"Fries", 2, Mech::Hidden, "", 0};
  EXPECT_NE(dynamic_cast<HiddenTray*>(Mechanics::Make(t).get()), nullptr);
  t.mech = Mech::Cloth;
  EXPECT_NE(dynamic_cast<ClothTray*>(Mechanics::Make(t).get()), nullptr);
  t.mech = Mech::Conveyor;
  std::unique_ptr<Step> s = Mechanics::Make(t);
  auto* belt = dynamic_cast<ConveyorTray*>(s.get());
  ASSERT_NE(belt, nullptr);
  EXPECT_EQ(belt->t.food, "Fries");
  EXPECT_EQ(belt->t.count, 2);
}

TEST(UncoverFactory, ShippedHiddenTraysLeaveAnEmptyCover) {
  for (int n = 1; n <= LevelData::Count; n++)
    for (const TrayDef& t : LevelData::Get(n).trays)
      if (t.mech == Mech::Hidden) EXPECT_LT(t.count, HiddenTray::MaxCovers) << "level " << n << " " << t.food;
}

// ---------------------------------------------------------------------------------------------
// Hidden tray

TEST_F(UncoverTest, CoversLayOutInCentredRowsAndHideExactlyTheCount) {
  struct Case {
    int level;
    TrayDef t;
    int rows;
    std::vector<Vec2> at;  // cover centres: x, and y above the work area's centre in row heights
  };
  // One piece: two covers 3.1 apart. Four: three covers, two more centred under them.
  const Case cases[] = {
      {14, {"Salad", 1, Mech::Hidden, "", 0}, 1, {{-1.55f, 0}, {1.55f, 0}}},
      {13,
       {"DrumStick", 4, Mech::Hidden, "", 0},
       2,
       {{-3.1f, 0.5f}, {0, 0.5f}, {3.1f, 0.5f}, {-1.55f, -0.5f}, {1.55f, -0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t.food);
    Open(c.level);
    float ch = std::min(0.8f * L->WorkH / float(c.rows), 2.7f);
    auto* h = Run<HiddenTray>(c.t);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->covers.size(), c.at.size());
    for (size_t i = 0; i < c.at.size(); i++) {
      SpriteRenderer* cover = h->covers[i].Get();
      ASSERT_NE(cover, nullptr);
      EXPECT_EQ(cover->node->name, "cover");
      EXPECT_EQ(cover->sortingOrder, 60);
      EXPECT_EQ(cover->sprite, Art::S(i % 2 == 0 ? "p_bowl" : "p_napkin")) << "bowls and napkins by turns";
      EXPECT_NEAR(cover->node->Position().x, c.at[i].x, Tol) << i;
      EXPECT_NEAR(cover->node->Position().y, L->WorkCenter.y + c.at[i].y * ch, Tol) << i;
    }
    EXPECT_EQ(int(h->items.size()), c.t.count);
    EXPECT_EQ(int(Covers(*h, true).size()), c.t.count);
    EXPECT_EQ(Covers(*h, false).size(), 1u) << "one cover more than pieces";
    for (SpriteRenderer* cover : Covers(*h, true)) {
      Food* f = h->under.at(cover).Get();
      EXPECT_FALSE(f->node->ActiveSelf()) << "hidden until lifted";
      EXPECT_NEAR(f->node->Position().x, cover->node->Position().x, Tol);
      EXPECT_NEAR(f->node->Position().y, cover->node->Position().y - 0.1f, Tol);
      EXPECT_EQ(f->mech, Mech::Hidden);
    }
    EXPECT_EQ(L->pickables.size(), size_t(c.t.count));
    ASSERT_NE(h->root->Find("mat"), nullptr);
    ASSERT_NE(h->root->Find("matRim"), nullptr);
    EXPECT_EQ(h->root->Find("mat")->Get<SpriteRenderer>()->sortingOrder, 31);
    EXPECT_EQ(h->root->Find("matRim")->Get<SpriteRenderer>()->sortingOrder, 30);
  }
}

TEST_F(UncoverTest, CoveredPieceCannotBePickedAPressLiftsItsCover) {
  Open(8);
  auto* h = Run<HiddenTray>({"ChickenCube", 2, Mech::Hidden, "", 0});
  ASSERT_NE(h, nullptr);
  SpriteRenderer* cover = Covers(*h, true).front();
  Ref<Food> piece = h->under.at(cover);
  Vec3 at = piece->node->Position();
  EXPECT_EQ(L->PickAt(at), nullptr);

  // The bot's own first answer names the covered piece: its drag only lifts the cover.
  BotAct a = L->BotNext();
  ASSERT_EQ(a.kind, Food::K::Drag);
  Food* named = nullptr;
  for (auto& r : h->items)
    if (r->home == a.a) named = r.Get();
  ASSERT_NE(named, nullptr);
  Perform(a);
  EXPECT_FALSE(named->placed);
  EXPECT_TRUE(named->node->ActiveSelf()) << "revealed by the press";
  EXPECT_EQ(h->covers.size(), 2u);
  EXPECT_GE(LastPlay("found"), 0);
  EXPECT_EQ(L->misses, 0);
  Seconds(0.5f);
  EXPECT_NEAR(named->node->LocalScale().x, named->trayScale, Tol) << "popped up to its tray size";

  // Now it is a piece like any other.
  Perform(L->BotNext());
  EXPECT_TRUE(named->placed);
  EXPECT_EQ(L->misses, 0);
}

TEST_F(UncoverTest, EmptyCoverGigglesAndPuffsButCountsNoMiss) {
  Open(8);
  auto* h = Run<HiddenTray>({"ChickenCube", 2, Mech::Hidden, "", 0});
  ASSERT_NE(h, nullptr);
  Ref<SpriteRenderer> empty = Covers(*h, false).front();
  Tap(empty->node->Position());
  EXPECT_EQ(h->covers.size(), 2u);
  EXPECT_GE(LastPlay("giggle"), 0);
  EXPECT_LT(LastPlay("found"), 0);
  EXPECT_EQ(Particles(70), 8);
  EXPECT_EQ(L->misses, 0);
  for (auto& f : h->items) EXPECT_FALSE(f->node->ActiveSelf()) << "nothing else revealed";

  // The cover floats up as it fades out, then is gone; the tray waits for its pieces.
  Vec3 from = empty->node->Position();
  Seconds(0.2f);
  ASSERT_TRUE(empty);
  EXPECT_GT(empty->node->Position().y, from.y + 0.5f);
  EXPECT_LT(empty->color.a, 1);
  Seconds(0.3f);
  EXPECT_FALSE(empty);
  Seconds(2);
  EXPECT_EQ(L->step, h) << "not done before every piece is found and packed";
  EXPECT_EQ(L->misses, 0);
}

TEST_F(UncoverTest, TapLiftsOnlyTheFirstCoverInReach) {
  Open(13);
  auto* h = Run<HiddenTray>({"DrumStick", 4, Mech::Hidden, "", 0});
  ASSERT_NE(h, nullptr);
  std::vector<Ref<SpriteRenderer>> all = h->covers;

  // Between the first two covers, 1.55 from both: out of reach of either.
  Vec3 a = all[0]->node->Position(), b = all[1]->node->Position();
  Tap((a + b) * 0.5f);
  EXPECT_EQ(h->covers.size(), 5u);

  // Two covers in reach: the earlier in layout order goes, the other stays.
  all[1]->node->SetPosition(a + Vec3{1, 0, 0});
  Tap(a + Vec3{0.5f, 0, 0});
  ASSERT_EQ(h->covers.size(), 4u);
  EXPECT_TRUE(std::ranges::find(h->covers, all[0]) == h->covers.end());
  EXPECT_TRUE(std::ranges::find(h->covers, all[1]) != h->covers.end());
}

TEST_F(UncoverTest, BurstsOfTapsLiftEachCoverOnceAndLoseNothing) {
  Open(13);
  auto* h = Run<HiddenTray>({"DrumStick", 5, Mech::Hidden, "", 0});
  ASSERT_NE(h, nullptr);
  std::vector<Ref<SpriteRenderer>> all = h->covers;
  ASSERT_EQ(all.size(), 6u);
  std::vector<Vec3> at;
  for (auto& c : all) at.push_back(c->node->Position());

  // Five presses on one cover in the same frame lift that cover and nothing else.
  for (int i = 0; i < 5; i++) h->OnTapWorld(at[0]);
  EXPECT_EQ(h->covers.size(), 5u);
  // Device events of several taps inside one frame: the pointer sees one press at most.
  Frame([&] {
    for (int i = 1; i < 4; i++) {
      eng::Input::TouchDown(1, Px(at[i]));
      eng::Input::TouchUp(1, Px(at[i]));
    }
    eng::Input::TouchDown(1, Px(at[4]));
  });
  Up(at[4]);
  EXPECT_GE(h->covers.size(), 4u);
  // Then a burst on every cover, lifted or not, in one frame.
  for (int round = 0; round < 2; round++)
    for (Vec3 p : at) h->OnTapWorld(p);
  EXPECT_TRUE(h->covers.empty());
  Frame();
  for (auto& f : h->items) {
    EXPECT_TRUE(f->node->ActiveSelf());
    EXPECT_FALSE(f->placed);
  }
  EXPECT_EQ(L->misses, 0);

  // Every piece is then packed once, and the tray leaves.
  std::vector<Ref<Food>> pieces = h->items;
  PlayOut("DrumStick");
  EXPECT_EQ(L->step, nullptr);
  ExpectPackedOnceEach(*L->box, "DrumStick", pieces);
  EXPECT_EQ(L->misses, 0);
  EXPECT_TRUE(L->pickables.empty());
}

TEST_F(UncoverTest, BotFindsEveryPieceAndTheTrayTakesUnliftedCoversAlong) {
  Open(13);
  auto* h = Run<HiddenTray>({"DrumStick", 5, Mech::Hidden, "", 0});
  ASSERT_NE(h, nullptr);
  std::vector<Ref<Food>> pieces = h->items;
  Ref<SpriteRenderer> empty = Covers(*h, false).front();
  Ref<Node> root = h->root;

  int actions = PlayOut("DrumStick");
  EXPECT_EQ(actions, 10) << "a press that lifts each cover, then a drag of its piece";
  EXPECT_EQ(L->step, nullptr);
  ExpectPackedOnceEach(*L->box, "DrumStick", pieces);
  EXPECT_EQ(L->misses, 0);
  EXPECT_FALSE(empty) << "the empty cover left with the tray";
  EXPECT_FALSE(root);
}

TEST_F(UncoverTest, BotWaitsWhileTheMatMovesAndOnceTheCompartmentIsFull) {
  Open(8);
  std::unique_ptr<Step> s = Mechanics::Make({"ChickenCube", 2, Mech::Hidden, "", 0});
  auto* h = dynamic_cast<HiddenTray*>(s.get());
  ASSERT_NE(h, nullptr);
  L->StartSeq(L->RunStep(std::move(s)));
  Frames(3);
  EXPECT_TRUE(h->Bot().IsNone()) << "the mat is still sliding in: a press would miss";
  Seconds(0.7f);
  EXPECT_FALSE(h->Bot().IsNone());

  // Once the compartment is full the mat leaves: a cover, even one hiding a piece, is not
  // worth a tap any more.
  Fill("ChickenCube");
  ASSERT_FALSE(Covers(*h, true).empty());
  EXPECT_TRUE(h->Bot().IsNone());
}

// ---------------------------------------------------------------------------------------------
// Cloth tray

TEST_F(UncoverTest, ClothFreezesThePiecesUntilAPressBetweenThemLiftsIt) {
  Open(1);
  auto* c = Run<ClothTray>({"Donut", 4, Mech::Cloth, "", 0});
  ASSERT_NE(c, nullptr);
  Ref<SpriteRenderer> cloth = c->cloth;
  ASSERT_TRUE(cloth);
  EXPECT_EQ(cloth->node->name, "cloth");
  EXPECT_EQ(cloth->sortingOrder, 60);
  EXPECT_NEAR(cloth->node->Position().y, L->WorkCenter.y - 0.1f, Tol);
  EXPECT_NEAR(cloth->WorldBounds().Size().x, 8.6f, Tol);
  for (auto& f : c->items) EXPECT_FALSE(f->draggable);

  // A press right over a piece hits the piece, which does not move, and the cloth stays.
  Food* first = c->items[0].Get();
  Vec3 home = first->node->Position();
  Down(home);
  Move(home + Vec3{0, 1, 0});
  Move(home + Vec3{0, 2, 0});
  EXPECT_FALSE(LevelScreen::Dragging);
  Up(home + Vec3{0, 2, 0});
  EXPECT_TRUE(c->cloth);
  EXPECT_NEAR(first->node->Position().y, home.y, Tol);

  // Between the pieces of the top row, on the cloth: it flies off to the upper right.
  Vec3 gap = (c->items[0]->node->Position() + c->items[1]->node->Position()) * 0.5f;
  ASSERT_EQ(L->PickAt(gap), nullptr);
  Vec3 from = cloth->node->Position();
  Tap(gap);
  EXPECT_FALSE(c->cloth);
  EXPECT_GE(LastPlay("whoosh"), 0);
  EXPECT_GE(LastPlay("tada"), 0);
  EXPECT_EQ(Particles(70), 25) << "confetti";
  for (auto& f : c->items) EXPECT_TRUE(f->draggable);
  Seconds(0.4f);
  ASSERT_TRUE(cloth);
  EXPECT_GT(cloth->node->Position().x, from.x + 2);
  EXPECT_GT(cloth->node->Position().y, from.y + 2);
  Seconds(0.3f);
  EXPECT_FALSE(cloth) << "gone once off screen";

  // A second tap finds no cloth; the pieces now drag in.
  double whoosh = LastPlay("whoosh");
  Tap(gap);
  EXPECT_EQ(LastPlay("whoosh"), whoosh);
  std::vector<Ref<Food>> pieces = c->items;
  PlayOut("Donut");
  EXPECT_EQ(L->step, nullptr);
  ExpectPackedOnceEach(*L->box, "Donut", pieces);
}

TEST_F(UncoverTest, ClothBotTapsTheClothClearOfThePieces) {
  // An odd row puts a piece under the cloth's centre; the bot's tap must land beside it.
  for (int count : {1, 3, 4}) {
    SCOPED_TRACE(count);
    Open(1);
    Fill("Donut", count);
    auto* c = Run<ClothTray>({"Donut", count, Mech::Cloth, "", 0});
    ASSERT_NE(c, nullptr);
    BotAct a = L->BotNext();
    ASSERT_EQ(a.kind, Food::K::Tap);
    EXPECT_TRUE(c->cloth->WorldBounds().Contains(a.a));
    EXPECT_EQ(L->PickAt(a.a), nullptr);
    Perform(a);
    EXPECT_FALSE(c->cloth);
    std::vector<Ref<Food>> pieces = c->items;
    EXPECT_EQ(PlayOut("Donut"), count) << "then one drag per piece";
    EXPECT_EQ(L->step, nullptr);
    ExpectPackedOnceEach(*L->box, "Donut", pieces);
    EXPECT_EQ(L->misses, 0);
  }
}

// The recipe tray: its decoys, the hidden outlines, the card that flips face down and shows
// again on a tap, and a bot that packs the recipe food and never a decoy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Fit.h"
#include "Mechanics/Mechanics.h"
#include "Mechanics/RecipeTray.h"
#include "engine/Screen.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 0.001f;

float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

struct RecipeTrayTest : LevelFixture {
  RecipeTray* tray = nullptr;

  void SetUp() override {
    LevelFixture::SetUp();
    Png("p_card_front", 290, 380);
    Png("p_card_back", 290, 380);
    Sounds({"card"});
    UseRoot(dir.string());
  }

  // A level's recipe tray (by default level 6's three cake slices), out and settled, its card
  // face up. With `recipeLast` the box is laid out again with the recipe food's compartment
  // last, in its lower right corner.
  void Begin(int level = 6, int trayIndex = 4, bool recipeLast = false) {
    Open(level);
    if (recipeLast) {
      std::vector<GroupDef> gs = LevelData::Groups(L->def);
      const std::string& food = L->def.trays[size_t(trayIndex)].food;
      std::stable_partition(gs.begin(), gs.end(), [&](const GroupDef& g) { return g.food != food; });
      L->box->Layout(gs);
    }
    std::unique_ptr<Step> s = Mechanics::Make(L->def.trays[size_t(trayIndex)]);
    tray = dynamic_cast<RecipeTray*>(s.get());
    ASSERT_NE(tray, nullptr) << "the factory makes a recipe tray for Recipe";
    ASSERT_EQ(tray->group, -1) << "until its setup finds the compartment";
    L->StartSeq(L->RunStep(std::move(s)));
    Seconds(1);
  }
  // Exactly one side of the card shows; true when it is the front.
  bool FrontShows() const {
    bool front = tray->face->Enabled() && tray->icons->ActiveSelf();
    bool back = tray->back->Enabled();
    EXPECT_NE(front, back) << "exactly one side";
    EXPECT_EQ(tray->face->Enabled(), tray->icons->ActiveSelf()) << "the icons go with the face";
    return front;
  }
  std::vector<Food*> Decoys() const {
    std::vector<Food*> out;
    for (auto& r : tray->items)
      if (r && r->decoy) out.push_back(r.Get());
    return out;
  }
};

}  // namespace

TEST_F(RecipeTrayTest, DecoysAreUpToTwoDifferentOtherFoodsOfTheBox) {
  struct Case {
    const char* what;
    std::vector<std::string> others;  // the box's other compartments, in order
    size_t decoys;
  } cases[] = {
      {"only the recipe food", {}, 0},
      {"one other food, twice", {"Fries", "Fries"}, 1},
      {"two other foods", {"Fries", "Salad"}, 2},
      {"four other foods", {"Fries", "Salad", "Egg", "Cookie"}, 2},
  };
  Open(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GroupDef> groups{{"CakeSlice", 3, Mech::Recipe}};
    for (const std::string& f : c.others) groups.push_back({f, 2, Mech::Drag});
    L->box->Layout(groups);

    RecipeTray t;
    t.L = L;
    t.t = {"CakeSlice", 3, Mech::Recipe, "", 0};
    std::set<std::string> picked;  // over many trays
    for (int run = 0; run < 40; run++) {
      std::vector<ItemEntry> items = t.Items();
      ASSERT_EQ(items.size(), 3 + c.decoys);
      std::set<std::string> decoys;
      std::string order;
      for (const ItemEntry& e : items) {
        EXPECT_EQ(e.mech, Mech::Recipe);
        order += e.food[0] == '#' ? 'D' : 'C';
        if (e.food[0] != '#') {
          EXPECT_EQ(e.food, "CakeSlice");
          continue;
        }
        std::string food = e.food.substr(1);
        EXPECT_NE(std::ranges::find(c.others, food), c.others.end()) << food;
        EXPECT_EQ(e.sprite, Foods::Sprite(food));
        decoys.insert(food);
        picked.insert(food);
      }
      EXPECT_EQ(decoys.size(), c.decoys) << "never the same decoy twice";
    }
    std::set<std::string> all(c.others.begin(), c.others.end());
    EXPECT_EQ(picked, all) << "any of the other foods can be chosen";
  }
}

TEST_F(RecipeTrayTest, SetupMarksDecoysHidesTheOutlinesAndShowsTheCard) {
  Begin();
  ASSERT_EQ(tray->items.size(), 5u) << "three cake slices and two decoys";
  std::vector<Food*> decoys = Decoys();
  ASSERT_EQ(decoys.size(), 2u);
  for (Food* d : decoys) {
    EXPECT_NE(d->food, "CakeSlice");
    EXPECT_NE(d->food[0], '#') << "the marker is gone from the name";
    EXPECT_EQ(d->node->name, "food_" + d->food);
  }

  // The cake compartment shows no outlines; the others do.
  ASSERT_GE(tray->group, 0);
  Box& box = *L->box;
  EXPECT_EQ(box.groups[size_t(tray->group)]->food, "CakeSlice");
  for (auto& s : box.slots) EXPECT_EQ(s->ghost->Enabled(), s->food != "CakeSlice") << s->food;

  // The card: beside the box, face up, the cake and "x3".
  Node* card = tray->card.Get();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->Parent(), L->root);
  RecipeTray::CardSpot spot = tray->CardPlace();
  EXPECT_LT(Dist(card->Position(), spot.pos), Tol);
  EXPECT_NEAR(tray->face->WorldBounds().Size().x, 2.9f * spot.scale, Tol);
  EXPECT_EQ(tray->face->sortingOrder, 90);
  EXPECT_TRUE(tray->showing);
  EXPECT_TRUE(FrontShows());
  std::vector<TextRenderer*> texts;
  tray->icons->GetAllInChildren(texts, true);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "x3");
  EXPECT_GT(LastPlay("card"), 0);

  // After 2.6 s it flips face down, through a sliver, one side at a time.
  Seconds(1.5f);
  EXPECT_TRUE(FrontShows());
  bool narrowed = false;
  for (int i = 0; i < 30; i++) {
    Frame();
    FrontShows();
    narrowed = narrowed || card->LocalScale().x < 0.1f;
  }
  EXPECT_TRUE(narrowed);
  EXPECT_FALSE(tray->showing);
  EXPECT_FALSE(FrontShows());
  EXPECT_NEAR(card->LocalScale().x, spot.scale, Tol);
}

static Rect ToRect(const Bounds& b) { return {b.Min().x, b.Min().y, b.Size().x, b.Size().y}; }
static bool Overlap(const Bounds& b, const Rect& r) {
  return b.Min().x < r.XMax() && b.Max().x > r.x && b.Min().y < r.YMax() && b.Max().y > r.y;
}

// With the real boxes, on phones and a tablet: the card hides no compartment (the player packs
// them while it shows), no piece on the tray, and stays on the screen.
TEST_F(RecipeTrayTest, CardCoversNoCompartmentNorPieceAtAnyScreenSize) {
  UseRoot(LUNCHBOX_TEST_RES);
  const std::pair<int, int> sizes[] = {{540, 960}, {720, 1280}, {1080, 2400}, {1536, 2048}};
  for (auto [w, h] : sizes) {
    eng::Screen::SetSize(w, h);
    Fit::OverrideRes = {w, h};
    Frame();  // the shell refits
    for (int level = 1; level <= LevelData::Count; level++) {
      const std::vector<TrayDef>& trays = LevelData::Get(level).trays;
      for (int i = 0; i < int(trays.size()); i++) {
        if (trays[size_t(i)].mech != Mech::Recipe) continue;
        SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(w) + "x" + std::to_string(h));
        Begin(level, i);
        Bounds b = tray->face->WorldBounds();
        for (auto& g : L->box->groups) EXPECT_FALSE(Overlap(b, g->cell)) << "hides the " << g->food;
        for (auto& r : tray->items)
          EXPECT_FALSE(Overlap(b, ToRect(r->sr->WorldBounds()))) << "hides a " << r->food;
        float shownHalfW = std::max(Fit::HalfW, Fit::HalfH * float(w) / float(h));
        EXPECT_LE(b.Max().x, shownHalfW);
        EXPECT_GE(b.Min().y, Fit::Bottom);
        EXPECT_GE(b.Size().x, 0.6f * 2.9f - Tol) << "big enough to read";
      }
    }
  }
}

TEST_F(RecipeTrayTest, TapOnTheFaceDownCardShowsItForAMoment) {
  Begin();
  Node* card = tray->card.Get();
  Vec3 at = card->Position();

  // Face up: a tap does nothing.
  Tap(at);
  Seconds(2);
  ASSERT_FALSE(tray->showing) << "face down at 2.6 s as if never tapped";
  ASSERT_FALSE(FrontShows());

  // Too far away: nothing.
  Tap(at + Vec3{-1.9f, 0, 0});
  Seconds(0.5f);
  EXPECT_FALSE(FrontShows());

  // Near it (three taps in one frame, and another while it turns up): once face up ...
  Frame([&] {
    for (int i = 0; i < 3; i++) tray->OnTapWorld(at + Vec3{1.2f, -1, 0});
  });
  EXPECT_TRUE(tray->showing);
  Seconds(0.1f);
  Tap(at);
  Seconds(0.4f);
  EXPECT_TRUE(FrontShows());
  // ... for 1.6 s from the first tap, then face down again, and it stays so.
  Seconds(1.3f);
  EXPECT_FALSE(tray->showing);
  Seconds(0.3f);
  EXPECT_FALSE(FrontShows());
  Seconds(3);
  EXPECT_FALSE(FrontShows());
  EXPECT_FALSE(tray->showing);
}

TEST_F(RecipeTrayTest, TapWhileTheCardTurnsDownTurnsItBackUpSmoothly) {
  Begin();
  Node* card = tray->card.Get();
  Seconds(1.6f + 0.1f);  // 0.1 s into the turn down: narrowing, front still showing
  ASSERT_FALSE(tray->showing);
  ASSERT_TRUE(FrontShows());
  float w = card->LocalScale().x;
  ASSERT_LT(w, 0.95f);

  Frame([&] { tray->OnTapWorld(card->Position()); });
  EXPECT_TRUE(tray->showing);
  EXPECT_TRUE(FrontShows()) << "it never shows its back";
  EXPECT_GT(card->LocalScale().x, w - 0.1f) << "widening again from where it was";
  for (int i = 0; i < 20; i++) {
    Frame();
    EXPECT_TRUE(FrontShows());
  }
  EXPECT_NEAR(card->LocalScale().x, 1, Tol);
  Seconds(1.6f);
  EXPECT_FALSE(FrontShows());
}

TEST_F(RecipeTrayTest, DecoyIsRefusedWithoutAMissEvenOnItsOwnCompartment) {
  Begin();
  for (Food* d : Decoys()) {
    SCOPED_TRACE(d->food);
    Slot* own = L->box->AnyFree(d->food);
    ASSERT_NE(own, nullptr) << "its food's compartment is still empty";
    double nope = LastPlay("nope");
    DropAt(d, own->pos);
    Seconds(0.6f);
    EXPECT_FALSE(d->placed);
    EXPECT_TRUE(own->Free());
    EXPECT_GT(LastPlay("nope"), nope);
    EXPECT_LT(Dist(d->node->Position(), d->home), Tol) << "back on the tray";

    // Tapped, it is not selected for tap placement.
    Tap(d->node->Position());
    EXPECT_FALSE(L->selected);
    Tap(own->pos);
    Seconds(0.5f);
    EXPECT_FALSE(d->placed);
  }
  EXPECT_EQ(L->misses, 0);
}

TEST_F(RecipeTrayTest, BotPacksTheRecipeFoodOnlyAndTheTrayLeavesNothingBehind) {
  Begin();
  std::vector<Food*> decoys = Decoys();
  Box& box = *L->box;
  int hearts = 0;
  for (int i = 0; i < 20 && L->step == tray; i++) {
    BotAct a = L->BotNext();
    if (a.IsNone()) {
      Frame();
      continue;
    }
    ASSERT_EQ(a.kind, Food::K::Drag);
    for (Food* d : decoys) EXPECT_GT(Dist(a.a, d->home), Tol) << "never a decoy";
    Perform(a);
    hearts = std::max(hearts, Particles(80));
    for (auto& s : box.slots)
      if (s->food == "CakeSlice" && s->Free())
        EXPECT_FALSE(s->ghost->Enabled()) << "outlines hidden throughout";
  }
  EXPECT_GE(hearts, 1) << "a heart for a packed piece";
  Ref<Node> card = tray->card;
  Seconds(1.5f);
  ASSERT_NE(L->step, tray) << "the tray ended";
  EXPECT_EQ(L->misses, 0);
  EXPECT_FALSE(card) << "the card went with it";
  int cakes = 0;
  for (auto& s : box.slots) {
    if (s->food != "CakeSlice") continue;
    ASSERT_TRUE(s->item);
    EXPECT_TRUE(s->item->sr->Enabled() && s->item->node->ActiveInHierarchy()) << "placed pieces show";
    cakes++;
  }
  EXPECT_EQ(cakes, 3);
}

TEST_F(RecipeTrayTest, CleanupShowsTheOutlinesOfPlacesStillFree) {
  Begin();
  Ref<Node> card = tray->card;
  tray->Cleanup();
  Frame();
  EXPECT_FALSE(card);
  for (auto& s : L->box->slots) EXPECT_TRUE(s->ghost->Enabled()) << s->food;
}

TEST_F(RecipeTrayTest, TrayEndingWhileTheCardShowsLeavesNoTurnPending) {
  Begin();
  Ref<Node> card = tray->card;
  ASSERT_TRUE(tray->showing);
  Fill("CakeSlice");
  Seconds(1);
  ASSERT_NE(L->step, tray) << "the tray ended";
  EXPECT_FALSE(card);
  Seconds(3);  // past the moment the card was to turn face down: the gone tray is not touched
  EXPECT_EQ(L->root->Find("card"), nullptr);
}

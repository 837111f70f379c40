// The five drag-and-drop mini-games, played with the finger: each reaches its goal by its own
// bot moves, misses cost nothing and never block the goal, and each game's own drop rules
// (eaten, stamped, sorted, into the jar) count exactly when they should.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/Sfx.h"
#include "Screens/MiniGames/ColourBaskets.h"
#include "Screens/MiniGames/CookieDecorate.h"
#include "Screens/MiniGames/FeedMascot.h"
#include "Screens/MiniGames/PizzaToppings.h"
#include "Screens/MiniGames/Smoothie.h"
#include "game/MiniGameFixture.h"

namespace {

constexpr float Above = 0.5f;  // a dragged item rides this far above the finger

struct DragGamesTest : MiniGameTest {
  void SetUp() override {
    MiniGameTest::SetUp();
    // Clips for the sounds listened for below that the level fixture does not write.
    Sounds({"giggle", "shake_loop", "sticker", "plop"});
    // Stand-ins of the games' own art at its baked proportions, so sizes and sprites are real.
    struct Pic {
      const char* key;
      int w, h;
    } pics[] = {{"ui_mascot_wave", 520, 540},   {"plate", 960, 528},          {"mg_cookie", 680, 680},
                {"mg_pizza", 720, 720},         {"mg_basket_red", 318, 247},  {"mg_basket_yellow", 318, 247},
                {"mg_basket_purple", 318, 247}, {"mg_blender", 480, 620},     {"mg_blender_full", 480, 620},
                {"mg_pepperoni", 190, 190},     {"mg_mushroom", 188, 188},    {"mg_olive", 190, 190},
                {"mg_pepper", 164, 187},        {"mg_badge_heart", 120, 120}, {"mg_badge_star", 120, 120},
                {"mg_badge_moon", 120, 120},    {"fx_heart", 180, 180},       {"f_cubes", 280, 280},
                {"f_blueberry", 280, 280},      {"v_bun_bottom", 280, 180}};
    for (const Pic& p : pics) Png(p.key, p.w, p.h);
  }

  // Presses the finger on `from`, carries the picked item until it rests at `itemAt` and lets
  // go there. The finger holds still long enough for the item to catch up exactly.
  static void Carry(Vec3 from, Vec3 itemAt) {
    Vec3 finger = itemAt - Vec3{0, Above, 0};
    Down(from);
    for (int i = 1; i <= 10; i++) Move(eng::Lerp(from, finger, float(i) / 10));
    Frames(60);
    Up(finger);
  }
  // Plays the game's own moves until the goal is reached, each move checked to score one point,
  // then waits for the reward. Returns the kinds of the moves made.
  std::vector<Food::K> PlayOut() {
    std::vector<Food::K> kinds;
    MiniGame& game = *S->game;
    for (int f = 0; f < 60 * 60 && !game.Done(); f++) {
      BotAct a = S->BotNext();
      if (a.IsNone()) {
        Frame();
        continue;
      }
      int before = game.count;
      Perform(a);
      kinds.push_back(a.kind);
      EXPECT_EQ(game.count, before + 1) << "move " << kinds.size();
    }
    Seconds(1);
    EXPECT_TRUE(S->finished);
    return kinds;
  }

  static Vec3 Pos(const Ref<SpriteRenderer>& r) { return r->node->Position(); }
  static float Scale(const Ref<SpriteRenderer>& r) { return r->node->LocalScale().x; }
  static float Dist(Vec3 a, Vec3 b) { return (a.XY() - b.XY()).Length(); }
  static bool Looping(const std::string& id) {
    auto it = Sfx::I()->loops.find(id);
    return it != Sfx::I()->loops.end() && it->second->IsPlaying();
  }
};

// Each drag game, after its level, played to the end by the moves its Bot gives: every drag
// scores, and only the smoothie's last point is a hold.
TEST_F(DragGamesTest, EachReachesItsGoalByItsOwnMoves) {
  struct Case {
    int after;
    const std::type_info& type;
    int goal;
  } cases[] = {
      {3, typeid(FeedMascot), 6},     {6, typeid(CookieDecorate), 8}, {7, typeid(ColourBaskets), 6},
      {8, typeid(PizzaToppings), 10}, {15, typeid(Smoothie), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    MiniGame* g = StartAs(c.after, c.type);
    ASSERT_NE(g, nullptr);
    MiniGame& game = *g;
    EXPECT_EQ(game.goal, c.goal);

    std::vector<Food::K> kinds = PlayOut();
    EXPECT_GE(game.count, c.goal);
    ASSERT_EQ(int(kinds.size()), c.goal);
    for (size_t i = 0; i < kinds.size(); i++) {
      bool blend = c.type == typeid(Smoothie) && i == kinds.size() - 1;
      EXPECT_EQ(kinds[i], blend ? Food::K::Hold : Food::K::Drag) << i;
    }
    Leave();
  }
}

// Wherever a miss lands, the item flies back to its place at its size and order, nothing
// scores, and the game still ends by its own moves afterwards.
TEST_F(DragGamesTest, MissesScoreNothingAndNeverBlockTheGoal) {
  struct Case {
    int after;
    // The item to drag and where it is let go, off its target.
    std::function<std::pair<Ref<SpriteRenderer>, Vec3>(MiniGame&)> miss;
  } cases[] = {
      {3,
       [](MiniGame& g) {  // just out of the mascot's reach
         auto& f = dynamic_cast<FeedMascot&>(g);
         return std::pair{f.foods[4], f.m->node->Position() + Vec3{2.5f, 0, 0}};
       }},
      {6,
       [](MiniGame& g) {  // beside the cookie
         auto& c = dynamic_cast<CookieDecorate&>(g);
         return std::pair{c.palette[2], c.cookie->node->Position() + Vec3{-3.2f, -1, 0}};
       }},
      {7,
       [](MiniGame& g) {  // over the basket next to its own
         auto& b = dynamic_cast<ColourBaskets&>(g);
         Ref<SpriteRenderer> f = b.items[0];
         int wrong = (b.BasketOf(f.Get()) + 1) % 3;
         return std::pair{f, b.baskets[size_t(wrong)]->node->Position()};
       }},
      {8,
       [](MiniGame& g) {  // off the pizza's edge
         auto& p = dynamic_cast<PizzaToppings&>(g);
         return std::pair{p.bins[1], p.pizza->node->Position() + Vec3{3.3f, 0, 0}};
       }},
      {15,
       [](MiniGame& g) {  // beside the blender
         auto& s = dynamic_cast<Smoothie&>(g);
         return std::pair{s.fruit[3], s.blender->node->Position() + Vec3{2.7f, 0, 0}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    OpenAfter(c.after);
    Play();
    MiniGame& game = *S->game;
    auto [item, at] = c.miss(game);
    Vec3 home = Pos(item);
    float scale = Scale(item);
    int order = item->sortingOrder;
    size_t sprites = Named(item->node->name).size();
    for (int i = 0; i < 3; i++) {
      Carry(Pos(item), at);
      EXPECT_FALSE(game.dragging);
      Seconds(0.5f);
      EXPECT_LT(Dist(Pos(item), home), 1e-3f) << "miss " << i;
      EXPECT_NEAR(Scale(item), scale, 1e-4f);
      EXPECT_EQ(item->sortingOrder, order);
    }
    EXPECT_EQ(game.count, 0);
    EXPECT_EQ(Named(item->node->name).size(), sprites) << "no copy left behind";
    EXPECT_EQ(int(PlayOut().size()), game.goal);
    Leave();
  }
}

// A child grabbing an item again and again while it is still flying back neither strands it
// mid-way nor makes it grow.
TEST_F(DragGamesTest, GrabbingAgainOnTheWayBackKeepsTheItemsPlaceAndSize) {
  auto* g = Start<FeedMascot>(3);
  Ref<SpriteRenderer> snack = g->foods[0];
  Vec3 home = Pos(snack);
  float scale = Scale(snack);
  for (int i = 0; i < 6; i++) {
    Down(Pos(snack));
    Frames(3);
    Move(Pos(snack) + Vec3{0.8f, 1.5f, 0});
    Frames(3);
    Up(Pos(snack) - Vec3{0, Above, 0});
    Frames(4);  // on its way back, still enlarged
    EXPECT_GT(Dist(Pos(snack), home), 0.05f);
    EXPECT_GT(Scale(snack), scale * 1.01f);
  }
  Down(Pos(snack));
  EXPECT_EQ(g->dragHome, home);
  EXPECT_FLOAT_EQ(g->dragScale, scale);
  Up(Pos(snack));
  Seconds(0.5f);
  EXPECT_LT(Dist(Pos(snack), home), 1e-3f);
  EXPECT_NEAR(Scale(snack), scale, 1e-4f);
  EXPECT_EQ(g->count, 0);
}

TEST_F(DragGamesTest, SnackLetGoNearTheMascotIsEatenAndGone) {
  auto* g = Start<FeedMascot>(3);
  Ref<SpriteRenderer> snack = g->foods[1];
  Vec3 mouth = g->m->node->Position();
  double before = LastPlay("giggle");
  Carry(Pos(snack), mouth + Vec3{0, -2.3f, 0});
  EXPECT_EQ(g->count, 1);
  EXPECT_EQ(g->foods.size(), 5u);
  EXPECT_FALSE(g->dragging);
  EXPECT_GT(LastPlay("giggle"), before);
  EXPECT_GT(LastPlay("place_soft"), before);
  Seconds(0.3f);
  EXPECT_FALSE(snack) << "shrunk away into the mascot and destroyed";
}

// The same source eight times: eight stamps, each above the last, a little smaller than the
// source and turned a little, while the row of five stays as it was.
TEST_F(DragGamesTest, CookieTakesEightStampsFromOneSourceThatNeverRunsOut) {
  auto* g = Start<CookieDecorate>(6);
  Ref<SpriteRenderer> heart = g->palette[2];
  Vec3 home = Pos(heart);
  float scale = Scale(heart);
  Vec3 centre = g->cookie->node->Position();
  for (int i = 0; i < 8; i++) {
    Vec3 spot = centre + Vec3{float(i % 3 - 1) * 1.2f, float(i / 3 - 1) * 1.2f, 0};
    Carry(Pos(heart), spot);
    ASSERT_EQ(g->stamps.size(), size_t(i + 1));
    SpriteRenderer* st = g->stamps.back().Get();
    EXPECT_EQ(st->node->name, "fx_heart");
    EXPECT_EQ(st->sortingOrder, 30 + i);
    EXPECT_LT(Dist(st->node->Position(), spot), 1e-3f);
    float rot = st->node->LocalRotation();
    EXPECT_TRUE(rot >= -30 && rot <= 29 && rot == std::round(rot)) << rot;
    EXPECT_LT(Dist(Pos(heart), home), 1e-4f) << "the source is back at once";
  }
  Seconds(0.5f);
  EXPECT_NEAR(Scale(g->stamps.back()), 0.75f * scale, 1e-4f);
  EXPECT_EQ(g->palette.size(), 5u);
  EXPECT_EQ(heart->sortingOrder, 50);
  EXPECT_NEAR(Scale(heart), scale, 1e-4f);
  EXPECT_EQ(g->count, 8);
  Seconds(1.5f);
  EXPECT_TRUE(S->finished);
}

// Dropped before its lift has finished growing it, a source still ends at its own size.
TEST_F(DragGamesTest, QuickStampLeavesTheSourceItsSize) {
  auto* g = Start<PizzaToppings>(8);
  Ref<SpriteRenderer> olive = g->bins[2];
  float scale = Scale(olive);
  Vec3 home = Pos(olive);
  Down(home);
  Move(g->pizza->node->Position() - Vec3{0, Above, 0});
  Frames(3);
  Up(g->pizza->node->Position() - Vec3{0, Above, 0});  // 0.1 s after the press
  ASSERT_EQ(g->count, 1);
  Seconds(0.5f);
  EXPECT_NEAR(Scale(olive), scale, 1e-4f);
  EXPECT_LT(Dist(Pos(olive), home), 1e-4f);
}

TEST_F(DragGamesTest, ToppingOnThePizzaIsACopyOfItsOwnKind) {
  auto* g = Start<PizzaToppings>(8);
  Vec3 centre = g->pizza->node->Position();
  for (int i = 0; i < 4; i++) {
    Ref<SpriteRenderer> bin = g->bins[size_t(i)];
    Carry(Pos(bin), centre + Vec3{0, 3.1f, 0});  // just inside the edge
    ASSERT_EQ(g->toppings.size(), size_t(i + 1));
    SpriteRenderer* t = g->toppings.back().Get();
    EXPECT_EQ(t->node->name, PizzaToppings::T[size_t(i)]);
    EXPECT_EQ(t->sprite, bin->sprite);
    EXPECT_EQ(t->sortingOrder, 30 + i);
    EXPECT_EQ(t->node->LocalRotation(), 0);
    Seconds(0.4f);
    EXPECT_NEAR(Scale(g->toppings.back()), 0.8f * Scale(bin), 1e-4f);
  }
  EXPECT_EQ(g->count, 4);
  EXPECT_EQ(g->bins.size(), 4u);
}

// The egg over the red basket is refused with a "nope" and a pulse of its own (yellow) basket;
// over the yellow one it drops in. Every food wears the badge of its own basket.
TEST_F(DragGamesTest, FoodsGoOnlyIntoTheirOwnBasketWhoseBadgeTheyWear) {
  auto* g = Start<ColourBaskets>(7);
  ASSERT_EQ(g->items.size(), 6u);
  auto badgeOf = [](const Ref<SpriteRenderer>& r) {
    std::vector<SpriteRenderer*> kids;
    r->node->GetAllInChildren<SpriteRenderer>(kids);
    for (SpriteRenderer* k : kids)
      if (k->node != r->node) return k;
    return static_cast<SpriteRenderer*>(nullptr);
  };
  Ref<SpriteRenderer> egg, bun;
  for (auto& f : g->items) {
    int k = g->BasketOf(f.Get());
    SpriteRenderer* mine = badgeOf(f);
    SpriteRenderer* basket = badgeOf(g->baskets[size_t(k)]);
    ASSERT_TRUE(mine && basket);
    EXPECT_EQ(mine->node->name, ColourBaskets::Marks[size_t(k)]);
    EXPECT_EQ(basket->node->name, mine->node->name);
    if (f->node->name == "f_egg") egg = f;
    if (f->node->name == "v_bun_bottom") bun = f;
  }
  ASSERT_TRUE(egg && bun);
  EXPECT_EQ(g->BasketOf(bun.Get()), 1);
  EXPECT_EQ(g->BasketOf(egg.Get()), 1);

  // The badge rides with its food, drawn just above it.
  Down(Pos(egg));
  Frame();
  EXPECT_EQ(badgeOf(egg)->sortingOrder, egg->sortingOrder + 1);
  EXPECT_EQ(egg->sortingOrder, 150);
  Up(Pos(egg));
  Seconds(0.5f);

  Vec3 home = Pos(egg);
  Ref<SpriteRenderer> red = g->baskets[0], yellow = g->baskets[1];
  float yellowScale = Scale(yellow);
  double before = LastPlay("nope");
  Carry(home, Pos(red));
  EXPECT_GT(LastPlay("nope"), before);
  Frames(12);
  EXPECT_GT(Scale(yellow), yellowScale * 1.02f) << "its own basket pulses";
  EXPECT_NEAR(Scale(red), Art::ScaleFor(red->sprite, 3.1f), 1e-4f);
  Seconds(0.5f);
  EXPECT_LT(Dist(Pos(egg), home), 1e-3f);
  EXPECT_EQ(g->count, 0);
  EXPECT_EQ(g->items.size(), 6u);

  float eggScale = Scale(egg);
  Carry(home, Pos(yellow) + Vec3{1.9f, 0, 0});  // near the edge of its reach
  EXPECT_EQ(g->count, 1);
  EXPECT_EQ(g->items.size(), 5u);
  EXPECT_EQ(egg->sortingOrder, 45);
  Seconds(0.5f);
  EXPECT_LT(Dist(Pos(egg), Pos(yellow) + Vec3{0, 0.4f, 0}), 0.51f);
  EXPECT_NEAR(Scale(egg), 0.7f * eggScale, 1e-4f);
  EXPECT_NEAR(badgeOf(egg)->color.a, 0, 1e-3f) << "the basket's badge is enough now";
  EXPECT_EQ(badgeOf(yellow)->color.a, 1);

  // Sorted, it is no longer picked up.
  Down(Pos(egg));
  EXPECT_FALSE(g->dragging);
  Up(Pos(egg));
}

// Holding does nothing before all four fruits are in; then the holds add up: 0.7 s, a
// release, 0.8 s more, and the smoothie is done. Holding after that changes nothing.
TEST_F(DragGamesTest, SmoothieBlendsOnceFullAndHoldsAddUp) {
  auto* g = Start<Smoothie>(15);
  Vec3 jar = g->blender->node->Position();
  Vec3 aside{-4.5f, jar.y + 3, 0};  // on nothing
  Down(aside);
  Seconds(2);
  Up(aside);
  EXPECT_EQ(g->blend, 0);

  for (int i = 0; i < 4; i++) {
    Carry(Pos(g->fruit.front()), jar + Vec3{0, 2.5f, 0});
    EXPECT_EQ(g->inJar, i + 1);
  }
  EXPECT_EQ(g->count, 4);
  EXPECT_TRUE(g->fruit.empty());
  ASSERT_EQ(g->bits.size(), 4u) << "seen in the jar";
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(g->bits[i]->node->name, Smoothie::F[i]);
    EXPECT_LT(g->bits[i]->sortingOrder, g->blender->sortingOrder) << "behind the glass";
  }
  Seconds(0.5f);
  EXPECT_EQ(g->blend, 0);
  EXPECT_EQ(g->Bot().kind, Food::K::Hold);

  Down(aside);
  Seconds(0.7f);
  EXPECT_TRUE(Looping("shake_loop"));
  EXPECT_NE(g->blender->node->Position(), jar) << "shaking";
  Up(aside);
  EXPECT_FALSE(Looping("shake_loop"));
  EXPECT_EQ(g->blender->node->Position(), jar) << "still again";
  EXPECT_EQ(g->count, 4);
  Seconds(1);

  Down(aside);
  Seconds(0.8f);
  EXPECT_EQ(g->count, 5);
  EXPECT_TRUE(g->Blended());
  EXPECT_EQ(g->blender->sprite, Art::S("mg_blender_full"));
  EXPECT_TRUE(g->bits.empty()) << "blended away";
  EXPECT_FALSE(Looping("shake_loop"));
  float blend = g->blend;
  Seconds(0.3f);
  EXPECT_EQ(g->blend, blend);
  EXPECT_EQ(g->count, 5);
  EXPECT_TRUE(g->Bot().IsNone());
  Up(aside);
}

}  // namespace

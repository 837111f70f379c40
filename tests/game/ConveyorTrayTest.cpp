// The conveyor tray on a real level screen: the belt and its pieces, the loop and its wrap, the
// halt while a piece is held, where a refused piece goes back to, a drag of a piece that is
// riding off screen, the bot's reach and the belt's sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Mechanics/ConveyorTray.h"
#include "Mechanics/Mechanics.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 0.001f;
constexpr float Speed = 1.15f;
// How far a piece pulled toward its moving place trails it: about speed / 12.
constexpr float Lag = 0.12f;

struct ConveyorTest : LevelFixture {
  ConveyorTray* c = nullptr;
  std::vector<Ref<Food>> pieces;  // kept here: the tray object goes when its run ends

  void SetUp() override {
    LevelFixture::SetUp();
    Png("p_conveyor", 200, 115);  // a tile 2 wide at 1.15 high
    Png("p_awning", 150, 100);
    Sounds({"conveyor"}, 0.5f);
    UseRoot(dir.string());
  }

  // Opens `level` and runs the factory's step for `t`, letting the belt slide in.
  void Run(int level, const TrayDef& t, float settle = 0.7f) {
    Open(level);
    c = RunTray<ConveyorTray>(t, settle);
    ASSERT_NE(c, nullptr);
    pieces = c->belt;
  }
  float X(const Food* f) const { return c->xs.at(f); }
  static bool Humming() {
    auto& loops = Sfx::I()->loops;
    auto it = loops.find("conveyor");
    return it != loops.end() && it->second->IsPlaying() && it->second->Volume() > 0;
  }
  // Puts piece f at belt coordinate x, resting on its place.
  void Put(Food* f, float x) const {
    c->xs[f] = x;
    f->node->SetPosition(c->Home(f));
  }
};

}  // namespace

TEST_F(ConveyorTest, BeltTilesAwningsAndPiecesFromTheLeftEnd) {
  Run(3, {"Fries", 2, Mech::Conveyor, "", 0}, 0);
  Frame();
  EXPECT_EQ(c->root->name, "conveyor");
  EXPECT_EQ(c->root->Parent(), L->work);
  EXPECT_NEAR(c->beltY, L->WorkCenter.y - 0.4f, Tol);

  // Six tiles 2 wide make a strip 12 wide, centred; two awnings over the ends, the right one
  // mirrored.
  std::vector<float> tiles;
  std::vector<SpriteRenderer*> awnings;
  for (auto& ch : c->root->Children()) {
    auto* r = ch->Get<SpriteRenderer>();
    if (ch->name == "belt") {
      tiles.push_back(ch->LocalPosition().x);
      EXPECT_NEAR(ch->LocalPosition().y, c->beltY - 0.95f, Tol);
      EXPECT_EQ(r->sortingOrder, 30);
      EXPECT_NEAR(r->WorldBounds().Size().y, 1.15f, Tol);
    } else if (r && r->sprite == Art::S("p_awning")) {
      awnings.push_back(r);
    }
  }
  ASSERT_EQ(tiles.size(), 6u);
  for (int j = 0; j < 6; j++) EXPECT_NEAR(tiles[j], -5 + 2.0f * j, Tol);
  ASSERT_EQ(awnings.size(), 2u);
  for (int i = 0; i < 2; i++) {
    EXPECT_NEAR(awnings[i]->node->LocalPosition().x, i ? 4.75f : -4.75f, Tol);
    EXPECT_NEAR(awnings[i]->node->LocalPosition().y, c->beltY + 0.15f, Tol);
    EXPECT_EQ(awnings[i]->sortingOrder, 64);
    EXPECT_EQ(awnings[i]->flipX, i == 1);
  }

  // Spaced span / 4 = 3.4 apart from the left end of the loop.
  ASSERT_EQ(pieces.size(), 2u);
  for (int i = 0; i < 2; i++) {
    Food* f = pieces[i].Get();
    EXPECT_NEAR(X(f), -6.8f + 3.4f * i, 0.05f);
    EXPECT_EQ(f->food, "Fries");
    EXPECT_EQ(f->mech, Mech::Conveyor);
    EXPECT_TRUE(f->lockToConveyor);
    EXPECT_FALSE(f->decoy);
    EXPECT_EQ(f->baseOrder, 40);
  }
  EXPECT_EQ(L->pickables.size(), 2u);
  EXPECT_TRUE(Humming());
}

TEST_F(ConveyorTest, DecoyMarkerMakesDecoysTheBotLeavesAlone) {
  Run(3, {"#Fries", 3, Mech::Conveyor, "", 0}, 0);
  Frame();
  for (auto& f : pieces) {
    EXPECT_EQ(f->food, "Fries");
    EXPECT_TRUE(f->decoy);
  }
  Put(pieces[1].Get(), 0);
  EXPECT_TRUE(c->Bot().IsNone());
}

TEST_F(ConveyorTest, OnePieceRidesTheLoopAndWrapsOutOfSight) {
  Run(16, {"HotDog", 1, Mech::Conveyor, "", 0}, 0);
  Food* f = pieces[0].Get();
  EXPECT_NEAR(X(f), -6.8f, Tol);
  Frame();
  EXPECT_LT(f->sr->color.a, Tol) << "unseen out at the loop's end";
  float x0 = X(f);
  Seconds(1);
  EXPECT_NEAR(X(f), x0 + Speed, 0.01f);
  EXPECT_NEAR(f->node->Position().x, c->Home(f).x, Lag) << "riding its place";

  // In the open it rides fully shown, bobbing at most 0.06 over the ride line.
  Put(f, 0);
  for (int i = 0; i < 120; i++) {
    Frame();
    float dy = f->node->Position().y - (c->root->Position().y + c->beltY);
    EXPECT_GE(dy, -Tol);
    EXPECT_LE(dy, 0.06f + Tol);
  }
  EXPECT_NEAR(f->sr->color.a, 1, Tol);

  // Off at 6.8, back at -6.8: it jumps with its place, out of sight, never crossing the belt.
  Put(f, 6.5f);
  float last = X(f);
  bool wrapped = false;
  for (int i = 0; i < 60 && !wrapped; i++) {
    Frame();
    wrapped = X(f) < last;
    last = X(f);
    if (!wrapped) EXPECT_GT(f->node->Position().x, 6);
  }
  ASSERT_TRUE(wrapped);
  EXPECT_LT(X(f), -6.5f);
  EXPECT_LT(f->node->Position().x, -6.5f);
  EXPECT_LT(f->sr->color.a, Tol);
  for (int i = 0; i < 60; i++) {
    Frame();
    EXPECT_LT(f->node->Position().x, -5.4f) << "never back across the screen";
  }
}

TEST_F(ConveyorTest, BeltHaltsWhileAPieceIsHeldNotForEmptyBelt) {
  Run(3, {"Fries", 2, Mech::Conveyor, "", 0});
  Food* f = pieces[1].Get();
  Put(f, 0);
  Frame();

  // A press on empty belt space: the belt runs on.
  Vec3 empty{3, c->root->Position().y + c->beltY, 0};
  ASSERT_EQ(L->PickAt(empty), nullptr);
  float x = X(f);
  Down(empty);
  Frames(30);
  EXPECT_NEAR(X(f), x + 31 * Speed / 60, 0.01f);
  Up(empty);

  // A press on a piece halts it from the next frame on, before the finger moves.
  Down(f->node->Position());
  EXPECT_EQ(LevelScreen::Dragging.Get(), f) << "a belt piece is in hand at once";
  x = X(f);
  float other = X(pieces[0].Get());
  Frames(30);
  EXPECT_EQ(X(f), x);
  EXPECT_EQ(X(pieces[0].Get()), other) << "the whole belt halts";
  Move(f->node->Position() + Vec3{0, 2, 0});
  Frames(10);
  EXPECT_EQ(X(f), x);

  // Released away from the box: the belt moves again.
  Up(f->node->Position());
  Frames(30);
  EXPECT_NEAR(X(f), x + 31 * Speed / 60, 0.01f) << "from the frame of the release";
}

// With no piece in sight the belt must still be seen to run: its slats ride along at the
// pieces' speed and its rollers turn, and both halt with the pieces.
TEST_F(ConveyorTest, TheBeltItselfRunsAndHaltsWithThePieces) {
  Run(3, {"Fries", 1, Mech::Conveyor, "", 0});
  auto parts = [this](const char* name) {
    std::vector<Node*> out;
    for (auto& n : c->root->Children())
      if (n->name == name) out.push_back(n.get());
    return out;
  };
  std::vector<Node*> slats = parts("slat"), spokes = parts("spoke");
  ASSERT_FALSE(slats.empty());
  ASSERT_FALSE(spokes.empty());
  // A slat well inside the belt, which will not pass its end in the frames below.
  auto middle =
      std::ranges::min_element(slats, {}, [](Node* n) { return std::abs(n->LocalPosition().x + 1); });
  Node* slat = *middle;
  float x = slat->LocalPosition().x, turn = spokes[0]->LocalRotation();
  Frames(30);
  EXPECT_NEAR(slat->LocalPosition().x, x + 30 * Speed / 60, 0.01f);
  EXPECT_NE(spokes[0]->LocalRotation(), turn);

  Food* f = pieces[0].Get();
  Put(f, 0);
  Frame();
  Down(f->node->Position());
  x = slat->LocalPosition().x;
  turn = spokes[0]->LocalRotation();
  Frames(30);
  EXPECT_EQ(slat->LocalPosition().x, x);
  EXPECT_EQ(spokes[0]->LocalRotation(), turn);
  Up(f->node->Position());
}

TEST_F(ConveyorTest, RefusedPieceGlidesBackToWhereItsPlaceHasMoved) {
  struct Case {
    const char* name;
    bool inBox;  // dropped on another food's compartment, else beside the belt
    int misses;
  };
  for (const Case& k : {Case{"beside the belt", false, 0}, Case{"wrong compartment", true, 1}}) {
    SCOPED_TRACE(k.name);
    Run(3, {"Fries", 2, Mech::Conveyor, "", 0});
    Food* f = pieces[1].Get();
    Put(f, -1);
    Frame();
    Vec3 picked = f->node->Position();

    // Where it goes: far from any place of its own, inside the box or not.
    Vec3 drop = picked + Vec3{0, 3, 0};
    if (k.inBox) {
      float best = 0;
      for (auto& s : L->box->slots) {
        if (s->food == "Fries") continue;
        float near = 1e9f;
        for (auto& own : L->box->slots)
          if (own->food == "Fries") near = std::min(near, (own->pos - s->pos).XY().Length());
        if (near > best) best = near, drop = s->pos;
      }
      ASSERT_GT(best, 2.5f);
    }
    ASSERT_FALSE(L->box->Inside(drop) && !k.inBox);

    float x = X(f);
    DropAt(f, drop);
    // Only the frames of the press and the release moved it.
    EXPECT_NEAR(X(f), x, 2.5f * Speed / 60) << "the place waited while the piece was held";
    EXPECT_FALSE(f->placed);
    EXPECT_EQ(L->misses, k.misses);

    Seconds(1.5f);
    EXPECT_NEAR(X(f), x + 1.5f * Speed, 0.05f);
    Vec3 home = c->Home(f);
    EXPECT_NEAR(f->node->Position().x, home.x, Lag) << "on its moved place";
    EXPECT_NEAR(f->node->Position().y, home.y, 0.05f);
    EXPECT_GT(f->node->Position().x, picked.x + 1.5f) << "not where it was picked";
    EXPECT_EQ(f->sr->sortingOrder, 40) << "back at its resting order";
    EXPECT_EQ(L->misses, k.misses) << "one miss at most for one drop";
  }
}

TEST_F(ConveyorTest, BotReachesOnlyTheMiddleOfTheBelt) {
  Run(3, {"Fries", 2, Mech::Conveyor, "", 0});
  Put(pieces[0].Get(), -3.6f);
  Put(pieces[1].Get(), 3.6f);
  EXPECT_TRUE(L->BotNext().IsNone()) << "both just out of reach";

  Put(pieces[1].Get(), 3.3f);
  BotAct a = L->BotNext();
  ASSERT_EQ(a.kind, Food::K::Drag);
  EXPECT_EQ(a.a, c->Home(pieces[1].Get()));
  EXPECT_EQ(a.b, L->box->AnyFree("Fries")->pos);
  EXPECT_FLOAT_EQ(a.time, 0.45f);

  // Played out: each piece once into the box, no miss, the hum stops and the belt leaves.
  Ref<Node> root = c->root;
  EXPECT_EQ(PlayOut("Fries"), 2);
  ExpectPackedOnceEach(*L->box, "Fries", pieces);
  EXPECT_EQ(L->misses, 0);
  EXPECT_FALSE(Humming());
  EXPECT_EQ(L->step, nullptr);
  EXPECT_FALSE(root);
  EXPECT_TRUE(L->pickables.empty());
}

TEST_F(ConveyorTest, DragOfAPieceRidingOffScreenLosesNothing) {
  Run(3, {"Fries", 2, Mech::Conveyor, "", 0});
  Food* f = pieces[1].Get();
  Put(f, 5.9f);
  Frame();
  EXPECT_LT(f->sr->color.a, 1) << "fading out past the awning";

  // Grabbed by the part still on screen, carried over the belt, let go beside it: back on its
  // place, then out at the end of the loop and in again from the left.
  Vec3 at = f->node->Position() - Vec3{0.7f, 0, 0};
  Down(at);
  ASSERT_EQ(LevelScreen::Dragging.Get(), f);
  Frame();
  EXPECT_EQ(f->sr->color.a, 1) << "fully shown in the hand";
  for (int i = 1; i <= 10; i++) Move(at + Vec3{-0.2f * i, 0.25f * i, 0});
  Up(at + Vec3{-2, 2.5f, 0});
  EXPECT_FALSE(LevelScreen::Dragging);
  Seconds(0.5f);
  EXPECT_NEAR(f->node->Position().x, c->Home(f).x, Lag);
  EXPECT_GT(X(f), 6) << "not yet round the loop";
  bool wrapped = false;
  for (int i = 0; i < 200 && !wrapped; i++) {
    float x = X(f);
    Frame();
    wrapped = X(f) < x;
  }
  ASSERT_TRUE(wrapped);
  EXPECT_LT(f->node->Position().x, -6.5f);
  EXPECT_TRUE(std::ranges::any_of(L->pickables, [f](const Ref<Food>& r) { return r == f; }))
      << "still pickable";

  // The other piece, grabbed just as far out, goes straight into its place, fully shown.
  Food* g = pieces[0].Get();
  Put(g, 5.9f);
  Frame();
  Perform(BotAct::Drag(g->node->Position() - Vec3{0.7f, 0, 0}, L->box->AnyFree("Fries")->pos, 0.45f));
  EXPECT_TRUE(g->placed);
  EXPECT_EQ(g->sr->color.a, 1);

  EXPECT_EQ(PlayOut("Fries"), 1);
  ExpectPackedOnceEach(*L->box, "Fries", pieces);
  EXPECT_EQ(L->misses, 0);
  EXPECT_EQ(L->step, nullptr);
}

TEST_F(ConveyorTest, CleanupStopsTheHum) {
  Run(3, {"Fries", 2, Mech::Conveyor, "", 0});
  ASSERT_TRUE(Humming());
  c->Cleanup();
  EXPECT_FALSE(Humming());
  Frame();
  EXPECT_FALSE(c->root);
}

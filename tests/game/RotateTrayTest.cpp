// The rotate tray on level 4: pieces arrive turned with a badge, taps turn them clockwise to
// upright, the box refuses a turned piece, and the bot taps before it drags.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "Mechanics/Mechanics.h"
#include "Mechanics/RotateTray.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 0.001f;
constexpr float Wiggle = 6.5f;  // degrees the idle wiggle may add to a resting piece

// `a` - `b` in (-180, 180].
float AngleOff(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

struct RotateTrayTest : LevelFixture {
  RotateTray* tray = nullptr;

  // Level 4's first tray (six club sandwiches), out and settled on its serving tray.
  void Begin() {
    Sounds({"rotate", "ding"});
    UseRoot(dir.string());
    Open(4);
    tray = RunTray<RotateTray>(L->def.trays[0], 1);
    ASSERT_NE(tray, nullptr) << "the factory makes a rotate tray for Rotate";
    ASSERT_EQ(tray->items.size(), 6u);
  }
  Food* Item(int i) const { return tray->items[size_t(i)].Get(); }
  SpriteRenderer* BadgeOf(const Food* f) const {
    RotateTray::Badge* b = tray->BadgeOf(f);
    return b ? b->sr.Get() : nullptr;
  }
  // The badge shows `key` (compared by sprite, the stand-ins being separate pictures).
  static bool Shows(const SpriteRenderer* r, const std::string& key) { return r && r->sprite == Art::S(key); }
};

}  // namespace

TEST_F(RotateTrayTest, PiecesArriveTurnedWithABadgeThatFollowsThem) {
  Begin();
  std::set<int> turns;
  for (auto& r : tray->items) {
    Food* f = r.Get();
    ASSERT_NE(f, nullptr);
    turns.insert(f->rot);
    EXPECT_GE(f->rot, 1);
    EXPECT_LE(f->rot, 3);
    EXPECT_FALSE(f->ready);
    EXPECT_LT(std::fabs(AngleOff(f->node->LocalRotation(), f->rot * -90.0f)), Wiggle);

    SpriteRenderer* b = BadgeOf(f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->node->name, "rotbadge");
    EXPECT_EQ(b->node->Parent(), f->node->Parent()) << "on the tray, not on the piece";
    EXPECT_TRUE(Shows(b, "b_replay"));
    EXPECT_EQ(b->sortingOrder, 48);
    EXPECT_NEAR(b->WorldBounds().Size().x, 0.75f, Tol);
    EXPECT_LT(Dist(b->node->Position(), f->node->Position() + Vec3{0.75f, -0.6f, 0}), Tol);
  }
  EXPECT_GE(turns.size(), 2u) << "a random turn per piece";

  // Dragged about, the badge keeps beside it in every frame.
  Food* f = Item(0);
  Vec3 start = f->node->Position();
  Down(start);
  for (int i = 1; i <= 10; i++) {
    Move(start + Vec3{0.3f * i, 0.2f * i, 0});
    EXPECT_LT(Dist(BadgeOf(f)->node->Position(), f->node->Position() + Vec3{0.75f, -0.6f, 0}), Tol) << i;
  }
  EXPECT_EQ(LevelScreen::Dragging, f);
  Up(start + Vec3{3, 2, 0});
  Seconds(0.6f);
  EXPECT_LT(Dist(BadgeOf(f)->node->Position(), f->home + Vec3{0.75f, -0.6f, 0}), Tol);
}

TEST_F(RotateTrayTest, TapsTurnClockwiseAQuarterEachUntilUprightAndPackable) {
  struct Case {
    int rot;
    int taps;
  } cases[] = {{3, 1}, {2, 2}, {1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("starting at rot " + std::to_string(c.rot));
    Begin();
    Food* f = Item(1);
    f->rot = c.rot;
    for (int i = 1; i <= c.taps; i++) {
      double before = LastPlay("rotate");
      Tap(f->node->Position());
      int now = (c.rot + i) % 4;
      EXPECT_EQ(f->rot, now);
      EXPECT_GT(LastPlay("rotate"), before);
      // On its way from the old angle to the new one, clockwise (the angle falls).
      float behind = AngleOff(f->node->LocalRotation(), now * -90.0f);
      EXPECT_GT(behind, 10) << "tap " << i;
      EXPECT_LT(behind, 85) << "tap " << i;
      EXPECT_EQ(f->ready, now == 0);
      Seconds(0.3f);
      EXPECT_LT(std::fabs(AngleOff(f->node->LocalRotation(), now * -90.0f)), Wiggle) << "tap " << i;
      if (now != 0) {
        EXPECT_NEAR(AngleOff(BadgeOf(f)->node->LocalRotation(), -90.0f * i), 0, Tol)
            << "the arrow turns along";
      }
    }

    // Upright: ding, sparkle, and a tick that stands straight.
    Seconds(0.2f);
    SpriteRenderer* b = BadgeOf(f);
    EXPECT_GT(LastPlay("ding"), 0);
    EXPECT_TRUE(Shows(b, "b_tick"));
    EXPECT_NEAR(b->node->LocalRotation(), 0, Tol);
    EXPECT_NEAR(b->WorldBounds().Size().x, 0.75f, Tol) << "back at its size after the swell";

    // The box takes it now, and the badge goes.
    Slot* s = L->box->AnyFree(f->food);
    DropAt(f, s->pos);
    Seconds(0.5f);
    EXPECT_TRUE(f->placed);
    EXPECT_EQ(L->misses, 0);
    EXPECT_FALSE(tray->BadgeOf(f)->sr);
    Frame();
    EXPECT_EQ(f->node->Parent()->Find("rotbadge"), nullptr);
  }
}

TEST_F(RotateTrayTest, TurnedPieceDroppedOnItsPlaceIsRefusedWithoutAMissAndGoesHomeStillTurned) {
  Begin();
  Food* f = Item(2);
  int rot = f->rot;
  Slot* s = L->box->AnyFree(f->food);
  RotateTray::Badge* badge = tray->BadgeOf(f);
  double nope = LastPlay("nope");

  DropAt(f, s->pos);
  EXPECT_FALSE(f->placed);
  EXPECT_TRUE(s->Free());
  EXPECT_EQ(L->misses, 0);
  EXPECT_GT(LastPlay("nope"), nope);
  EXPECT_EQ(Particles(210), 6) << "the puff";
  Seconds(0.2f);
  EXPECT_GT(badge->sr->node->LocalScale().x, 1.2f * badge->scale) << "the badge swells";

  Seconds(1);
  EXPECT_LT(Dist(f->node->Position(), f->home), Tol) << "back on the tray, not left in the box";
  EXPECT_EQ(f->rot, rot);
  EXPECT_FALSE(f->ready);
  EXPECT_NEAR(badge->sr->node->LocalScale().x, badge->scale, Tol);
  EXPECT_LT(Dist(badge->sr->node->Position(), f->home + Vec3{0.75f, -0.6f, 0}), Tol);
}

TEST_F(RotateTrayTest, UprightAndPlacedPiecesOnlyBounce) {
  Begin();
  Food* f = Item(0);
  f->rot = 3;
  Tap(f->node->Position());
  Seconds(0.5f);
  ASSERT_EQ(f->rot, 0);

  Tap(f->node->Position());
  EXPECT_EQ(f->rot, 0);
  EXPECT_TRUE(f->ready);
  EXPECT_GT(f->node->LocalScale().x, f->trayScale * 1.01f) << "a bounce";
  Seconds(0.5f);
  EXPECT_NEAR(f->node->LocalScale().x, f->trayScale, Tol);
  EXPECT_LT(std::fabs(AngleOff(f->node->LocalRotation(), 0)), Wiggle);

  // A placed piece that is told of a tap keeps its turn (none) and its place.
  L->PlaceIn(f, L->box->AnyFree(f->food));
  Seconds(0.5f);
  Slot* s = f->slot;
  tray->OnTap(f);
  Seconds(0.5f);
  EXPECT_EQ(f->rot, 0);
  EXPECT_EQ(f->slot, s);
  EXPECT_NEAR(f->node->LocalScale().x, f->slotScale, Tol);
}

TEST_F(RotateTrayTest, TapsInABurstNeverTurnPastUprightNorCountTwice) {
  Begin();
  // Five taps within one frame on a piece one quarter from upright ...
  Food* f = Item(0);
  f->rot = 3;
  Frame([&] {
    for (int i = 0; i < 5; i++) tray->OnTap(f);
  });
  EXPECT_EQ(f->rot, 0);
  EXPECT_TRUE(f->ready);
  EXPECT_EQ(Particles(70), 6) << "one sparkle";

  // ... and a tap every other frame on one three quarters away, each before the last turn ended.
  Food* g = Item(1);
  g->rot = 1;
  for (int i = 0; i < 3; i++) {
    Tap(g->node->Position());
    EXPECT_EQ(g->rot, (2 + i) % 4);
  }
  Seconds(0.5f);
  for (Food* p : {f, g}) {
    EXPECT_LT(std::fabs(AngleOff(p->node->LocalRotation(), 0)), Wiggle) << "upright, not stuck mid-turn";
    EXPECT_NEAR(p->tilt, 0, Tol);
    SpriteRenderer* b = BadgeOf(p);
    EXPECT_TRUE(Shows(b, "b_tick"));
    EXPECT_NEAR(b->node->LocalRotation(), 0, Tol) << "the tick stands straight";
    EXPECT_NEAR(b->WorldBounds().Size().x, 0.75f, Tol) << "and keeps its size";
  }
}

TEST_F(RotateTrayTest, BotTapsEveryTurnedPieceThenPacksThemAll) {
  Begin();
  int taps = 0, drags = 0;
  for (int i = 0; i < 80 && L->step == tray; i++) {
    BotAct a = L->BotNext();
    if (a.kind == Food::K::Tap) {
      taps++;
      EXPECT_EQ(drags, 0) << "every piece is upright before the first drag";
    } else if (a.kind == Food::K::Drag) {
      drags++;
    }
    Perform(a);
  }
  Seconds(1);
  EXPECT_NE(L->step, tray) << "the tray ended";
  EXPECT_GE(taps, 6);
  EXPECT_EQ(drags, 6);
  EXPECT_EQ(L->misses, 0);
  for (auto& s : L->box->slots)
    if (s->food == "ClubSandwich") EXPECT_TRUE(s->item);
}

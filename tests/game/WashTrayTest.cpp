// The wash tray on a real level screen: the plate's layout, washing under the stream (held,
// scrubbed, let go half way, carried out of it, paused), the bar, the water loop, the box
// refusing dusty pieces, and the bot's drag-and-hold playing the tray to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Sfx.h"
#include "Mechanics/Mechanics.h"
#include "Mechanics/WashTray.h"
#include "UI/Popup.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 0.001f;

float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

struct WashTrayTest : LevelFixture {
  Vec3 finger;  // where the finger is while it is down

  void SetUp() override {
    LevelFixture::SetUp();
    Sounds({"water", "clean"});
    Png("ui_bar_fill", 200, 40);
    Png("p_water", 75, 150);
    Png("plate", 960, 528);
    UseRoot(dir.string());
  }

  // Level 7's strawberries (or `t`) on a wash tray made by the factory, slid in and at rest.
  WashTray* Run(TrayDef t = {"Strawberry", 5, Mech::Wash, "", 0}) {
    if (!L) Open(7);
    return RunTray<WashTray>(t, 0.8f);
  }
  bool Ends(float seconds = 3) {
    for (int i = 0; i < int(seconds * 60) && L->step; i++) Frame();
    return !L->step;
  }

  // Picks `f` up at its centre; the finger stays down.
  void Grab(Food* f) {
    finger = f->node->Position();
    Down(finger);
    finger += Vec3{0, 0.3f, 0};
    Move(finger);
    ASSERT_EQ(LevelScreen::Dragging.Get(), f);
  }
  // Carries the held piece in ten frames until it would rest at `p`, then lets it settle.
  void CarryTo(Vec3 p) {
    Vec3 from = finger;
    Vec3 to = p - Vec3{0, 0.6f, 0} - L->dragOffset * 0.35f;
    for (int i = 1; i <= 10; i++) Move(finger = eng::Lerp(from, to, i / 10.0f));
    Frames(20);
  }
  void Release() { Up(finger); }

  // The bot's drag-and-hold: carry to b in 0.45 s, then rub around b for `time`.
  void PerformDragHold(const BotAct& a) {
    Down(a.a);
    Frames(2);
    for (int i = 1; i <= 27; i++) Move(eng::Lerp(a.a, a.b, i / 27.0f));
    for (float s = 0; s < a.time; s += 1.0f / 60)
      Move({a.b.x + 0.45f * std::sin(12 * s), a.b.y + 0.2f * std::cos(9 * s), a.b.z});
    Up(a.b);
    Frames(2);
  }
  // Plays the bot's answers until the tray's step is over.
  void PlayToEnd(int maxActs = 40) {
    for (int i = 0; i < maxActs && L->step; i++) {
      BotAct a = L->BotNext();
      if (a.kind == Food::K::DragHold)
        PerformDragHold(a);
      else
        Perform(a);
    }
  }

  static bool WaterOn() {
    auto& loops = Sfx::I()->loops;
    auto it = loops.find("water");
    return it != loops.end() && it->second->IsPlaying() && it->second->Volume() > 0;
  }
  static bool MeterOn(const WashTray* w) { return w->meter && w->meter->ActiveInHierarchy(); }
};

}  // namespace

TEST_F(WashTrayTest, FactoryMakesItWithItsRadius) {
  TrayDef t{"Orange", 1, Mech::Wash, "", 0};
  std::unique_ptr<Step> s = Mechanics::Make(t);
  auto* w = dynamic_cast<WashTray*>(s.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->t.food, "Orange");
  EXPECT_EQ(w->t.count, 1);
  EXPECT_FLOAT_EQ(w->radius, 1.55f);
  std::vector<ItemEntry> items = w->Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].sprite, "v_orange_dusty");
  EXPECT_EQ(items[0].mech, Mech::Wash);
}

// Every piece stands on the plate, a lone last one too: all of it within the plate's width,
// its lower half within its height.
TEST_F(WashTrayTest, PlateHoldsOneColumnUpToFourThenTwo) {
  struct Case {
    int n;
    int cols;
  };
  for (Case c : {Case{1, 1}, Case{4, 1}, Case{5, 2}, Case{9, 2}}) {
    SCOPED_TRACE("n " + std::to_string(c.n));
    Open(7);  // a fresh screen for each tray
    WashTray* tray = Run({"Strawberry", c.n, Mech::Wash, "", 0});
    ASSERT_EQ(tray->items.size(), size_t(c.n));
    int rows = (c.n + c.cols - 1) / c.cols;
    float cell = std::min(0.85f * L->WorkH / rows, 1.7f);
    for (int i = 0; i < c.n; i++) {
      Food* f = tray->items[i].Get();
      int col = i % c.cols, row = i / c.cols;
      bool alone = c.cols == 2 && i == c.n - 1 && c.n % 2 == 1;
      float x = c.cols == 1 || alone ? -2.9f : -2.9f + (col == 0 ? -0.5f : 0.5f) * 1.05f * cell;
      float y = L->WorkCenter.y + cell * ((rows - 1) / 2.0f - row) * 0.92f;
      EXPECT_NEAR(f->node->Position().x, x, Tol) << i;
      EXPECT_NEAR(f->node->Position().y, y, Tol) << i;
      EXPECT_FALSE(f->ready) << "dusty";
      EXPECT_EQ(f->mech, Mech::Wash);
      EXPECT_EQ(f->sr->sprite, Art::S("v_strawberry_dusty"));
      EXPECT_EQ(f->sr->sortingOrder, 35 + 2 * row);
      Bounds p = tray->plate->WorldBounds(), b = f->sr->WorldBounds();
      EXPECT_GE(b.Min().x, p.Min().x) << i;
      EXPECT_LE(b.Max().x, p.Max().x) << i;
      EXPECT_GE(b.Min().y, p.Min().y) << i;
      EXPECT_LE(b.center.y, p.Max().y + Tol) << i;
    }
  }
}

TEST_F(WashTrayTest, HeldStillFillsAtItsRateAndStopsOutsideTheStream) {
  WashTray* tray = Run();
  Food* f = tray->items[0].Get();
  EXPECT_FALSE(MeterOn(tray));
  EXPECT_FALSE(WaterOn()) << "nothing is being washed yet";

  // Just inside the washing radius, so that the way in and out adds little.
  Grab(f);
  CarryTo(tray->Stream() - Vec3{1.2f, 0, 0});
  ASSERT_EQ(tray->Washing(), f);
  EXPECT_TRUE(WaterOn());
  EXPECT_TRUE(MeterOn(tray));
  EXPECT_NEAR(Dist(tray->meter->Position(), f->node->Position() + Vec3{0, 1.2f, 0}), 0, 0.01f) << "bar above";

  // Motionless: 0.55 a second, so about 1.8 s for the whole bar.
  float p0 = f->progress;
  ASSERT_GT(p0, 0);
  ASSERT_LT(p0, 0.4f);
  Seconds(0.4f);
  EXPECT_NEAR(f->progress - p0, 0.22f, 0.01f);
  // The fill grows from the bar's left end.
  float p = f->progress;
  Vec3 fill = tray->meterFill->node->LocalPosition();
  EXPECT_NEAR(fill.x, 0.9f * p - 0.9f, Tol);
  EXPECT_NEAR(tray->meterFill->WorldBounds().Size().x, 1.8f * p, 0.01f);

  // Carried to the middle of the work area: out of the stream, nothing more.
  CarryTo({0, L->WorkCenter.y - 2, 0});
  float out = f->progress;
  Seconds(1);
  EXPECT_FLOAT_EQ(f->progress, out);
  EXPECT_FALSE(MeterOn(tray));
  EXPECT_FALSE(WaterOn());
  EXPECT_FALSE(f->ready);
}

TEST_F(WashTrayTest, LetGoHalfWayKeepsTheProgressAndGoesOnFromThere) {
  WashTray* tray = Run();
  Food* f = tray->items[0].Get();
  Vec3 home = f->home;
  Grab(f);
  CarryTo(tray->Stream());
  Seconds(0.5f);
  Release();
  Frames(2);
  EXPECT_FALSE(WaterOn()) << "the loop stops with the release";
  float kept = f->progress;
  ASSERT_GT(kept, 0.3f);
  ASSERT_LT(kept, 1);
  Seconds(0.6f);
  EXPECT_NEAR(Dist(f->node->Position(), home), 0, 0.01f) << "back on the plate";
  EXPECT_FLOAT_EQ(f->progress, kept);
  EXPECT_FALSE(f->ready);

  // Picked up again: the first frames on the way measure nothing from where the last drag
  // ended, and the stream finishes the job.
  Grab(f);
  EXPECT_FLOAT_EQ(f->progress, kept);
  CarryTo(tray->Stream());
  for (int i = 0; i < 120 && !f->ready; i++) Frame();
  ASSERT_TRUE(f->ready);
  EXPECT_EQ(f->sr->sprite, Art::S(Foods::Sprite("Strawberry"))) << "clean";
  Frame();
  EXPECT_FALSE(MeterOn(tray));
  EXPECT_FALSE(WaterOn());
  Release();
  Seconds(0.6f);
  // Both pictures are the same size here: the same scale is the same size.
  EXPECT_NEAR(f->trayScale, tray->items[1]->trayScale, 1e-4f) << "it rests on the plate at its old size";
  EXPECT_NEAR(f->node->LocalScale().x, f->trayScale, 1e-4f);
}

TEST_F(WashTrayTest, CleanPieceThroughTheStreamWashesNothing) {
  WashTray* tray = Run();
  Food* f = tray->items[0].Get();
  f->ready = true;
  Grab(f);
  CarryTo(tray->Stream());
  Seconds(0.5f);
  EXPECT_EQ(tray->Washing(), nullptr);
  EXPECT_FALSE(WaterOn());
  EXPECT_FALSE(MeterOn(tray));
  EXPECT_FLOAT_EQ(f->progress, 0);
  Release();
}

TEST_F(WashTrayTest, BoxRefusesDustyPiecesAndTakesWashedOnes) {
  WashTray* tray = Run();
  Food* f = tray->items[0].Get();
  Slot* slot = L->box->AnyFree("Strawberry");
  Vec3 home = f->home;
  float waterBase = tray->water->node->LocalScale().x;

  double before = LastPlay("nope");
  Vec3 dropped = DropAt(f, slot->pos);
  EXPECT_FALSE(f->placed);
  EXPECT_GT(LastPlay("nope"), before);
  EXPECT_EQ(L->misses, 0) << "a dusty piece is no miss";
  Seconds(0.2f);
  EXPECT_LT(Dist(f->node->Position(), dropped), 0.13f) << "it shakes where it was dropped";
  EXPECT_GT(Dist(f->node->Position(), dropped), 0.001f);
  EXPECT_GT(tray->water->node->LocalScale().x, waterBase * 1.1f) << "the stream swells";
  Seconds(1);
  EXPECT_NEAR(tray->water->node->LocalScale().x, waterBase, Tol);
  EXPECT_NEAR(Dist(f->node->Position(), home), 0, 0.01f) << "shaken, then home";

  // Washed, the same drop places it.
  Grab(f);
  CarryTo(tray->Stream());
  Seconds(2);
  ASSERT_TRUE(f->ready);
  Release();
  Seconds(0.6f);
  DropAt(f, slot->pos);
  EXPECT_TRUE(f->placed);
  EXPECT_EQ(L->misses, 0);
}

TEST_F(WashTrayTest, PauseMidWashSilencesTheStreamAndTheTrayStillEnds) {
  WashTray* tray = Run();
  Food* f = tray->items[0].Get();
  Grab(f);
  CarryTo(tray->Stream());
  Seconds(0.4f);
  ASSERT_TRUE(WaterOn());
  float kept = f->progress;

  L->Pause();
  Frames(3);
  EXPECT_FALSE(WaterOn()) << "not under the pause menu";
  EXPECT_FALSE(MeterOn(tray));
  EXPECT_EQ(LevelScreen::Dragging.Get(), nullptr);
  Release();  // the finger lifts over the popup
  Seconds(1);
  EXPECT_FLOAT_EQ(f->progress, kept);

  L->Resume(Popup::Top());
  Frames(30);
  EXPECT_FALSE(WaterOn());
  EXPECT_FLOAT_EQ(f->progress, kept) << "nothing lost, nothing gained";
  EXPECT_FALSE(f->placed);

  PlayToEnd();
  EXPECT_TRUE(Ends()) << "the bot washes and packs every piece";
  EXPECT_FALSE(WaterOn());
  EXPECT_EQ(L->misses, 0);
  for (auto& s : L->box->slots) {
    if (s->food == "Strawberry") EXPECT_TRUE(s->item);
  }
}

TEST_F(WashTrayTest, BotHoldsTheFirstDustyPieceUnderTheStreamThenPacks) {
  WashTray* tray = Run({"Orange", 1, Mech::Wash, "", 0});
  Food* f = tray->items[0].Get();
  BotAct a = L->BotNext();
  EXPECT_EQ(a.kind, Food::K::DragHold);
  EXPECT_EQ(a.a, f->node->Position());
  EXPECT_NEAR(Dist(a.b, tray->sinkC + Vec3{0, 0.3f, 0}), 0, Tol);
  EXPECT_FLOAT_EQ(a.time, 2.6f);
  EXPECT_NEAR(Dist(tray->sinkC, {2.55f, L->WorkCenter.y + 0.35f, 0}), 0, Tol);

  PerformDragHold(a);
  ASSERT_TRUE(f->ready) << "one hold washes it";
  Seconds(0.6f);
  if (!f->placed) {
    a = L->BotNext();
    EXPECT_EQ(a.kind, Food::K::Drag) << "clean: into the box";
    EXPECT_EQ(a.b, L->box->AnyFree("Orange")->pos);
    Perform(a);
  }
  EXPECT_TRUE(f->placed);
  EXPECT_TRUE(Ends());
}

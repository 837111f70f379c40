// The level screen: its layout and HUD, tray layouts, picking with taps and drags, what a drop
// does and when it counts as a miss, placing with its snap, pause and skip, the idle hints, the
// step protocol, and a whole level played by the bot's actions with the finger.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Fit.h"
#include "Core/Save.h"
#include "Level/Result.h"
#include "Level/Steps.h"
#include "Mechanics/Mechanics.h"
#include "UI/Btn.h"
#include "UI/Popup.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 0.01f;

float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

// Runs `s`, then sets `*done`.
Seq Then(Seq s, bool* done) {
  co_await std::move(s);
  *done = true;
}

struct LevelScreenTest : LevelFixture {
  // The world position of the first free place of `food`.
  Slot* FreeSlot(const std::string& food) const { return L->box->AnyFree(food); }

  // The compartment whose centre lies farthest from every place of `food`.
  Group* FarCell(const std::string& food) const {
    Group* best = nullptr;
    float bestD = -1;
    for (auto& g : L->box->groups) {
      if (g->food == food) continue;
      Vec3 c = g->cell.Center();
      float d = 1e9f;
      for (auto& s : L->box->slots)
        if (s->food == food) d = std::min(d, Dist(c, s->pos));
      if (d > bestD) bestD = d, best = g.get();
    }
    return best;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Build and HUD

TEST_F(LevelScreenTest, BoxHangsBelowTheHudAndLeavesTheWorkAreaBelow) {
  Open(1);
  // 10.2 wide, 5.1 high from a 2:1 box picture; its top 1.6 below the HUD line.
  Rect w = L->box->World();
  EXPECT_NEAR(w.w, 10.2f, Tol);
  EXPECT_NEAR(w.h, 5.1f, Tol);
  EXPECT_NEAR(w.YMax(), Fit::Top - 1.6f, Tol);
  EXPECT_NEAR(L->WorkH, w.y - 0.2f - (Fit::Bottom + 0.35f), Tol);
  EXPECT_NEAR(L->WorkCenter.y, (w.y - 0.2f + Fit::Bottom + 0.35f) / 2, Tol);
  EXPECT_NEAR(L->box->root->LocalScale().x, 1, Tol) << "popped in";
  EXPECT_NEAR(L->hud->Position().y, Fit::Top - 0.85f, Tol);
  EXPECT_NE(Btn::Find("pause"), nullptr);
}

TEST_F(LevelScreenTest, TallBoxShrinksOnAShortScreen) {
  Png(Boxes::Body(2), 1020, 1020);  // as tall as it is wide
  UseRoot(dir.string());
  eng::Screen::SetSize(1536, 2048);  // a tablet: half height 9.6
  Frame();                           // the shell refits
  Open(2);
  Rect w = L->box->World();
  float room = Fit::Top - 1.6f - (Fit::Bottom + 7.4f);
  ASSERT_LT(room, 10.2f);
  EXPECT_NEAR(w.h, room, Tol);
  EXPECT_NEAR(w.w, room, Tol) << "keeps its shape";
  EXPECT_NEAR(w.y, Fit::Bottom + 7.4f, Tol) << "7.4 units stay free below the box";
}

TEST_F(LevelScreenTest, PipsOnePerTrayPlusLidAndStickers) {
  // 0.58 apart while the track has room; past nine pips the track stops at 5.4 and the row
  // closes up so that its outer pips stay 0.38 inside the track's ends.
  struct Case {
    int level, pips;
    float track, gap;
  } cases[] = {{14, 10, 5.4f, (5.4f - 0.76f) / 9},
               {7, 9, 5.4f, 0.58f},
               {13, 6, 6 * 0.62f + 0.9f, 0.58f},
               {1, 8, 5.4f, 0.58f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Open(c.level);
    ASSERT_EQ(int(L->pips.size()), c.pips);
    // Evenly spaced, centred on the track at x -0.3.
    for (int i = 0; i < c.pips; i++)
      EXPECT_NEAR(L->pips[i]->node->LocalPosition().x, -0.3f + c.gap * (i - (c.pips - 1) / 2.0f), Tol) << i;
    auto* track = L->hud->Find("ui_bar_track")->Get<SpriteRenderer>();
    ASSERT_NE(track, nullptr);
    EXPECT_NEAR(track->size.x, c.track, Tol);
    EXPECT_EQ(track->drawMode, eng::DrawMode::Sliced);
    EXPECT_GE(L->pips.front()->node->LocalPosition().x - 0.38f, -0.3f - c.track / 2 - Tol) << "on the track";
  }
  for (int i = 0; i < 12; i++) L->PipDone();
  EXPECT_EQ(L->pipDone, 8) << "nothing happens beyond the last pip";
}

// ---------------------------------------------------------------------------------------------
// Trays

TEST_F(LevelScreenTest, TrayLaysPiecesOutInCentredRows) {
  struct Case {
    int k;
    std::vector<int> rows;
  } cases[] = {{2, {2}}, {5, {3, 2}}, {7, {4, 3}}, {12, {5, 5, 2}}};
  Open(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " pieces");
    Node* parent = Art::Group("t", L->work, {});
    std::vector<ItemEntry> items(size_t(c.k), ItemEntry{"Donut", "f_donut", Mech::Drag});
    std::vector<Food*> pieces = L->SpawnTray(parent, items, 0, true, "tray_serving");
    ASSERT_EQ(int(pieces.size()), c.k);
    EXPECT_EQ(parent->LocalPosition().y, -L->WorkH) << "the tray starts one work height down";
    Seconds(1);
    EXPECT_NEAR(parent->LocalPosition().y, 0, Tol) << "and rises into place";

    Bounds tray = parent->Find("tray")->Get<SpriteRenderer>()->WorldBounds();
    Vec2 area{0.8f * tray.Size().x, 0.66f * tray.Size().y};
    int cols = c.rows[0];
    float cellW = area.x / cols, cellH = area.y / float(c.rows.size());
    float size = std::clamp(0.9f * std::min(cellW, cellH), 1.4f, 2.8f);
    size_t i = 0;
    float prevY = 0;
    for (size_t m = 0; m < c.rows.size(); m++) {
      float y = pieces[i]->node->Position().y, sumX = 0;
      if (m > 0) {
        EXPECT_NEAR(prevY - y, cellH, Tol) << "rows one cell apart";
      }
      prevY = y;
      for (int j = 0; j < c.rows[m]; j++, i++) {
        Food* f = pieces[i];
        EXPECT_NEAR(f->node->Position().y, y, Tol) << "piece " << i << " in row " << m;
        EXPECT_EQ(f->sr->sortingOrder, 35 + 2 * int(m)) << "lower rows draw over upper ones";
        EXPECT_NEAR(f->trayScale, size, Tol);
        EXPECT_EQ(f->home, f->node->LocalPosition());
        if (j > 0) {
          EXPECT_NEAR(f->node->Position().x - pieces[i - 1]->node->Position().x, cellW, Tol);
        }
        sumX += f->node->Position().x;
      }
      EXPECT_NEAR(sumX / c.rows[m], tray.center.x, Tol) << "row " << m << " is centred";
    }
    EXPECT_EQ(i, pieces.size());
    parent->Destroy();
    Frame();
  }
}

TEST_F(LevelScreenTest, TrayOutSlidesLeftAndUntilFilledWatchesOnlyItsFoods) {
  Open(1);
  Node* tray = Art::Group("t", L->work, {});
  bool out = false, filled = false;
  L->StartSeq(Then(L->TrayOut(tray), &out));
  L->StartSeq(Then(L->UntilFilled({"Cookie", "Nothing"}), &filled));
  Seconds(0.4f);
  EXPECT_FALSE(out);
  Seconds(0.1f);
  EXPECT_TRUE(out);
  EXPECT_NEAR(tray->LocalPosition().x, -12, Tol);
  EXPECT_FALSE(tray->IsDestroying()) << "the tray is left to its step's cleanup";

  Fill("Donut");
  Fill("Cookie", 1);
  Frames(2);
  EXPECT_FALSE(filled) << "one cookie place is still free";
  Fill("Cookie");
  Frames(2);
  EXPECT_TRUE(filled);

  bool none = false;
  L->StartSeq(Then(L->UntilFilled({"Nothing"}), &none));
  EXPECT_TRUE(none) << "no matching places: it ends at once";
}

// ---------------------------------------------------------------------------------------------
// Picking

TEST_F(LevelScreenTest, ShortMoveIsATapLongerOneADrag) {
  struct Case {
    float move;
    bool drag;
  } cases[] = {{0, false}, {0.2f, false}, {0.25f, true}, {1.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("moved " + std::to_string(c.move));
    Open(1);
    ProbeStep* probe = Probe();
    Frame();
    Food* f = Piece("Donut", {0, -4});
    Vec3 at = f->node->Position();
    Down(at);
    Move(at + Vec3{c.move, 0, 0});
    EXPECT_EQ(LevelScreen::Dragging == f, c.drag);
    Up(at + Vec3{c.move, 0, 0});
    EXPECT_EQ(probe->taps.size(), c.drag ? 0u : 1u);
    EXPECT_EQ(L->selected == f, !c.drag) << "a tapped piece that can go into the box is selected";
    EXPECT_FALSE(LevelScreen::Dragging);
  }
}

TEST_F(LevelScreenTest, TopmostPieceIsPickedThenTheNearer) {
  struct Case {
    const char* what;
    int orderA, orderB;
    bool picksB;
  } cases[] = {
      {"B drawn on top", 35, 37, true},
      {"A drawn on top", 37, 35, false},
      {"same order: the nearer", 35, 35, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(1);
    Probe();
    Frame();
    Food* a = Piece("Donut", {0, -4}, c.orderA);
    Food* b = Piece("Berry", {0.5f, -4}, c.orderB);
    Vec3 press{0.1f, -4, 0};  // nearer to A
    EXPECT_EQ(L->PickAt(press), c.picksB ? b : a);
    Down(press);
    Move(press + Vec3{0, 1, 0});
    EXPECT_EQ(LevelScreen::Dragging.Get(), c.picksB ? b : a);
    Up(press + Vec3{0, 1, 0});
  }
  EXPECT_EQ(L->PickAt({3, -4, 0}), nullptr) << "nothing under the finger";
}

TEST_F(LevelScreenTest, TapSelectsThenATapNearItsPlacePlacesIt) {
  Open(1);
  ProbeStep* probe = Probe();
  Frame();
  Food* f = Piece("Donut", {0, -4});
  Tap(f->node->Position());
  ASSERT_EQ(L->selected, f);
  EXPECT_TRUE(L->selGlow);

  // A tap far from the box and from any place only clears the selection.
  Tap({4, -9, 0});
  EXPECT_FALSE(L->selected);
  EXPECT_FALSE(L->selGlow);
  EXPECT_TRUE(probe->worldTaps.size() >= 1u);

  Tap(f->node->Position());
  ASSERT_EQ(L->selected, f);
  Slot* s = FreeSlot("Donut");
  Tap(s->pos + Vec3{-0.3f, 0.2f, 0});
  Seconds(0.5f);
  EXPECT_TRUE(f->placed);
  EXPECT_EQ(f->slot, s);
  EXPECT_EQ(probe->placed, std::vector<Food*>{f});
  EXPECT_NEAR(Dist(f->node->Position(), s->pos), 0, Tol);
}

// ---------------------------------------------------------------------------------------------
// Dropping

TEST_F(LevelScreenTest, DropOutcomesAndMisses) {
  enum Where { WrongCell, OwnCellFar, Outside, FullCell };
  struct Case {
    const char* what;
    Where where;
    bool decoy = false, ready = true;
    bool placed = false;
    int misses = 0;
    bool nope = false;
  } cases[] = {
      {"good piece on the wrong compartment", WrongCell, false, true, false, 1, true},
      {"decoy on the wrong compartment", WrongCell, true, true, false, 0, true},
      {"unready piece on the wrong compartment", WrongCell, false, false, false, 0, true},
      {"anywhere over its own compartment", OwnCellFar, false, true, true, 0, false},
      {"outside the box", Outside, false, true, false, 0, false},
      {"its compartment is full", FullCell, false, true, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(1);
    ProbeStep* probe = Probe();
    Frame();
    Box& box = *L->box;
    Food* f = Piece("Donut", {0, -4});
    f->decoy = c.decoy;
    f->ready = c.ready;

    Vec3 target;
    Slot* keep = nullptr;
    if (c.where == WrongCell) {
      target = FarCell("Donut")->cell.Center();
    } else if (c.where == Outside) {
      target = {0, box.World().y - 0.8f, 0};
    } else if (c.where == FullCell) {
      Fill("Donut");
      target = GroupOf("Donut")->cell.Center();
    } else {
      // One free place left, in a corner; the drop goes to the point of the compartment
      // (grown by 0.6) farthest from it.
      Fill("Donut", 1);
      keep = FreeSlot("Donut");
      Rect r = GroupOf("Donut")->cell;
      float bestD = 0;
      for (float x = r.x - 0.55f; x <= r.XMax() + 0.55f; x += 0.05f)
        for (float y = r.y - 0.55f; y <= r.YMax() + 0.55f; y += 0.05f)
          if (float d = Dist({x, y, 0}, keep->pos); d > bestD) bestD = d, target = {x, y, 0};
      ASSERT_GE(bestD, 2.6f);
    }
    Frames(10);
    double nopeBefore = LastPlay("nope");
    Vec3 p = DropAt(f, target);
    ASSERT_LT(Dist(p, target), 0.05f);
    if (c.where != OwnCellFar) {
      ASSERT_EQ(box.Inside(p), c.where != Outside);
    }

    EXPECT_EQ(f->placed, c.placed);
    EXPECT_EQ(L->misses, c.misses);
    EXPECT_EQ(LastPlay("nope") > nopeBefore, c.nope) << "the nope sound";
    EXPECT_EQ(Particles(210), c.nope ? 6 : 0) << "the puff";
    EXPECT_EQ(probe->dropped, std::vector<Food*>{f}) << "the step is asked first";
    EXPECT_EQ(probe->rejected.size(), !c.placed && c.where != Outside ? 1u : 0u);
    Seconds(0.6f);
    if (c.placed) {
      EXPECT_EQ(f->slot, keep);
      EXPECT_GE(Dist(p, keep->pos), 2.5f) << "placed although far from the place";
    } else {
      EXPECT_LT(Dist(f->node->Position(), f->home), Tol) << "back on the tray";
      EXPECT_EQ(f->sr->sortingOrder, f->baseOrder);
    }
  }
}

TEST_F(LevelScreenTest, DropNearAPlaceSnapsIntoIt) {
  Open(1);
  ProbeStep* probe = Probe();
  Frame();
  Food* f = Piece("Berry", {0, -4});
  Slot* s = FreeSlot("Berry");
  Vec3 p = DropAt(f, s->pos + Vec3{0.2f, 0.1f, 0});
  EXPECT_LT(Dist(p, s->pos), 0.3f) << "the magnet pulled it in";
  ASSERT_TRUE(f->placed);
  EXPECT_EQ(f->slot, s);
  EXPECT_EQ(s->item, f);
  EXPECT_FALSE(s->ghost->Enabled());
  EXPECT_EQ(f->node->Parent(), L->box->foodRoot);
  EXPECT_FALSE(f->draggable);
  EXPECT_EQ(std::count(L->pickables.begin(), L->pickables.end(), Ref<Food>(f)), 0);
  EXPECT_EQ(f->sr->sortingOrder, L->box->SortOrder(s->pos));
  EXPECT_EQ(probe->placed, std::vector<Food*>{f});
  Seconds(1);
  EXPECT_LT(Dist(f->node->Position(), s->pos), Tol);
  EXPECT_NEAR(f->node->LocalScale().x, f->slotScale, Tol) << "settled after its bounce";
  EXPECT_EQ(f->node->LocalRotation(), 0);
  EXPECT_TRUE(Save::D().tutorialDone) << "level 1's first placement";
}

TEST_F(LevelScreenTest, StepThatTakesTheDropKeepsThePiece) {
  Open(1);
  ProbeStep* probe = Probe();
  probe->takeDrops = true;
  Frame();
  Food* f = Piece("Donut", {0, -4});
  Vec3 p = DropAt(f, FarCell("Donut")->cell.Center());
  Seconds(0.6f);
  EXPECT_EQ(probe->dropped, std::vector<Food*>{f});
  EXPECT_FALSE(f->placed);
  EXPECT_LT(Dist(f->node->Position(), p), Tol) << "neither placed nor sent home";
  EXPECT_EQ(L->misses, 0);
}

TEST_F(LevelScreenTest, RefusingStepStopsHighlightMagnetAndPlacement) {
  Open(1);
  ProbeStep* probe = Probe();
  probe->allowPlace = false;
  Frame();
  Food* f = Piece("Berry", {0, -4});
  Slot* s = FreeSlot("Berry");
  Vec3 target = s->pos + Vec3{0.5f, 0, 0};
  Down(f->node->Position());
  Move(f->home + Vec3{0, 0.3f, 0});
  Vec3 finger = target - Vec3{0, 0.6f, 0} - L->dragOffset * 0.35f;
  for (int i = 1; i <= 10; i++) Move(eng::Lerp(f->home, finger, i / 10.0f));
  Frames(40);
  EXPECT_EQ(L->hover, nullptr);
  EXPECT_LT(Dist(f->node->Position(), target), 0.05f) << "no pull towards the place";
  Up(finger);
  EXPECT_FALSE(f->placed);
  EXPECT_EQ(L->misses, 1) << "a good piece refused inside the box";
}

TEST_F(LevelScreenTest, NinthSnapOfACompartmentIsHighest) {
  Open(12);
  Probe();
  Frame();
  auto snapPitch = [] {
    float pitch = 0;
    int n = 0;
    for (const eng::AudioSource& s : Sfx::I()->pool)
      if (s.IsPlaying() && s.Clip() && s.Clip()->Name() == "snap") pitch = s.Pitch(), n++;
    EXPECT_EQ(n, 1);
    return pitch;
  };
  std::vector<Slot*> berries;
  for (auto& s : L->box->slots)
    if (s->food == "Strawberry") berries.push_back(s.get());
  ASSERT_EQ(berries.size(), 9u);
  for (size_t i = 0; i < berries.size(); i++) {
    Frames(5);  // the last snap has died away
    L->PlaceIn(Piece("Strawberry", {0, -4}), berries[i]);
    float want = 1 + 0.06f * float(i + 1);
    EXPECT_NEAR(snapPitch(), want, 0.021f * want) << "piece " << i + 1;
  }
  Frames(5);
  L->PlaceIn(Piece("CupCake", {0, -4}), FreeSlot("CupCake"));
  EXPECT_NEAR(snapPitch(), 1.06f, 0.03f) << "each compartment starts again";
}

TEST_F(LevelScreenTest, CountPipsLightAsTheCompartmentFills) {
  Open(4);
  Probe();
  Frame();
  DragTray tray;
  tray.L = L;
  tray.t = {"BunCookie", 5, Mech::Count, "", 0};
  tray.CountDots();
  Group* g = GroupOf("BunCookie");
  ASSERT_EQ(g->dots.size(), 5u);
  Fill("BunCookie", 3);
  EXPECT_EQ(g->dots[0]->color, Art::Lime);
  EXPECT_EQ(g->dots[1]->color, Art::Lime);
  EXPECT_NE(g->dots[2]->color, Art::Lime);
}

// ---------------------------------------------------------------------------------------------
// Steps

TEST_F(LevelScreenTest, EmptyStepEndsAtOnceAndWaits) {
  Open(1);
  L->StartSeq(L->RunStep(std::make_unique<Step>()));
  Frame();
  EXPECT_EQ(L->step, nullptr);
  EXPECT_TRUE(L->BotNext().IsNone());
  Step s;
  s.L = L;
  EXPECT_TRUE(s.Bot().IsNone());
  EXPECT_TRUE(s.BotDragToBox().IsNone()) << "no pieces";
}

TEST_F(LevelScreenTest, BotDragToBoxTakesTheFirstPieceThatCanGoIn) {
  Open(1);
  ProbeStep* probe = Probe();
  Frame();
  Fill("Cookie");
  Piece("Cookie", {-3, -4});  // its compartment is full
  Food* decoy = Piece("Donut", {-1.5f, -4});
  decoy->decoy = true;
  Food* unready = Piece("Donut", {0, -4});
  unready->ready = false;
  Food* fixed = Piece("Donut", {1.5f, -4});
  fixed->draggable = false;
  Food* sliding = Piece("Berry", {2, -5});
  sliding->home = {2, -4, 0};  // still coming in with its tray
  Food* good = Piece("Berry", {3, -4});

  BotAct a = probe->BotDragToBox();
  EXPECT_EQ(a.kind, Food::K::Drag);
  EXPECT_EQ(a.a, good->home) << "from where the piece rests";
  EXPECT_EQ(a.b, FreeSlot("Berry")->pos);
  EXPECT_FLOAT_EQ(a.time, 0.55f);

  sliding->node->SetPosition(sliding->home);
  EXPECT_EQ(probe->BotDragToBox().a, sliding->home) << "once it has arrived";

  Fill("Berry");
  EXPECT_TRUE(probe->BotDragToBox().IsNone());
  EXPECT_EQ(L->BotNext().kind, Food::K::None) << "the probe answers Wait";
}

TEST_F(LevelScreenTest, DefaultStepRefusesUnreadyAndDecoyPieces) {
  Open(1);
  Step s;
  s.L = L;
  Slot* slot = FreeSlot("Donut");
  Food* f = Piece("Donut", {0, -4});
  EXPECT_TRUE(s.CanPlace(f, slot));
  f->ready = false;
  EXPECT_FALSE(s.CanPlace(f, slot));
  f->ready = true;
  f->decoy = true;
  EXPECT_FALSE(s.CanPlace(f, slot));
  EXPECT_TRUE(L->CanPlaceHere(f, slot)) << "between steps nothing is refused";
}

// ---------------------------------------------------------------------------------------------
// Hints

TEST_F(LevelScreenTest, FirstHintAfterAShortIdleNextAfterALongerOne) {
  Open(1, false);
  for (int i = 0; i < 120 && !L->step; i++) Frame();
  ASSERT_NE(L->step, nullptr);
  Seconds(1.0f);
  EXPECT_FALSE(L->hint);
  Seconds(0.2f);
  ASSERT_TRUE(L->hint) << "1.1 idle seconds into the first tray";
  EXPECT_TRUE(L->stepHinted);

  Vec3 empty = L->box->Center();
  Down(empty);
  EXPECT_FALSE(L->hint) << "a press removes the hint";
  Up(empty);
  Seconds(3.4f);
  EXPECT_FALSE(L->hint);
  Seconds(0.2f);
  EXPECT_TRUE(L->hint) << "3.5 idle seconds once a hint was shown";
}

TEST_F(LevelScreenTest, NoHintWhileTheStepHasNothingToShow) {
  Open(1);
  Probe();
  Seconds(5);
  EXPECT_FALSE(L->hint);
}

// ---------------------------------------------------------------------------------------------
// Pause and skip

TEST_F(LevelScreenTest, PauseButtonStopsTheClockAndBackResumes) {
  Open(1);
  Probe();
  Frame();
  Tap(Btn::Find("pause")->node->Position());
  ASSERT_TRUE(L->paused);
  EXPECT_EQ(Time::timeScale, 0);
  ASSERT_NE(Popup::Top(), nullptr);
  EXPECT_NEAR(Sfx::I()->duckTarget, 0.4f, Tol);
  for (const char* id : {"resume", "replay", "home", "skip", "toggle_0", "toggle_1", "toggle_2"})
    EXPECT_NE(Btn::Find(id), nullptr) << id;
  EXPECT_EQ(Btn::Find("skip")->layer, Popup::Top()->layer);

  L->Pause();
  L->AutoPause();
  Frame();
  int popups = 0;
  for (auto& n : Scene::Root()->Children()) popups += n->name == "popup_PAUSE";
  EXPECT_EQ(popups, 1) << "a second pause does nothing";

  Frame([] { eng::Input::BackKey(); });
  EXPECT_FALSE(L->paused);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_NEAR(Sfx::I()->duckTarget, 1, Tol);
}

TEST_F(LevelScreenTest, AutoPauseOnlyOverAPlayingLevel) {
  Open(1);
  Popup* other = Popup::Open("OTHER", 5, 5);
  L->AutoPause();
  EXPECT_FALSE(L->paused) << "never stacked over another popup";
  other->Close();
  Seconds(0.5f);
  L->finished = true;
  L->AutoPause();
  EXPECT_FALSE(L->paused);
  L->finished = false;
  L->AutoPause();
  EXPECT_TRUE(L->paused);
}

TEST_F(LevelScreenTest, PauseDuringADragSendsThePieceHome) {
  Open(1);
  Probe();
  Frame();
  Food* f = Piece("Donut", {0, -4});
  Down(f->node->Position());
  for (int i = 0; i < 10; i++) Move(f->home + Vec3{0, 0.3f * i, 0});
  ASSERT_EQ(LevelScreen::Dragging, f);
  L->AutoPause();
  EXPECT_FALSE(LevelScreen::Dragging);
  Up(f->home);
  Frame([] { eng::Input::BackKey(); });
  Seconds(0.6f);
  EXPECT_LT(Dist(f->node->Position(), f->home), Tol);
  EXPECT_EQ(f->sr->sortingOrder, f->baseOrder);
}

TEST_F(LevelScreenTest, ReplayFromThePauseRestartsTheLevelRunning) {
  Open(3);
  Ref<LevelScreen> old = L;
  L->Pause();
  Seconds(0.5f);
  Tap(Btn::Find("replay")->node->Position());
  EXPECT_EQ(Time::timeScale, 1);
  for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
  auto* next = dynamic_cast<LevelScreen*>(Game::I()->current);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(old) << "a new screen";
  EXPECT_EQ(next->level, 3);
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(LevelScreenTest, LeavingWhilePausedUnfreezesTheGame) {
  Open(1);
  L->Pause();
  ASSERT_EQ(Time::timeScale, 0);
  Game::Go<View>(false);
  for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(LevelScreen::Dragging);
}

TEST_F(LevelScreenTest, SkipGivesAStarAndOpensTheNextLevel) {
  Open(3);
  L->Pause();
  L->SkipLevel();
  EXPECT_TRUE(L->finished);
  EXPECT_EQ(Save::L(3).stars, 1);
  EXPECT_EQ(Save::D().unlocked, 4);
  EXPECT_TRUE(eng::Prefs::HasKey(Save::Key)) << "written";
  EXPECT_EQ(Time::timeScale, 1);
  for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
  auto* next = dynamic_cast<LevelScreen*>(Game::I()->current);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->level, 4);
  EXPECT_EQ(Game::PlayingLevel, 4);

  // A level already won keeps its stars.
  Save::L(4).stars = 3;
  L = next;
  L->SkipLevel();
  EXPECT_EQ(Save::L(4).stars, 3);
}

TEST_F(LevelScreenTest, SkippingTheLastLevelGoesHome) {
  int maps = 0;
  Result::OpenMap = [&] { maps++; };
  Save::D().unlocked = 16;
  Open(16);
  L->SkipLevel();
  Result::OpenMap = nullptr;
  EXPECT_EQ(maps, 1);
  EXPECT_EQ(Save::D().unlocked, 16);
  EXPECT_EQ(Save::L(16).stars, 1);
  EXPECT_EQ(Game::PlayingLevel, 16);
}

// ---------------------------------------------------------------------------------------------
// A whole level

// Level 1 played with nothing but the actions its steps suggest, performed with the finger.
TEST_F(LevelScreenTest, BotPlaysLevelOneThroughItsTraysLidAndStickers) {
  Open(1, false);
  size_t ownedBefore = Save::D().stickers.size();
  int pieces = int(L->box->slots.size());
  ASSERT_EQ(pieces, 25);
  bool sawLid = false, sawStickers = false;
  int frames = 0, filledAtLid = -1;
  while (!L->finished && frames < 60 * 240) {
    if (dynamic_cast<LidStep*>(L->step) && !sawLid) {
      sawLid = true;
      filledAtLid = 0;
      for (auto& s : L->box->slots) filledAtLid += !s->Free();
      EXPECT_EQ(L->pipDone, 6) << "one pip per tray";
    }
    sawStickers |= dynamic_cast<StickerStep*>(L->step) != nullptr;
    BotAct a = L->BotNext();
    int before = Time::frameCount;
    Perform(a);
    Frames(15);
    frames += Time::frameCount - before;
  }
  EXPECT_TRUE(sawLid) << "the sixth tray leads straight to the lid";
  EXPECT_EQ(filledAtLid, pieces);
  EXPECT_TRUE(sawStickers);
  EXPECT_TRUE(L->finished) << "the result has begun";
  EXPECT_EQ(L->misses, 0);
  EXPECT_EQ(L->pipDone, 8);

  // What the level leaves behind: a full, closed box and a saved record.
  Frames(5);
  for (auto& s : L->box->slots) EXPECT_FALSE(s->Free()) << s->food;
  EXPECT_TRUE(L->box->lid);
  Save::Load();  // what was written, not what is in memory
  EXPECT_EQ(Save::L(1).stickers.size(), 2u) << "the bot puts two stickers on the lid";
  EXPECT_EQ(Save::L(1).stars, 3);
  EXPECT_EQ(Save::D().unlocked, 2);
  EXPECT_EQ(Save::D().stickers.size(), ownedBefore + 2) << "two new stickers won";
  EXPECT_TRUE(Save::D().tutorialDone);
}

// Level 1 turned to landscape in the middle of its trays and back a few pieces later: the
// level stays whole in view, its buttons and pieces on screen, and plays on to its end.
TEST_F(LevelScreenTest, ATurnMidLevelKeepsItWholeInViewAndItPlaysOn) {
  Open(1, false);
  auto onScreen = [](Vec3 p) {
    Vec2 px = Px(p);
    return px.x >= 0 && px.x <= float(eng::Screen::width) && px.y >= 0 && px.y <= float(eng::Screen::height);
  };
  auto checkInView = [&](const char* when) {
    for (Btn* b : Btn::All) EXPECT_TRUE(onScreen(b->node->Position())) << when << ": " << b->id;
    for (const Ref<Food>& f : L->pickables)
      if (f) EXPECT_TRUE(onScreen(f->node->Position())) << when << ": " << f->food;
    for (auto& s : L->box->slots) EXPECT_TRUE(onScreen(s->pos)) << when << ": " << s->food;
  };
  int actions = 0;
  while (!L->finished && actions < 400) {
    if (actions == 8 || actions == 16) {
      bool turn = actions == 8;
      eng::Screen::SetSize(turn ? 2400 : 1080, turn ? 1080 : 2400);
      Frames(2);
      checkInView(turn ? "landscape" : "portrait again");
      EXPECT_NEAR(Fit::Cam->orthoSize, 12, 1e-4) << "the portrait band, whole";
    }
    Perform(L->BotNext());
    Frames(15);
    actions++;
  }
  EXPECT_TRUE(L->finished);
  EXPECT_EQ(L->misses, 0);
  for (auto& s : L->box->slots) EXPECT_FALSE(s->Free()) << s->food;
}

// Nothing a level shows, to its result, decodes a page in a frame of play: every page comes in
// behind the switch's fade.
TEST_F(LevelScreenTest, NoLevelDecodesAPageWhilePlayed) {
  UseRoot(LUNCHBOX_TEST_RES);  // the real atlas, where what a level shows lies on many pages
  std::vector<std::string> decoded;
  eng::Resources::onDecodeInFrame = [&](const std::string& path, double) { decoded.push_back(path); };
  for (int n = 1; n <= LevelData::Count; n++) {
    SCOPED_TRACE("level " + std::to_string(n));
    Open(n, false);
    decoded.clear();
    for (int frames = 0; !L->finished && frames < 60 * 240;) {
      int before = Time::frameCount;
      BotAct a = L->BotNext();
      if (a.kind == Food::K::Swipe) {  // scrubbed back and forth, as the bot's finger does
        Down(a.a);
        for (float t = 0; t < a.time; t += 1.0f / 60) Move(eng::Lerp(a.a, a.b, (std::sin(7 * t) + 1) / 2));
        Up(a.b);
      } else if (a.kind == Food::K::DragHold) {  // taken there and moved about while held
        Down(a.a);
        Frames(2);
        for (int i = 1; i <= 27; i++) Move(eng::Lerp(a.a, a.b, float(i) / 27));
        for (float t = 0; t < a.time; t += 1.0f / 60) Move(a.b + Vec3{0.45f * std::sin(12 * t), 0, 0});
        Up(a.b);
      } else {
        Perform(a);
      }
      Frames(15);
      frames += Time::frameCount - before;
    }
    EXPECT_TRUE(L->finished);
    Frames(60 * 4);  // the photograph, the stars, the stickers card and the mascot
    for (const std::string& path : decoded) ADD_FAILURE() << "decoded in play: " << path;
  }
  eng::Resources::onDecodeInFrame = nullptr;
}

// The level screen's picking with taps and drags, what a drop does and when it counts as a
// miss, and placing with its snap.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Save.h"
#include "Level/Result.h"
#include "Level/Steps.h"
#include "Mechanics/Mechanics.h"
#include "UI/Popup.h"
#include "engine/Prefs.h"
#include "game/LevelScreenFixture.h"

// ---------------------------------------------------------------------------------------------
// Picking

TEST_F(LevelScreenTest, ShortMoveIsATapLongerOneADrag) {
  // The middle two cases enclose the limit: 0.2 is still a tap, 0.25 is already a drag.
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
    // Checked while the finger is still down, because the release clears Dragging in either case.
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
    // One unit is well past the tap limit, so this starts a real drag, which must take the same
    // piece that PickAt named.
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
  EXPECT_FALSE(probe->worldTaps.empty());

  // The far tap cleared the selection, so the piece has to be selected again before a tap on the
  // box can place it.
  Tap(f->node->Position());
  ASSERT_EQ(L->selected, f);
  Slot* s = FreeSlot("Donut");
  // The tap misses the centre of the place by about 0.36, so it need not be exact.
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
  // In these cases a miss is counted only for a ready piece that is no decoy, dropped on a wrong
  // compartment. The sound and the puff come for any piece dropped there. A full compartment or a
  // drop outside the box brings neither.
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
      // The compartment farthest from the piece's own places is used, so that none of them is near
      // enough to draw it in.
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
      // Kept from before the drop, since the place is no longer free afterwards and the check
      // below needs to know which one it was.
      keep = FreeSlot("Donut");
      Rect r = GroupOf("Donut")->cell;
      float bestD = 0;
      // The search goes 0.55 beyond the compartment, just short of the 0.6 it is grown by, so that
      // the drop does not land on the very edge.
      for (float x = r.x - 0.55f; x <= r.XMax() + 0.55f; x += 0.05f)
        for (float y = r.y - 0.55f; y <= r.YMax() + 0.55f; y += 0.05f)
          if (float d = Dist({x, y, 0}, keep->pos); d > bestD) bestD = d, target = {x, y, 0};
      // Guards the later check of 2.5: the piece lands within 0.05 of the target, so it is still
      // at least 2.55 from its place. A compartment too small for this test fails here.
      ASSERT_GE(bestD, 2.6f);
    }
    Frames(10);
    // Earlier cases may have played the sound too, so the time of its last play is compared, not
    // merely whether it was played.
    double nopeBefore = LastPlay("nope");
    Vec3 p = DropAt(f, target);
    ASSERT_LT(Dist(p, target), 0.05f);
    // The far point may lie beyond its compartment's edge, so whether it is inside the box is left
    // open for that case.
    if (c.where != OwnCellFar) {
      ASSERT_EQ(box.Inside(p), c.where != Outside);
    }

    EXPECT_EQ(f->placed, c.placed);
    EXPECT_EQ(L->misses, c.misses);
    EXPECT_EQ(LastPlay("nope") > nopeBefore, c.nope) << "the nope sound";
    EXPECT_EQ(Particles(210), c.nope ? 6 : 0) << "the puff";
    EXPECT_EQ(probe->dropped, std::vector<Food*>{f}) << "the step is asked first";
    // The step hears of a rejection only for a drop inside the box. Outside it, the piece just
    // goes home.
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
  // DropAt returns where the piece was when released, so this looks at the pull during the drag,
  // before the placement moves it.
  EXPECT_LT(Dist(p, s->pos), 0.3f) << "the magnet pulled it in";
  ASSERT_TRUE(f->placed);
  EXPECT_EQ(f->slot, s);
  EXPECT_EQ(s->item, f);
  EXPECT_FALSE(s->ghost->Enabled());
  EXPECT_EQ(f->node->Parent(), L->box->foodRoot);
  // A placed piece must leave both the draggable state and the list of pickables, or a later press
  // could take it out of the box again.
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
  // The probe now claims each drop for itself. The target is a wrong compartment, which would
  // otherwise send the piece home and count a miss, so the checks show that the level leaves
  // everything to the step.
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
  // This first move passes the tap limit and starts the drag. It has to come before dragOffset is
  // read for the finger's path.
  Move(f->home + Vec3{0, 0.3f, 0});
  // Solved backwards from where the piece should hang: 0.6 above the finger, shifted by 0.35 of
  // the drag offset. Subtracting both gives the finger position that brings the piece to the
  // target.
  Vec3 finger = target - Vec3{0, 0.6f, 0} - L->dragOffset * 0.35f;
  for (int i = 1; i <= 10; i++) Move(eng::Lerp(f->home, finger, i / 10.0f));
  // The piece gets time to catch up with the finger, and a magnet wrongly at work would have time
  // to pull it over the remaining 0.5.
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
  // Reads the pitch from the source now playing the snap. Exactly one may be playing, otherwise
  // the pitch could belong to an earlier piece.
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
    // The pitch rises by 0.06 with each piece, from 1.06 for the first to 1.54 for the ninth. The
    // tolerance is a share of the pitch, so it widens from about 0.022 to 0.032.
    float want = 1 + 0.06f * float(i + 1);
    EXPECT_NEAR(snapPitch(), want, 0.021f * want) << "piece " << i + 1;
  }
  Frames(5);
  // The first piece of another compartment is back at 1.06. A count shared by the whole box would
  // give 1.60 here.
  L->PlaceIn(Piece("CupCake", {0, -4}), FreeSlot("CupCake"));
  EXPECT_NEAR(snapPitch(), 1.06f, 0.03f) << "each compartment starts again";
}

TEST_F(LevelScreenTest, CountPipsLightAsTheCompartmentFills) {
  Open(4);
  Probe();
  Frame();
  // The tray is not run as a step. It gets its level and definition by hand, and both are set
  // before CountDots is called on its own.
  DragTray tray;
  tray.L = L;
  tray.t = {"BunCookie", 5, Mech::Count, "", 0};
  tray.CountDots();
  Group* g = GroupOf("BunCookie");
  ASSERT_EQ(g->dots.size(), 5u);
  // The number is how many places stay free, not how many are filled: of five places two are
  // taken, so the first two pips light and the third does not.
  Fill("BunCookie", 3);
  EXPECT_EQ(g->dots[0]->color, Art::Lime);
  EXPECT_EQ(g->dots[1]->color, Art::Lime);
  EXPECT_NE(g->dots[2]->color, Art::Lime);
}

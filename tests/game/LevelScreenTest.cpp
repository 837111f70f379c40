// The level screen: its layout and HUD, tray layouts, the step protocol, and a whole level
// played by the bot's actions with the finger. Picking and dropping, and pause, skip and the
// idle hints, have files of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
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
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "game/LevelScreenFixture.h"

// ---------------------------------------------------------------------------------------------
// Build and HUD

TEST_F(LevelScreenTest, BoxHangsBelowTheHudAndLeavesTheWorkAreaBelow) {
  Open(1);
  // 10.2 wide, 5.1 high from a 2:1 box picture; its top 1.6 below the HUD line.
  Rect w = L->box->World();
  EXPECT_NEAR(w.w, 10.2f, Tol);
  EXPECT_NEAR(w.h, 5.1f, Tol);
  EXPECT_NEAR(w.YMax(), Fit::Top - 1.6f, Tol);
  // The work area runs from 0.35 above the bottom of the fitted screen to 0.2 below the box. WorkH
  // is its height and WorkCenter its middle, so both change with the box's height.
  EXPECT_NEAR(L->WorkH, w.y - 0.2f - (Fit::Bottom + 0.35f), Tol);
  EXPECT_NEAR(L->WorkCenter.y, (w.y - 0.2f + Fit::Bottom + 0.35f) / 2, Tol);
  EXPECT_NEAR(L->box->root->LocalScale().x, 1, Tol) << "popped in";
  EXPECT_NEAR(L->hud->Position().y, Fit::Top - 0.85f, Tol);
  EXPECT_NE(Btn::Find("pause"), nullptr);
}

TEST_F(LevelScreenTest, TallBoxShrinksOnAShortScreen) {
  Png(Boxes::Body(2), 1020, 1020);  // as tall as it is wide
  // The picture was replaced after the fixture had set its root, so cached art has to be dropped
  // before the level is built.
  UseRoot(dir.string());
  eng::Screen::SetSize(1536, 2048);  // a tablet: half height 9.6
  // The new size has to be taken up by the shell before Open, as the box is laid out from Fit's
  // edges.
  Frame();                           // the shell refits
  Open(2);
  Rect w = L->box->World();
  float room = Fit::Top - 1.6f - (Fit::Bottom + 7.4f);
  // Guards the premise: with room for the full 10.2 units the box would not shrink and the checks
  // below would prove nothing.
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
    // Level 14 meets this limit exactly: its first pip lies at about -2.62, and 0.38 further left
    // is -3.0, the end of the track. The tolerance absorbs the rounding.
    EXPECT_GE(L->pips.front()->node->LocalPosition().x - 0.38f, -0.3f - c.track / 2 - Tol) << "on the track";
  }
  // Relies on level 1 being the last case, with 8 pips: the last four of the twelve calls must
  // change nothing.
  for (int i = 0; i < 12; i++) L->PipDone();
  EXPECT_EQ(L->pipDone, 8) << "nothing happens beyond the last pip";
}

// ---------------------------------------------------------------------------------------------
// Trays

TEST_F(LevelScreenTest, TrayLaysPiecesOutInCentredRows) {
  // The expected rows hold at most five pieces, with the fuller rows first: 7 becomes 4 and 3, and
  // 12 becomes 5, 5 and 2.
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
    // Pieces share the middle 80% by 66% of the tray, 7.92 x 2.64 on the 9.9 x 4 picture. Two
    // pieces get cells of 3.96 x 2.64 and a size of 0.9 * 2.64 = 2.376. Five get cells 1.32 high,
    // and 1.188 is raised to the smallest size, 1.4.
    Vec2 area{0.8f * tray.Size().x, 0.66f * tray.Size().y};
    // The first row is the longest and sets the cell width for all rows. A shorter row keeps that
    // spacing and is centred, not stretched.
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
        // home is in the parent's coordinates, so it stays right while the whole tray slides.
        EXPECT_EQ(f->home, f->node->LocalPosition());
        if (j > 0) {
          EXPECT_NEAR(f->node->Position().x - pieces[i - 1]->node->Position().x, cellW, Tol);
        }
        sumX += f->node->Position().x;
      }
      // The mean x of a row equals the tray's centre only if the row is centred, whatever its
      // length.
      EXPECT_NEAR(sumX / c.rows[m], tray.center.x, Tol) << "row " << m << " is centred";
    }
    EXPECT_EQ(i, pieces.size());
    parent->Destroy();
    Frame();
  }
}

// Runs two sequences side by side on the level. TrayOut has to finish between 0.4 and 0.5 seconds.
// UntilFilled looks only at places whose food is in its list, so the full Donut compartment does
// not end it, and "Nothing", which has no place, does not hold it up.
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
  // No frame is stepped before the check, so StartSeq itself must run the sequence up to its first
  // wait, and here there is none.
  L->StartSeq(Then(L->UntilFilled({"Nothing"}), &none));
  EXPECT_TRUE(none) << "no matching places: it ends at once";
}

// ---------------------------------------------------------------------------------------------
// Steps

TEST_F(LevelScreenTest, EmptyStepEndsAtOnceAndWaits) {
  // A plain Step has nothing to do, so one frame later the level has no current step and the bot
  // gets no action. The second Step is never run; it needs only L set to be asked.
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

// Each piece before the last fails for one reason of its own: full compartment, decoy, not ready,
// not draggable, not yet at home. If a condition is dropped from the search, that piece is
// returned in place of the good one.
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

  // The sliding piece was added before the good one, so once it rests at its home it must be
  // chosen first.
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
  // The flags are tested one at a time; ready is restored before decoy is set, so each refusal has
  // a single cause.
  f->ready = false;
  EXPECT_FALSE(s.CanPlace(f, slot));
  f->ready = true;
  f->decoy = true;
  EXPECT_FALSE(s.CanPlace(f, slot));
  // The local Step was never started on the level, so no step is current and even this decoy is
  // accepted.
  EXPECT_TRUE(L->CanPlaceHere(f, slot)) << "between steps nothing is refused";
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
  // The limit is 14400 frames, four minutes at 60 a second, so a level that gets stuck ends in a
  // failed check and not in an endless loop.
  while (!L->finished && frames < 60 * 240) {
    if (dynamic_cast<LidStep*>(L->step) && !sawLid) {
      sawLid = true;
      // Counts the taken places once, on first seeing the lid step; each comparison adds 0 or 1.
      filledAtLid = 0;
      for (auto& s : L->box->slots) filledAtLid += !s->Free();
      EXPECT_EQ(L->pipDone, 6) << "one pip per tray";
    }
    sawStickers |= dynamic_cast<StickerStep*>(L->step) != nullptr;
    BotAct a = L->BotNext();
    int before = Time::frameCount;
    Perform(a);
    Frames(15);
    // Counts frames from the clock, because one action may take a single frame or many.
    frames += Time::frameCount - before;
  }
  EXPECT_TRUE(sawLid) << "the sixth tray leads straight to the lid";
  EXPECT_EQ(filledAtLid, pieces);
  EXPECT_TRUE(sawStickers);
  EXPECT_TRUE(L->finished) << "the result has begun";
  EXPECT_EQ(L->misses, 0);
  // Six trays, the lid and the stickers light all eight pips.
  EXPECT_EQ(L->pipDone, 8);

  // What the level leaves behind: a full, closed box and a saved record.
  Frames(5);
  for (auto& s : L->box->slots) EXPECT_FALSE(s->Free()) << s->food;
  EXPECT_TRUE(L->box->lid);
  // Replaces the record in memory, so the checks below see only what the level saved.
  Save::Load();  // what was written, not what is in memory
  EXPECT_EQ(Save::L(1).stickers.size(), 2u) << "the bot puts two stickers on the lid";
  EXPECT_EQ(Save::L(1).stars, 3);
  EXPECT_EQ(Save::D().unlocked, 2);
  EXPECT_EQ(Save::D().stickers.size(), ownedBefore + 2) << "two new stickers won";
  EXPECT_TRUE(Save::D().tutorialDone);
}

// Level 1 turned to landscape in the middle of its trays and back a few pieces later: each
// time it is laid out as a level started at that size and played as far would be (box,
// places, placed pieces, HUD, work area, the tray and its pieces' homes), and it plays on to
// its end.
namespace {
struct LevelLayout {
  Rect box;
  std::vector<Vec3> places;  // x, y: centre; z: size
  std::vector<Vec3> filled;  // where the placed pieces stand
  std::vector<Vec3> homes;   // of the pieces still to pick, in order
  Rect tray;
  float hud = 0, workH = 0;
  Vec3 work;
};

LevelLayout Measure(const LevelScreen& L) {
  LevelLayout m;
  m.box = L.box->World();
  for (auto& s : L.box->slots) {
    m.places.push_back({s->pos.x, s->pos.y, s->size});
    if (Food* f = s->item.Get()) m.filled.push_back(f->node->Position());
  }
  for (const Ref<Food>& f : L.pickables)
    if (Food* p = Food::Live(f)) m.homes.push_back(p->home);
  if (!L.spawned.empty())
    if (SpriteRenderer* t = L.spawned.back().tray.Get()) {
      Bounds b = t->WorldBounds();
      m.tray = {b.Min().x, b.Min().y, b.Size().x, b.Size().y};
    }
  m.hud = L.hud->Position().y;
  m.work = L.WorkCenter;
  m.workH = L.WorkH;
  return m;
}

void ExpectSame(const LevelLayout& a, const LevelLayout& b, const char* when) {
  constexpr float Tol = 1e-3f;
  SCOPED_TRACE(when);
  auto rect = [&](const Rect& x, const Rect& y, const char* what) {
    EXPECT_NEAR(x.x, y.x, Tol) << what;
    EXPECT_NEAR(x.y, y.y, Tol) << what;
    EXPECT_NEAR(x.w, y.w, Tol) << what;
    EXPECT_NEAR(x.h, y.h, Tol) << what;
  };
  auto points = [&](const std::vector<Vec3>& x, const std::vector<Vec3>& y, const char* what) {
    ASSERT_EQ(x.size(), y.size()) << what;
    for (size_t i = 0; i < x.size(); i++) EXPECT_LT((x[i] - y[i]).Length(), Tol) << what << " " << i;
  };
  rect(a.box, b.box, "box");
  points(a.places, b.places, "places");
  points(a.filled, b.filled, "placed pieces");
  points(a.homes, b.homes, "homes");
  rect(a.tray, b.tray, "tray");
  EXPECT_NEAR(a.hud, b.hud, Tol);
  EXPECT_NEAR(a.work.y, b.work.y, Tol);
  EXPECT_NEAR(a.workH, b.workH, Tol);
}
}  // namespace

TEST_F(LevelScreenTest, ATurnMidLevelLaysItOutAsAFreshStartAtThatSizeAndItPlaysOn) {
  constexpr int TurnAt = 8, BackAt = 16;
  Png(Boxes::Body(1), 1020, 1020);  // a square box, which the landscape band is too low for
  UseRoot(dir.string());
  // Plays level 1 at w x h with the bot's actions; at each turn point `at(action)` runs and
  // the level is measured two frames later.
  auto play = [&](int w, int h, int until, const std::function<void(int)>& at) {
    eng::Screen::SetSize(w, h);
    Frame();
    Open(1, false);
    for (int actions = 0; !L->finished && actions < until; actions++) {
      if (actions == TurnAt || actions == BackAt) {
        at(actions);
        Frames(2);
      }
      Perform(L->BotNext());
      Frames(15);
    }
  };
  std::map<int, LevelLayout> portrait, landscape;
  // Measured on the frame after the turn point, as the turned level is.
  auto measureNext = [&] {
    Frame();
    return Measure(*L);
  };
  play(1080, 2400, BackAt + 1, [&](int a) { portrait[a] = measureNext(); });
  play(2400, 1080, TurnAt + 1, [&](int a) { landscape[a] = measureNext(); });
  // The landscape box is narrower than the portrait one: the turn really lays it out anew.
  ASSERT_LT(landscape[TurnAt].box.w, portrait[TurnAt].box.w - 0.1f);

  auto onScreen = [](Vec3 p) {
    Vec2 px = Px(p);
    return px.x >= 0 && px.x <= float(eng::Screen::width) && px.y >= 0 && px.y <= float(eng::Screen::height);
  };
  play(1080, 2400, 400, [&](int a) {
    bool turn = a == TurnAt;
    eng::Screen::SetSize(turn ? 2400 : 1080, turn ? 1080 : 2400);
    ExpectSame(measureNext(), (turn ? landscape : portrait)[a], turn ? "landscape" : "portrait again");
    EXPECT_FALSE(Fit::Holding());
    EXPECT_NEAR(Fit::Cam->orthoSize, turn ? 9.6f : 12.0f, 1e-4);
    for (Btn* b : Btn::All) EXPECT_TRUE(onScreen(b->node->Position())) << b->id;
  });
  EXPECT_TRUE(L->finished);
  EXPECT_EQ(L->misses, 0);
  for (auto& s : L->box->slots) EXPECT_FALSE(s->Free()) << s->food;
}

// Every tray kind that lays itself out again, the lid's tray and the sticker shelf, turned while
// their pieces wait (a cloth still over them, turned pieces still askew): the tray, its pieces
// and what covers them stand where that step started at the new size puts them.
TEST_F(LevelScreenTest, EachTrayTheLidAndTheStickersTurnedStandWhereFreshOnesWould) {
  Png(Boxes::Body(1), 1020, 1020);  // a box the landscape band is too low for
  Png("cover_cloth", 860, 400);
  UseRoot(dir.string());
  // What a tray builds beside its pieces, by node name.
  const std::vector<std::string> parts{"cloth",   "plate",  "clipboard", "tray_serving",      "ui_shelf",
                                       "p_knife", "p_sink", "belt",      "card/p_card_front", "mat"};
  struct Layout {
    LevelLayout level;
    std::map<std::string, Rect> parts;
  };
  // Level, step, and whether it covers its pieces with a cloth.
  struct Case {
    int level;
    std::function<std::unique_ptr<Step>()> make;
    std::string name;
    bool cloth = false;
  };
  std::vector<Case> cases;
  for (Mech mech : {Mech::Drag, Mech::Mixed, Mech::Count, Mech::Cloth, Mech::Rotate, Mech::Stack,
                    Mech::Spread, Mech::Peel, Mech::Wash, Mech::Conveyor, Mech::Recipe, Mech::Hidden}) {
    int n = 0;
    TrayDef tray;
    for (int i = 1; i <= LevelData::Count && !n; i++)
      for (const TrayDef& t : LevelData::Get(i).trays)
        if (t.mech == mech && !n) n = i, tray = t;
    if (!n) {  // no level serves it (the cloth): level 1's first tray does
      n = 1;
      tray = LevelData::Get(1).trays[0];
      tray.mech = mech;
    }
    cases.push_back(
        {n, [tray] { return LevelScreen::MakeTray(tray); }, "tray " + tray.food, mech == Mech::Cloth});
  }
  cases.push_back({1, [] { return std::make_unique<LidStep>(); }, "lid"});
  cases.push_back({1, [] { return std::make_unique<StickerStep>(); }, "stickers"});

  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", " + c.name);
    Png(Boxes::Body(c.level), 1020, 1020);
    UseRoot(dir.string());
    auto run = [&](int w, int h, bool turn) {
      eng::Screen::SetSize(w, h);
      Frame();
      Open(c.level);
      eng::Random::Seed(3);  // the hidden tray hides its pieces under the same covers both times
      Start(c.make());
      Frames(20);  // halfway up
      if (turn) eng::Screen::SetSize(h, w);
      Frames(60);
      Layout m{Measure(*L), {}};
      for (const std::string& part : parts)
        // The recipe card stands beside the box, off the tray.
        if (Node* p = (part.starts_with("card/") ? L->root : L->step->root.Get())->Find(part)) {
          Bounds b = p->Get<SpriteRenderer>()->WorldBounds();
          m.parts[part] = {b.Min().x, b.Min().y, b.Size().x, b.Size().y};
        }
      return m;
    };
    Layout fresh = run(2400, 1080, false), turned = run(1080, 2400, true);
    ASSERT_FALSE(fresh.level.homes.empty());
    ExpectSame(turned.level, fresh.level, "turned");
    EXPECT_EQ(turned.parts.size(), fresh.parts.size());
    for (const auto& [part, r] : fresh.parts) {
      EXPECT_NEAR(turned.parts[part].y, r.y, 1e-3f) << part;
      EXPECT_NEAR(turned.parts[part].w, r.w, 1e-3f) << part;
      EXPECT_NEAR(turned.parts[part].h, r.h, 1e-3f) << part;
    }
    EXPECT_EQ(c.cloth, fresh.parts.count("cloth") == 1);
  }
}

// A turn during a step with a layout of its own holds the old band in view, and the next step
// lays the level out for the new shape.
TEST_F(LevelScreenTest, AStepThatCannotRelayoutHoldsUntilTheNextStepLaysOutAfresh) {
  Open(1);
  ProbeStep* probe = Probe();
  Frames(2);
  eng::Screen::SetSize(2400, 1080);
  Frames(2);
  EXPECT_TRUE(Fit::Holding());
  EXPECT_NEAR(Fit::Cam->orthoSize, 12, 1e-4) << "the portrait band, whole";
  float heldTop = L->box->World().YMax();
  probe->done = true;
  Frames(2);
  EXPECT_EQ(L->step, nullptr);
  Probe();
  Frames(1);
  EXPECT_FALSE(Fit::Holding());
  EXPECT_NEAR(Fit::Cam->orthoSize, 9.6f, 1e-4);
  EXPECT_NEAR(L->box->World().YMax(), Fit::Top - 1.6f, Tol);
  EXPECT_LT(L->box->World().YMax(), heldTop - 1) << "moved up to the landscape band";
  EXPECT_NEAR(L->hud->Position().y, Fit::Top - 0.85f, Tol);
}

// Nothing a level shows, to its result, decodes a page in a frame of play: the trays' pages
// come in behind the switch's fade, the sticker step's and the result's off the main thread
// once the last tray is done, as the game loads them. None of the latter is held during the
// trays, the trays' own are let go before they come, and nothing draws blank for want of its
// page.
TEST_F(LevelScreenTest, NoLevelDecodesAPageWhilePlayed) {
  UseRoot(LUNCHBOX_TEST_RES);  // the real atlas, where what a level shows lies on many pages
  std::ifstream in(std::filesystem::path(LUNCHBOX_TEST_RES) / "QM/Art/atlas.json");
  nlohmann::json manifest = nlohmann::json::parse(in);
  auto resident = [&](const std::string& key) {
    auto page = manifest["pages"][manifest["sprites"][key]["page"].get<int>()].get<std::string>();
    return std::ranges::any_of(eng::Resources::PageNamesResident(),
                               [&](const std::string& p) { return p.ends_with(page); });
  };
  auto noneBlank = [&](const char* when) {
    std::vector<SpriteRenderer*> rs;
    L->root->GetAllInChildren(rs);
    for (SpriteRenderer* r : rs)
      if (r->sprite && r->sprite->texture && r->sprite->texture->IsPending())
        ADD_FAILURE() << when << ": " << r->node->name << " drawn before its page is in";
  };
  Game::AsyncLoads = true;
  eng::Resources::SetWorkers(false);  // a page a frame, decoded by the frame's pump: every run alike
  std::vector<std::string> decoded;
  eng::Resources::onDecodeInFrame = [&](const std::string& path, double) { decoded.push_back(path); };
  for (int n = 1; n <= LevelData::Count; n++) {
    SCOPED_TRACE("level " + std::to_string(n));
    Open(n, false);
    decoded.clear();
    for (const std::string& key : {"ui_polaroid", "ui_mascot_jump", LevelData::ZoneKid[L->def.zone]})
      EXPECT_FALSE(resident(key)) << key << " is held during the trays";
    bool sawStickers = false;
    for (int frames = 0; !L->finished && frames < 60 * 240;) {
      if (!sawStickers && dynamic_cast<StickerStep*>(L->step)) {
        sawStickers = true;
        noneBlank("the sticker step");
        for (const char* key : {"plate", "tray_serving"})
          EXPECT_FALSE(resident(key)) << key << ": the trays' furniture is let go after the last tray";
      }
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
    EXPECT_TRUE(sawStickers);
    noneBlank("the photograph");
    Frames(60 * 4);  // the photograph, the stars, the stickers card and the mascot
    noneBlank("the result");
    for (const std::string& path : decoded) ADD_FAILURE() << "decoded in play: " << path;
  }
  eng::Resources::onDecodeInFrame = nullptr;
}

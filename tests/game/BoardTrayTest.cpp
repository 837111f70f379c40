// The board tray on real levels: the waiting column, one piece at a time on the plate, work by
// pressing and rubbing, the peel strips, packing only what is done, and input that stops or
// pauses halfway.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Sfx.h"
#include "Mechanics/BoardTray.h"
#include "Mechanics/Mechanics.h"
#include "UI/Popup.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 0.001f;

struct BoardTrayTest : LevelFixture {
  void SetUp() override {
    LevelFixture::SetUp();
    Png("plate", 960, 528);
    Png("p_knife", 300, 160);
    Png("v_orange_peel", 90, 90);
    Sounds({"spread", "peel", "tada", "peel_rip"});
    UseRoot(dir.string());
  }

  // Starts the factory's tray for `t` and waits until its first piece rests on the plate.
  BoardTray* Run(const TrayDef& t) {
    BoardTray* tray = RunTray<BoardTray>(t, 0);
    Frame();
    Seconds(0.55f + 0.4f);
    return tray;
  }
  bool Ends(BoardTray* tray, int maxFrames = 120) {
    for (int i = 0; i < maxFrames && L->step == tray; i++) Frame();
    return L->step != tray;
  }

  // The finger scrubs left and right across `c`, 1.6 units each way, for `secs`; it stays down.
  static void Scrub(Vec3 c, float secs) {
    int n = int(std::lround(secs * 60));
    for (int i = 0; i < n; i++) Move(c + Vec3{0.8f * std::sin(i * 0.35f), 0, 0});
  }
  // Scrubs the piece on the plate until it is done, from a fresh press; then lets go.
  static void Finish(BoardTray* tray) {
    Down(tray->boardC);
    for (int i = 0; i < 600 && tray->cur && !tray->cur->ready; i++) Scrub(tray->boardC, 1.0f / 60);
    Up(tray->boardC);
  }
  // Plays the tray's answers with the finger until the step ends: scrubs as the bot scrubs.
  void PlayOut(BoardTray* tray) {
    for (int guard = 0; guard < 40 && L->step == tray; guard++) {
      BotAct a = L->BotNext();
      if (a.kind != Food::K::Swipe) {
        Perform(a);
        continue;
      }
      Down(a.a);
      for (float s = 0; s < a.time; s += 1.0f / 60) {
        Vec3 p = eng::Lerp(a.a, a.b, (std::sin(7 * s) + 1) / 2);
        Move(p + Vec3{0, 0.3f * std::sin(13 * s), 0});
      }
      Up(a.b);
    }
  }

  static bool Looping(const std::string& id) {
    auto& loops = Sfx::I()->loops;
    auto it = loops.find(id);
    return it != loops.end() && it->second->IsPlaying() && it->second->Volume() > 0;
  }
  static int StripsOn(const BoardTray* tray) {
    int n = 0;
    for (auto& c : tray->root->Children()) n += c->name == "v_orange_peel" && !c->IsDestroying();
    return n;
  }
};

}  // namespace

TEST(BoardTrayFactory, SpreadAndPeelGetTheBoardTrayWithTheirRawPieces) {
  struct Case {
    Mech mech;
    std::string food, raw;
    bool peel;
  } cases[] = {
      {Mech::Spread, "Bread", "v_bread_plain", false},
      {Mech::Spread, "JamBiscuit", "v_biscuit_plain", false},
      {Mech::Peel, "Orange", "v_orange_unpeeled", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.food);
    std::unique_ptr<Step> s = Mechanics::Make({c.food, 3, c.mech, "Berry", 2});
    auto* tray = dynamic_cast<BoardTray*>(s.get());
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->peel, c.peel);
    EXPECT_EQ(tray->t.food, c.food);
    std::vector<ItemEntry> items = tray->Items();
    ASSERT_EQ(items.size(), 3u) << "only its own food, never a mix";
    for (const ItemEntry& e : items) {
      EXPECT_EQ(e.food, c.food);
      EXPECT_EQ(e.sprite, c.raw);
      EXPECT_EQ(e.mech, c.mech);
    }
  }
  EXPECT_EQ(dynamic_cast<BoardTray*>(Mechanics::Make({"Donut", 1, Mech::Drag, "", 0}).get()), nullptr);
}

TEST_F(BoardTrayTest, PiecesWaitInAColumnBesideThePlate) {
  struct Case {
    Mech mech;
    int n;
  } cases[] = {{Mech::Spread, 1}, {Mech::Spread, 2}, {Mech::Peel, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " pieces");
    Open(2);
    BoardTray* tray = Run({"Bread", c.n, c.mech, "", 0});
    ASSERT_EQ(tray->items.size(), size_t(c.n));
    float wc = L->WorkCenter.y, wh = L->WorkH;
    EXPECT_NEAR(tray->boardC.x, -0.9f, Tol);
    EXPECT_NEAR(tray->boardC.y, wc + 0.2f, Tol);

    float s = std::min(0.7f * wh / float(c.n < 3 ? 1 : c.n - 1), 1.6f);
    for (int i = 1; i < c.n; i++) {
      Food* f = tray->items[i].Get();
      EXPECT_NEAR(f->node->Position().x, 3.85f, Tol);
      EXPECT_NEAR(f->node->Position().y, wc + 0.3f * wh - s * i, Tol);
      EXPECT_NEAR(f->sr->WorldBounds().Size().x, 1.45f, Tol);
      EXPECT_FALSE(f->draggable);
      EXPECT_FALSE(f->ready);
      EXPECT_EQ(f->sr->sortingOrder, 38);
    }
    EXPECT_EQ(L->pickables.size(), size_t(c.n));

    Node* plate = tray->root->Find("plate");
    ASSERT_NE(plate, nullptr);
    EXPECT_NEAR(plate->Position().y, tray->boardC.y - 0.15f, Tol);
    EXPECT_NEAR(plate->Get<SpriteRenderer>()->WorldBounds().Size().x, std::min(0.95f * wh, 6.0f), Tol);
    EXPECT_EQ(bool(tray->knife), c.mech == Mech::Spread) << "a knife only for spreading";

    Fill("Bread");
    ASSERT_TRUE(Ends(tray));
  }
}

TEST_F(BoardTrayTest, OnlyADonePieceCanBePackedAndOnlyThenComesTheNext) {
  Open(2);  // Bread:2:Spread
  BoardTray* tray = Run(L->def.trays[0]);
  Ref<Food> first = tray->items[0], second = tray->items[1];
  ASSERT_EQ(tray->cur.Get(), first.Get());
  Vec3 column = second->node->Position();

  // On the plate at plate size, its finished look still invisible.
  EXPECT_NEAR(Vec3::Distance(first->node->Position(), tray->boardC), 0, 0.01f);
  float plateScale = Box::FitScale(first->sr->sprite, std::min(0.6f * L->WorkH, 3.8f));
  EXPECT_NEAR(first->trayScale, plateScale, Tol);
  EXPECT_NEAR(first->node->LocalScale().x, plateScale, 0.01f);
  EXPECT_EQ(first->sr->sortingOrder, 45);
  ASSERT_TRUE(tray->overlay);
  EXPECT_EQ(tray->overlay->sprite, Art::S("f_bread"));
  EXPECT_EQ(tray->overlay->color.a, 0);
  EXPECT_NEAR(tray->overlay->WorldBounds().Size().x, first->sr->WorldBounds().Size().x, 0.01f);

  BotAct a = L->BotNext();
  EXPECT_EQ(a.kind, Food::K::Swipe);
  EXPECT_EQ(a.a, tray->boardC + Vec3(-0.8f, 0.1f, 0));
  EXPECT_EQ(a.b, tray->boardC + Vec3(0.8f, -0.1f, 0));
  EXPECT_FLOAT_EQ(a.time, 2.2f);

  // Neither the raw piece nor a waiting one goes into the box.
  Slot* slot = L->box->AnyFree("Bread");
  EXPECT_FALSE(L->CanPlaceHere(first.Get(), slot));
  DropAt(first.Get(), slot->pos);
  DropAt(second.Get(), slot->pos);
  Seconds(0.5f);
  EXPECT_FALSE(first->placed);
  EXPECT_FALSE(second->placed);
  EXPECT_NEAR(Vec3::Distance(second->node->Position(), column), 0, Tol);

  // Rubbed half way: the jam shows as far as the work has come.
  Down(tray->boardC);
  while (first->progress < 0.5f) Scrub(tray->boardC, 1.0f / 60);
  EXPECT_NEAR(tray->overlay->color.a, first->progress, Tol);
  EXPECT_FALSE(first->ready);
  Up(tray->boardC);

  Finish(tray);
  EXPECT_TRUE(first->ready);
  EXPECT_TRUE(first->draggable);
  EXPECT_EQ(first->sr->sprite, Art::S("f_bread"));
  EXPECT_FALSE(tray->overlay);
  EXPECT_GE(LastPlay("tada"), 0);

  // Done but not packed: the next piece keeps waiting, and the knife is put down out of the way.
  Seconds(2);
  EXPECT_EQ(tray->cur.Get(), first.Get());
  EXPECT_NEAR(Vec3::Distance(tray->knife->node->Position(), tray->boardC + BoardTray::KnifeRest), 0, 0.01f);
  EXPECT_NEAR(Vec3::Distance(second->node->Position(), column), 0, Tol);
  EXPECT_FALSE(second->draggable);

  // Dropped outside the box it goes back to the plate, at plate size.
  DropAt(first.Get(), {-4, L->WorkCenter.y - 2.5f, 0});
  Seconds(0.5f);
  EXPECT_FALSE(first->placed);
  EXPECT_NEAR(Vec3::Distance(first->node->Position(), tray->boardC), 0, 0.01f);
  EXPECT_NEAR(first->node->LocalScale().x, first->trayScale, 0.01f);

  a = L->BotNext();
  EXPECT_EQ(a.kind, Food::K::Drag);
  EXPECT_EQ(a.a, tray->boardC);
  Perform(a);
  EXPECT_TRUE(first->placed);
  Seconds(0.4f);
  EXPECT_EQ(tray->cur.Get(), second.Get()) << "the next piece comes once the first is packed";
  EXPECT_NEAR(Vec3::Distance(second->node->Position(), tray->boardC), 0, 0.01f);

  PlayOut(tray);
  EXPECT_TRUE(Ends(tray));
  EXPECT_TRUE(second->placed);
  EXPECT_EQ(L->misses, 0);
  EXPECT_FALSE(Looping("spread"));
}

TEST_F(BoardTrayTest, PressingWorksThePieceOnlyNearThePlate) {
  Open(2);
  BoardTray* tray = Run(L->def.trays[0]);
  Food* f = tray->cur.Get();
  Node* knife = tray->knife->node;
  Vec3 rest = tray->boardC + BoardTray::KnifeRest;
  EXPECT_NEAR(Vec3::Distance(knife->Position(), rest), 0, Tol);

  // Held still: 0.08 a second, and no rubbing sound.
  Down(tray->boardC + Vec3{0.3f, 0.2f, 0});
  Seconds(1);
  EXPECT_NEAR(f->progress, 0.08f, 0.003f);
  EXPECT_FALSE(Looping("spread"));
  EXPECT_NEAR(Vec3::Distance(knife->Position(), tray->boardC + Vec3{0.3f, 0.2f, 0} + BoardTray::KnifeGrip), 0,
              0.01f)
      << "the knife is at the finger";

  // Rubbing is much faster, and it sounds.
  Scrub(tray->boardC, 0.2f);
  EXPECT_TRUE(Looping("spread"));
  EXPECT_GT(f->progress, 0.08f + 0.015f + 0.2f);
  EXPECT_FALSE(f->ready);
  Up(tray->boardC);
  Frame();
  EXPECT_FALSE(Looping("spread"));

  // Too far from the plate: nothing happens and the knife goes back to its rest.
  float before = f->progress;
  Vec3 far = tray->boardC + Vec3{2.45f, 0, 0};
  Down(far);
  for (int i = 0; i < 60; i++) Move(far + Vec3{0, 0.3f * std::sin(i * 0.4f), 0});
  EXPECT_EQ(f->progress, before);
  EXPECT_FALSE(Looping("spread"));
  EXPECT_NEAR(Vec3::Distance(knife->Position(), rest), 0, 0.01f);
  Up(far);

  // A fresh touch on the plate is no rub from where the last one lifted.
  Tap(L->box->Center());
  Down(tray->boardC);
  Frame();
  EXPECT_NEAR(f->progress, before, 0.003f);
  Up(tray->boardC);
}

TEST_F(BoardTrayTest, AnOrangeThrowsAStripAtEveryFifth) {
  Open(4);  // ... Orange:2:Peel
  BoardTray* tray = Run(L->def.trays.back());
  ASSERT_TRUE(tray->peel);
  Food* f = tray->cur.Get();
  EXPECT_EQ(f->sr->sprite, Art::S("v_orange_unpeeled"));

  // Held still, in 1/60 s steps: a strip as the progress enters each new fifth.
  std::vector<float> at;
  int shown = 0;
  Down(tray->boardC);
  for (int i = 0; i < 13 * 60 && !f->ready; i++) {
    Frame();
    int now = StripsOn(tray);
    if (now > shown) at.push_back(std::min(f->progress, 1.0f));
    shown = now;
  }
  Up(tray->boardC);
  ASSERT_EQ(at.size(), 5u);
  for (int k = 0; k < 5; k++) EXPECT_NEAR(at[k], 0.2f * (k + 1), 0.002f) << "strip " << k + 1;
  EXPECT_TRUE(f->ready);
  EXPECT_EQ(f->sr->sprite, Art::S("v_orange_peeled"));
  EXPECT_GE(LastPlay("peel_rip"), 0);
  EXPECT_FALSE(tray->knife) << "no knife for peeling";

  // The strips fly off and are gone after 0.8 s.
  Seconds(0.9f);
  EXPECT_EQ(StripsOn(tray), 0);

  PlayOut(tray);
  EXPECT_TRUE(Ends(tray));
  for (auto& s : L->box->slots) {
    if (s->food == "Orange") {
      EXPECT_EQ(s->item->sr->sprite, Art::S("v_orange_peeled"));
    }
  }
}

TEST_F(BoardTrayTest, LettingGoOrPausingHalfwayLosesNothing) {
  struct Case {
    int level;
    std::string loop;
  } cases[] = {{2, "spread"}, {4, "peel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    Open(c.level);
    const TrayDef& t = c.level == 2 ? L->def.trays.front() : L->def.trays.back();
    BoardTray* tray = Run(t);
    Ref<Food> f = tray->cur;

    // Let go halfway: the work stays, the sound stops, the bot still scrubs.
    Down(tray->boardC);
    while (f->progress < 0.5f) Scrub(tray->boardC, 1.0f / 60);
    Up(tray->boardC);
    float kept = f->progress;
    Seconds(2);
    EXPECT_EQ(f->progress, kept);
    EXPECT_EQ(tray->cur.Get(), f.Get());
    EXPECT_FALSE(f->ready);
    EXPECT_FALSE(Looping(c.loop));
    EXPECT_EQ(L->BotNext().kind, Food::K::Swipe);

    // Paused while rubbing (the back key): the finger goes on moving under the popup, but
    // nothing is worked and nothing sounds until the level resumes.
    Down(tray->boardC);
    Scrub(tray->boardC, 0.3f);
    ASSERT_TRUE(Looping(c.loop));
    kept = f->progress;
    L->Back();
    ASSERT_TRUE(L->paused);
    Scrub(tray->boardC, 1);
    EXPECT_EQ(f->progress, kept);
    EXPECT_FALSE(Looping(c.loop));
    EXPECT_EQ(L->BotNext().kind, Food::K::None);
    Up(tray->boardC);
    L->Resume(Popup::Top());
    Seconds(0.5f);
    EXPECT_EQ(f->progress, kept);

    // And the tray plays on to its end.
    PlayOut(tray);
    EXPECT_TRUE(Ends(tray));
    EXPECT_FALSE(Looping(c.loop));
    for (auto& s : L->box->slots) {
      if (s->food == t.food) {
        EXPECT_FALSE(s->Free());
      }
    }
  }
}

TEST_F(BoardTrayTest, NeverWaitsForAPieceThatCannotBePacked) {
  // The pieces on the plate vanish: the next one comes, and the tray still ends.
  Open(10);  // ... JamBiscuit:3:Spread
  BoardTray* tray = Run(L->def.trays[1]);
  ASSERT_EQ(tray->items.size(), 3u);
  tray->items[0]->node->Destroy();
  Seconds(0.5f);
  EXPECT_EQ(tray->cur.Get(), tray->items[1].Get());
  EXPECT_FALSE(tray->items[1]->ready);

  // Its places filled some other way, mid-work: there is nothing left to pack it into.
  Down(tray->boardC);
  Scrub(tray->boardC, 0.3f);
  Fill("JamBiscuit");
  EXPECT_TRUE(Ends(tray));
  Up(tray->boardC);
  EXPECT_FALSE(Looping("spread"));
  EXPECT_TRUE(L->pickables.empty()) << "the leftover pieces left with the tray";
}

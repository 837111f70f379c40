// The stack tray on a real level screen: the recipes and their clipboard, the plate's reach,
// wrong layers (out of order, away from the plate, on the box) sent back with a hint, the
// stack's order and ticks, the finish that places the finished food itself, and the bot.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "Core/Tw.h"
#include "Mechanics/Mechanics.h"
#include "Mechanics/StackTray.h"
#include "UI/Popup.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 0.001f;

float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

std::string LayerOf(const Food* f) {
  const std::string* s = std::any_cast<std::string>(&f->data);
  return s ? *s : "";
}

struct StackTrayTest : LevelFixture {
  void SetUp() override {
    LevelFixture::SetUp();
    Sounds({"plop", "tada"});
    for (const char* s : {"p_lettuce", "p_cheese", "p_tomato", "p_bread_top", "v_bun_bottom", "plate"})
      Png(s, 100, 100);
    UseRoot(dir.string());
  }

  // Level 5's sandwich tray (or `t`) made by the factory, slid in and at rest.
  StackTray* Run(TrayDef t = {"ToastSandwich", 2, Mech::Stack, "", 0}) {
    if (!L) Open(5);
    return RunTray<StackTray>(t, 0.8f);
  }
  // The layer piece showing `sprite`.
  static Food* Layer(const StackTray* tray, const std::string& sprite) {
    for (auto& r : tray->pieces)
      if (LayerOf(r.Get()) == sprite) return r.Get();
    return nullptr;
  }
  // Drops the right layer on the plate, as a player would.
  void StackNext(StackTray* tray, float settle = 0.3f) {
    Food* f = Layer(tray, tray->order[tray->next]);
    ASSERT_NE(f, nullptr);
    DropAt(f, tray->plateC);
    Seconds(settle);
  }
  bool Ends(float seconds = 4) {
    for (int i = 0; i < int(seconds * 60) && L->step; i++) Frame();
    return !L->step;
  }
  int Filled(const std::string& food) const {
    int n = 0;
    for (auto& s : L->box->slots) n += s->food == food && !s->Free();
    return n;
  }
};

}  // namespace

TEST_F(StackTrayTest, RecipesAndTheClipboard) {
  EXPECT_EQ(StackTray::Recipe("Burger")[0], "v_bun_bottom");
  EXPECT_EQ(StackTray::Recipe("Burger")[4], "f_bunies_top");
  EXPECT_EQ(StackTray::Recipe("ToastSandwich")[0], "v_bread_plain");
  EXPECT_EQ(StackTray::Recipe("ClubSandwich")[4], "p_bread_top");

  // The stand-in art has no bun top: the burger is closed with bread.
  Open(16);
  StackTray* tray = Run(L->def.trays[0]);
  ASSERT_EQ(tray->t.food, "Burger");
  EXPECT_EQ(tray->order,
            (std::vector<std::string>{"v_bun_bottom", "p_lettuce", "p_cheese", "p_tomato", "p_bread_top"}));
  EXPECT_NEAR(Dist(tray->plateC, {-1.9f, L->WorkCenter.y + 0.18f * L->WorkH, 0}), 0, Tol);

  // Five layers on the serving tray, each on the clipboard with a hidden tick, bottom row first.
  ASSERT_EQ(tray->pieces.size(), 5u);
  ASSERT_EQ(tray->ticks.size(), 5u);
  std::vector<std::string> onTray;
  for (int i = 0; i < 5; i++) {
    Food* f = tray->pieces[i].Get();
    EXPECT_EQ(f->food, "layer");
    EXPECT_EQ(f->mech, Mech::Stack);
    EXPECT_TRUE(f->ready);
    EXPECT_NEAR(f->node->Position().x, (i - 2) * 1.85f, Tol);
    onTray.push_back(LayerOf(f));
    EXPECT_FALSE(tray->ticks[i]->IsActiveAndEnabled());
    if (i > 0) EXPECT_GT(tray->ticks[i]->node->Position().y, tray->ticks[i - 1]->node->Position().y);
  }
  std::ranges::sort(onTray);
  std::vector<std::string> sorted = tray->order;
  std::ranges::sort(sorted);
  EXPECT_EQ(onTray, sorted) << "each layer once";
  Node* clip = tray->root->Find("clipboard");
  Node* rim = tray->root->Find("clipRim");
  ASSERT_TRUE(clip && rim);
  EXPECT_NEAR(rim->Position().x - clip->Position().x, 0.1f, Tol) << "the rim shows on the right";
}

TEST_F(StackTrayTest, WrongLayerGoesBackAndTheRightOneSwells) {
  StackTray* tray = Run();
  Food* lettuce = Layer(tray, "p_lettuce");
  Food* bottom = Layer(tray, "v_bread_plain");
  Vec3 home = lettuce->home;
  float bottomScale = bottom->trayScale;

  double before = LastPlay("nope");
  Vec3 dropped = DropAt(lettuce, tray->plateC);
  EXPECT_GT(LastPlay("nope"), before);
  EXPECT_EQ(tray->next, 0);
  EXPECT_FALSE(lettuce->placed);
  Seconds(0.2f);
  EXPECT_LT(Dist(lettuce->node->Position(), dropped), 0.11f) << "it shakes where it was dropped";
  EXPECT_GT(Dist(lettuce->node->Position(), dropped), 0.001f);
  EXPECT_GT(bottom->node->LocalScale().x, bottomScale * 1.1f) << "the bottom layer is hinted";
  Seconds(1);
  EXPECT_NEAR(Dist(lettuce->node->Position(), home), 0, 0.01f) << "shaken, then home";
  EXPECT_NEAR(bottom->node->LocalScale().x, bottomScale, Tol);
  EXPECT_TRUE(lettuce->draggable);
  EXPECT_EQ(L->misses, 0);
}

TEST_F(StackTrayTest, PlateTakesTheRightLayerWithinReach) {
  StackTray* tray = Run();
  Food* bottom = Layer(tray, "v_bread_plain");
  struct Case {
    Vec3 at;
    bool taken;
  };
  Vec3 c = tray->plateC;
  // Away from the plate, on the box, then just inside the plate's reach.
  for (Case k : {Case{c + Vec3{2.1f, 0, 0}, false}, Case{L->box->AnyFree("ToastSandwich")->pos, false},
                 Case{c + Vec3{1.9f, 0, 0}, true}}) {
    Vec3 released = DropAt(bottom, k.at);
    ASSERT_NEAR(Dist(released, k.at), 0, 0.02f);
    EXPECT_EQ(bottom->placed, k.taken);
    EXPECT_EQ(tray->next, k.taken ? 1 : 0);
    EXPECT_EQ(L->misses, 0) << "a layer is never a miss";
    EXPECT_EQ(Filled("ToastSandwich"), 0) << "and never goes into the box";
    Seconds(1);
  }
  EXPECT_EQ(bottom->node->Parent(), tray->stack.Get());
  EXPECT_NEAR(Dist(bottom->node->Position(), c), 0, Tol) << "the first layer at the plate's centre";
  EXPECT_TRUE(tray->ticks[0]->IsActiveAndEnabled());
  EXPECT_FALSE(tray->ticks[1]->IsActiveAndEnabled());
}

TEST_F(StackTrayTest, StackKeepsItsOrderThenTheFoodFillsItsPlaces) {
  StackTray* tray = Run();
  for (int i = 0; i < 4; i++) {
    StackNext(tray);
    // A wrong layer between the right ones changes nothing.
    if (tray->next < 4) {
      Food* wrong = Layer(tray, tray->order[tray->next + 1]);
      DropAt(wrong, tray->plateC);
      Seconds(0.8f);
      EXPECT_FALSE(wrong->placed);
    }
    EXPECT_EQ(tray->next, i + 1);
    for (int k = 0; k < 5; k++) EXPECT_EQ(tray->ticks[k]->IsActiveAndEnabled(), k <= i) << "tick " << k;
  }
  EXPECT_EQ(L->step, tray);

  StackNext(tray, 0.2f);  // the finish begins 0.3 s after the fifth layer
  ASSERT_EQ(tray->next, 5);
  ASSERT_EQ(tray->stack->ChildCount(), 5u);
  for (int k = 0; k < 5; k++) {
    Node* layer = tray->stack->Child(k);
    Food* f = layer->Get<Food>();
    EXPECT_EQ(LayerOf(f), tray->order[k]);
    EXPECT_NEAR(layer->Position().y, tray->plateC.y + 0.32f * k, Tol);
    EXPECT_EQ(f->sr->sortingOrder, 2 * k + 50);
  }
  EXPECT_EQ(Filled("ToastSandwich"), 0) << "the tray places the food itself, after its finish";

  // 0.3 s, then the stack shrinks for 0.25 s, then the first piece; the second 0.25 s later.
  Seconds(0.4f);
  EXPECT_LT(tray->stack->LocalScale().x, 0.2f);
  EXPECT_EQ(Filled("ToastSandwich"), 1);
  Seconds(0.25f);
  EXPECT_EQ(Filled("ToastSandwich"), 2);
  EXPECT_TRUE(Ends());
  EXPECT_EQ(Filled("ToastSandwich"), 2);
  int sandwiches = 0;
  for (auto& s : L->box->slots) {
    if (Food* f = s->item.Get()) {
      sandwiches += f->food == "ToastSandwich";
      EXPECT_EQ(s->food, f->food) << "nothing of the tray went elsewhere";
    }
  }
  EXPECT_EQ(sandwiches, 2);
  EXPECT_EQ(L->misses, 0);
}

TEST_F(StackTrayTest, FinishPlacesOnlyIntoFreePlaces) {
  Open(5);
  Fill("ToastSandwich", 1);  // one place left of two
  StackTray* tray = Run({"ToastSandwich", 2, Mech::Stack, "", 0});
  for (int i = 0; i < 5; i++) StackNext(tray);
  EXPECT_TRUE(Ends());
  EXPECT_EQ(Filled("ToastSandwich"), 2);
  int made = 0;
  for (auto& s : L->box->slots)
    if (Food* f = s->item.Get()) made += f->mech == Mech::Stack;
  EXPECT_EQ(made, 1);
}

TEST_F(StackTrayTest, BotStacksInOrderEvenAfterAPauseMidDrag) {
  StackTray* tray = Run();
  // A layer held when the game pauses goes home; the stack loses nothing.
  Food* f = Layer(tray, tray->order[0]);
  Vec3 at = f->node->Position();
  Down(at);
  Move(at + Vec3{0, 0.5f, 0});
  Move(at + Vec3{0, 1.5f, 0});
  L->Pause();
  Up(at);
  Seconds(0.5f);
  L->Resume(Popup::Top());
  Seconds(0.6f);
  EXPECT_NEAR(Dist(f->node->Position(), f->home), 0, 0.01f);
  EXPECT_EQ(tray->next, 0);

  for (int i = 0; i < 5; i++) {
    BotAct a = L->BotNext();
    ASSERT_EQ(a.kind, Food::K::Drag);
    EXPECT_EQ(a.a, Layer(tray, tray->order[i])->node->Position());
    EXPECT_NEAR(Dist(a.b, tray->plateC + Vec3{0, 0.2f, 0}), 0, Tol);
    Perform(a);
    Frames(12);
    EXPECT_EQ(tray->next, i + 1);
  }
  EXPECT_TRUE(L->BotNext().IsNone()) << "the finish needs no hand";
  EXPECT_TRUE(Ends());
  EXPECT_EQ(Filled("ToastSandwich"), 2);
}

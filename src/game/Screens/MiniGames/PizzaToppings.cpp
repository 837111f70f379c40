#include "Screens/MiniGames/PizzaToppings.h"

#include "Core/Pointer.h"
#include "Core/Tw.h"

namespace {

constexpr float PizzaW = 7.2f;
constexpr float BinW = 1.9f;
constexpr float BinGap = 2.4f;
constexpr float PickRadius = 1;
constexpr float DropRadius = 3.2f;  // from the pizza's centre to the topping's
constexpr float ToppingScale = 0.8f;
constexpr int ToppingOrder = 30;  // plus the number put on before, so later ones lie on top
constexpr float BotSpread = 2.2f;
constexpr int LiftOrder = 100;  // what TryPick adds to a picked item's order

// A uniformly random point inside the unit circle.
Vec3 InCircle() {
  for (;;) {
    Vec3 p{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), 0};
    if (p.XY().Length() < 1) return p;
  }
}

}  // namespace

void PizzaToppings::Setup() {
  goal = 10;
  pizza = Spr("mg_pizza", {0, Mid() + 1.2f, 0}, PizzaW, 20);
  for (int i = 0; i < int(T.size()); i++)
    bins.push_back(Spr(T[size_t(i)], {(float(i) - 1.5f) * BinGap, PlayBot() + 1.4f, 0}, BinW, 50));
  MiniGame::Setup();
}

void PizzaToppings::Tick() {
  if (!Live(dragging)) {
    dragging = nullptr;
    if (!TryPick(bins, PickRadius)) return;
  }
  if (Pointer::Down())
    DragFollow();
  else
    Drop();
}

void PizzaToppings::Drop() {
  SpriteRenderer* src = Live(dragging);
  Vec3 at = At(src);
  if ((at.XY() - At(pizza).XY()).Length() > DropRadius) {
    DragReturn();
    return;
  }

  // The copy is named after the topping it shows, as Spr names every node.
  float scale = ToppingScale * dragScale;
  SpriteRenderer* top = Spr(src->node->name, {}, 0, ToppingOrder + count);
  top->node->SetPosition(at);
  top->node->SetLocalScale(scale);
  toppings.push_back(top);
  Tw::Squash(top->node, scale, 0.2f, 0.3f);
  Score(at, "plop", 0.03f);

  // The bin's topping is back at once; its lift may still be growing it, so stop that first.
  dragging = nullptr;
  Tw::KillTarget(src->node);
  src->node->SetPosition(dragHome);
  src->node->SetLocalScale(dragScale);
  src->sortingOrder -= LiftOrder;
}

BotAct PizzaToppings::Bot() {
  SpriteRenderer* src = Live(bins[size_t(count % int(bins.size()))]);
  if (!src || !pizza) return BotAct::Wait();
  return BotAct::Drag(At(src), At(pizza) + InCircle() * BotSpread, 0.4f);
}

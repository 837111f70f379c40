/*
 * Runs a catch game in which a basket trails the held finger while timed fruit falls towards it.
 * Each frame moves the basket first, then spawns, then drops the fruit, so a catch is judged
 * against the basket's newest place. `by` is the height shared by the basket, the catch test and
 * the miss test, so a refit moves it together with the node.
 */
#include "Screens/MiniGames/FruitCatch.h"

#include <algorithm>
#include <cmath>

#include "Core/Fx.h"
#include "Core/Pointer.h"
#include "Core/Tw.h"

namespace {

constexpr float BasketW = 3.6f;
constexpr float BasketUp = 1.3f;  // above PlayBot
constexpr float Follow = 18;      // per second
constexpr float SpawnEvery = 1.1f;
// Less than Reach, so the basket can centre itself under a fruit at either edge.
constexpr float SpawnX = 3.8f;
constexpr float FruitW = 1.9f;
constexpr float FallSpeed = 3.2f;  // units per second
constexpr float Spin = 60;         // degrees per second
constexpr float BotHold = 0.35f;
constexpr Color PuffCol{1, 1, 1, 1};

}  // namespace

void FruitCatch::Setup() {
  goal = 10;
  by = PlayBot() + BasketUp;
  basket = Spr("mg_basket", {0, by, 0}, BasketW, 60);
  MiniGame::Setup();
}

void FruitCatch::Refit(const Band& was) {
  by += PlayBot() - was.bot;
  Tw::KillTarget(basket->node);  // a squash would put back the old height
  basket->node->SetLocalPosition({basket->node->LocalPosition().x, by, 0});
  // The killed squash may have stopped half way, so the resting scale is set again.
  basket->node->SetLocalScale(Art::ScaleFor(basket->sprite, BasketW));
  float fall = PlayTop() - was.top;
  for (const Ref<SpriteRenderer>& r : fruit)
    if (SpriteRenderer* f = Live(r)) f->node->SetLocalPosition(f->node->LocalPosition() + Vec3{0, fall, 0});
}

void FruitCatch::Tick() {
  MoveBasket();

  spawn += Time::dt;
  if (spawn > SpawnEvery) {
    spawn = 0;
    fruit.push_back(Spr(Pick(F), {Random::Range(-SpawnX, SpawnX), PlayTop(), 0}, FruitW, 55));
  }

  Fall();
}

void FruitCatch::MoveBasket() {
  if (!Pointer::Down()) return;
  float to = std::clamp(Pointer::Pos().x, -Reach, Reach);
  // The share of the gap closed this frame, which keeps the trailing speed independent of the
  // frame rate: at dt = 1/60 it is 1 - exp(-0.3), about 0.26.
  float k = eng::Clamp01(1 - std::exp(-Follow * Time::dt));
  Vec3 p = basket->node->LocalPosition();
  basket->node->SetLocalPosition({p.x + (to - p.x) * k, by, 0});
}

void FruitCatch::Fall() {
  float bx = basket->node->LocalPosition().x;
  // Runs backwards, so erasing entry i leaves the entries still to visit in place.
  for (int i = int(fruit.size()) - 1; i >= 0; i--) {
    SpriteRenderer* f = Live(fruit[size_t(i)]);
    if (!f) {
      fruit.erase(fruit.begin() + i);
      continue;
    }
    Node* n = f->node;
    Vec3 p = n->LocalPosition() - Vec3{0, FallSpeed * Time::dt, 0};
    n->SetLocalPosition(p);
    n->SetLocalRotation(n->LocalRotation() + Spin * Time::dt);

    // A fruit below the rim is not lost yet: until it is 1.5 under `by`, the basket can still
    // slide beneath it and catch it.
    if (p.y < by + Rim && std::abs(p.x - bx) < Catch) {
      fruit.erase(fruit.begin() + i);
      Score(At(f), "snap", 0.04f);
      // From the basket's own size, not its scale now: a squash may still be running.
      float s = Art::ScaleFor(basket->sprite, BasketW);
      Tw::KillTarget(basket->node);
      Tw::Squash(basket->node, s, 0.12f, 0.25f);
      n->Destroy();
    } else if (p.y < by - Past) {
      fruit.erase(fruit.begin() + i);
      Fx::Puff(At(f), PuffCol, 4, 0.4f, 200);
      n->Destroy();
    }
  }
}

BotAct FruitCatch::Bot() {
  SpriteRenderer* low = nullptr;
  for (const Ref<SpriteRenderer>& r : fruit) {
    SpriteRenderer* f = Live(r);
    if (f && (!low || At(f).y < At(low).y)) low = f;
  }
  if (!low) return BotAct::Wait();
  return BotAct::Hold({At(low).x, by, 0}, BotHold);
}

std::vector<std::string> FruitCatch::Sprites() const {
  std::vector<std::string> s{F.begin(), F.end()};
  s.emplace_back("mg_basket");
  return s;
}

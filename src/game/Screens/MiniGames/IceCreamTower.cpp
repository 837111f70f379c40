/*
 * Runs one scoop at a time through sliding, dropping and landing. A press in Tick starts the drop,
 * `dropping` then holds Tick off until the tween ends, and Landed brings in the next scoop while
 * the goal isn't reached.
 */
#include "Screens/MiniGames/IceCreamTower.h"

#include <cmath>

#include "Core/Pointer.h"
#include "Core/Tw.h"

namespace {

constexpr float ConeUp = 2;  // above PlayBot
constexpr float ConeW = 2.6f;
constexpr float StartX = -3.4f;
constexpr float Below = 0.6f;  // the slide runs this far below PlayTop
constexpr float ScoopW = 2.4f;
constexpr int Order = 30;  // plus the scoops dropped before it
constexpr float DropTime = 0.4f;
constexpr float BotWindow = 0.7f;

}  // namespace

void IceCreamTower::Setup() {
  goal = 5;
  cone = Spr("mg_cone", {0, PlayBot() + ConeUp, 0}, ConeW, 20);
  NewOne();
  MiniGame::Setup();
}

void IceCreamTower::NewOne() {
  moving = Spr(S2[size_t(n % int(S2.size()))], {StartX, PlayTop() - Below, 0}, ScoopW, Order + n);
  dropping = false;
}

void IceCreamTower::Tick() {
  if (dropping || !moving) return;

  Vec3 p = moving->node->LocalPosition();
  p.x += dir * Slide * Time::dt;
  // `dir` carries over between scoops, so a new one starting at -3.4 may first slide left until it
  // passes -3.6.
  if (std::abs(p.x) > Turn) dir = -dir;
  moving->node->SetLocalPosition(p);

  if (!Pointer::Pressed()) return;
  dropping = true;
  // Wherever it was let go, the scoop lands centred on the tower.
  Vec3 at = cone->node->LocalPosition() + Vec3{0, FirstUp + Layer * float(n), 0};
  n++;
  Ref<SpriteRenderer> scoop = moving;
  Tw::MoveLocal(moving->node, at, DropTime, Ease::InQuad).OnDone([this, scoop, at] {
    if (SpriteRenderer* r = Live(scoop)) Landed(r, at);
  });
}

void IceCreamTower::Landed(SpriteRenderer* s, Vec3 at) {
  // Cleared first, because at the goal no new scoop replaces it, and Tick and Bot both stop on a
  // null `moving`.
  moving = nullptr;
  Tw::Squash(s->node, s->node->LocalScale().x, 0.3f, 0.35f);
  Score(at, "plop", 0.06f);
  if (count < goal) NewOne();
}

BotAct IceCreamTower::Bot() {
  if (!moving || dropping || std::abs(moving->node->LocalPosition().x) >= BotWindow) return BotAct::Wait();
  return BotAct::Tap({});
}

std::vector<std::string> IceCreamTower::Sprites() const {
  std::vector<std::string> s{S2.begin(), S2.end()};
  s.emplace_back("mg_cone");
  return s;
}

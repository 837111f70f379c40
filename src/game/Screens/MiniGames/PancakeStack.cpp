/*
 * Slides one pancake at a time from side to side and drops it on a press. Tick moves it until that
 * press, then sets dropping, which keeps both Tick and Bot idle until the drop tween ends. Landed
 * then pushes the pancake onto stack and starts the next. The size of stack sets the next landing
 * height and draw order, so a pancake joins it only once it has landed.
 */
#include "Screens/MiniGames/PancakeStack.h"

#include <cmath>

#include "Core/Pointer.h"
#include "Core/Tw.h"

namespace {

constexpr float BaseUp = 1.4f;  // the first pancake's height above PlayBot
constexpr float PlateDrop = 0.3f;
constexpr float PlateW = 5.5f;
constexpr float StartX = -3.5f;
constexpr float Below = 0.8f;  // the slide runs this far below PlayTop
constexpr float PancakeW = 3.2f;
constexpr int Order = 30;  // plus the pancakes landed before it
constexpr float DropTime = 0.35f;
constexpr float BotWindow = 0.6f;

}  // namespace

void PancakeStack::Setup() {
  goal = 6;
  baseY = PlayBot() + BaseUp;
  Spr("plate", {0, baseY - PlateDrop, 0}, PlateW, 10);
  NewOne();
  MiniGame::Setup();
}

void PancakeStack::NewOne() {
  moving = Spr("mg_pancake", {StartX, PlayTop() - Below, 0}, PancakeW, Order + int(stack.size()));
  dropping = false;
}

void PancakeStack::Tick() {
  if (dropping || !moving) return;

  Vec3 p = moving->node->LocalPosition();
  p.x += dir * Slide * Time::dt;
  if (std::abs(p.x) > Turn) dir = -dir;
  moving->node->SetLocalPosition(p);

  if (!Pointer::Pressed()) return;
  dropping = true;
  // Dropped at x = 3 with two pancakes landed, it comes to rest at x = 1.2, 0.9 above baseY.
  Vec3 at{Keep * p.x, baseY + Layer * float(stack.size()), 0};
  Ref<SpriteRenderer> pancake = moving;
  Tw::MoveLocal(moving->node, at, DropTime, Ease::InQuad).OnDone([this, pancake, at] {
    if (SpriteRenderer* r = Live(pancake)) Landed(r, at);
  });
}

void PancakeStack::Landed(SpriteRenderer* p, Vec3 at) {
  stack.push_back(p);
  moving = nullptr;
  Tw::Squash(p->node, p->node->LocalScale().x, 0.25f, 0.3f);
  Score(at, "plop", 0.05f);
  // Once count reaches goal, moving stays null, so Tick returns early and Bot waits.
  if (count < goal) NewOne();
}

BotAct PancakeStack::Bot() {
  if (!moving || dropping || std::abs(moving->node->LocalPosition().x) >= BotWindow) return BotAct::Wait();
  return BotAct::Tap({});
}

std::vector<std::string> PancakeStack::Sprites() const { return {"plate", "mg_pancake"}; }

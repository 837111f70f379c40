#include "Screens/MiniGames/BubblePop.h"

#include <algorithm>
#include <cmath>

#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Tw.h"

namespace {

constexpr int StartBubbles = 5;
constexpr int SpawnBelow = 7;  // a spawn needs fewer bubbles than this
constexpr float SpawnEvery = 0.7f;
constexpr float Rise = 0.25f;   // units per second
constexpr float Sway = 0.004f;  // units per frame at most
constexpr float TapRadius = 1.4f;
constexpr Color PuffCol{1, 0.8f, 0.95f, 0.8f};

}  // namespace

void BubblePop::Setup() {
  goal = 12;
  Spr("mg_foam_plate", {0, Mid(), 0}, 8, 10);
  MiniGame::Setup();
  for (int i = 0; i < StartBubbles; i++) Spawn();
}

void BubblePop::Spawn() {
  // Around the middle where it stands now: a turn moves the game's root there.
  float mid = Mid() - root->LocalPosition().y;
  Vec3 p{Random::Range(-3.4f, 3.4f), mid + Random::Range(-3.0f, 2.5f), 0};
  SpriteRenderer* b = Spr("mg_bubble", p, Random::Range(1.9f, 2.7f), 60);
  float s = b->node->LocalScale().x;
  b->node->SetLocalScale(0);
  Tw::Scale(b->node, s, 0.35f, Ease::OutBack);
  bubbles.push_back(b);
}

void BubblePop::Tick() {
  spawn += Time::dt;
  std::erase_if(bubbles, [](const Ref<SpriteRenderer>& r) { return !Live(r); });
  if (spawn > SpawnEvery && int(bubbles.size()) < SpawnBelow) {
    spawn = 0;
    Spawn();
  }

  // NOTE: a bubble that has risen wholly above the screen is let go. Kept, seven of them
  // would block every spawn and leave nothing to tap after a long enough pause.
  float t = float(Time::time);
  std::erase_if(bubbles, [t](const Ref<SpriteRenderer>& ref) {
    SpriteRenderer* b = Live(ref);
    Vec3 p = b->node->LocalPosition();
    b->node->SetLocalPosition(p + Vec3{Sway * std::sin(2 * t + p.x), Rise * Time::dt, 0});
    if (b->WorldBounds().Min().y <= Fit::HalfH) return false;
    b->node->Destroy();
    return true;
  });

  SpriteRenderer* hit = Tapped(bubbles, TapRadius);
  if (!hit) return;
  std::erase(bubbles, Ref<SpriteRenderer>(hit));
  Vec3 at = At(hit);
  Score(at, "pop", 0.03f);
  Fx::Puff(at, PuffCol, 8, 0.5f, 200);
  hit->node->Destroy();
}

BotAct BubblePop::Bot() {
  for (const Ref<SpriteRenderer>& r : bubbles)
    if (SpriteRenderer* b = Live(r)) return BotAct::Tap(At(b));
  return BotAct::Wait();
}

std::vector<std::string> BubblePop::Sprites() const { return {"mg_foam_plate", "mg_bubble"}; }

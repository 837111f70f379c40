/*
 * Runs a tapping game in which balloons climb from below the play area until they are tapped or
 * pass its top. Each tick drops dead entries, adds a balloon if one is due, moves them all and
 * then handles at most one tap, all through the same balloon list. The bot picks its target from
 * that list too.
 */
#include "Screens/MiniGames/BalloonParty.h"

#include <algorithm>
#include <cmath>

#include "Core/Fx.h"

namespace {

constexpr int SpawnBelow = 7;  // a spawn needs fewer balloons than this
constexpr float SpawnEvery = 0.55f;
constexpr float BalloonW = 2.6f;
constexpr float Rise = 1.5f;    // units per second
constexpr float Sway = 0.006f;  // units per frame at most
constexpr float Gone = 2.5f;    // above PlayTop a balloon has floated away
constexpr float InPlay = 1.5f;  // above PlayBot the bot goes for it
constexpr float TapRadius = 1.5f;

}  // namespace

void BalloonParty::Setup() {
  goal = 14;
  MiniGame::Setup();
}

void BalloonParty::Refit(const Band& was) {
  float bot = PlayBot() - was.bot;
  for (const auto& c : root->Children()) c->SetLocalPosition(c->LocalPosition() + Vec3{0, bot, 0});
}

void BalloonParty::Tick() {
  spawn += Time::dt;
  std::erase_if(balloons, [](const Ref<SpriteRenderer>& r) { return !Live(r); });
  // The timer keeps running while seven balloons are up, so once 0.55 s have passed a freed place
  // is filled at the next tick.
  if (spawn > SpawnEvery && int(balloons.size()) < SpawnBelow) {
    spawn = 0;
    balloons.push_back(Spr(Pick(B), {Random::Range(-3.8f, 3.8f), PlayBot() - 1, 0}, BalloonW, 40));
  }

  float t = float(Time::time);
  float top = PlayTop() + Gone;
  // Backwards, so erasing entry i leaves the indices still to visit unchanged.
  for (int i = int(balloons.size()) - 1; i >= 0; i--) {
    SpriteRenderer* b = Live(balloons[size_t(i)]);
    Vec3 p = b->node->LocalPosition() + Vec3{Sway * std::sin(1.5f * t + float(i)), Rise * Time::dt, 0};
    b->node->SetLocalPosition(p);
    if (p.y > top) {
      b->node->Destroy();
      balloons.erase(balloons.begin() + i);
    }
  }

  SpriteRenderer* hit = Tapped(balloons, TapRadius);
  if (!hit) return;
  std::erase(balloons, Ref<SpriteRenderer>(hit));
  Vec3 at = At(hit);
  Fx::ConfettiBurst(at, 14, 0.5f, 200);
  Score(at, "pop", 0.03f);
  hit->node->Destroy();
}

BotAct BalloonParty::Bot() {
  // A balloon starts 1 below PlayBot() and must pass 1.5 above it: 2.5 units at 1.5 per second,
  // about 1.7 s.
  float low = PlayBot() + InPlay;
  for (const Ref<SpriteRenderer>& r : balloons)
    if (SpriteRenderer* b = Live(r); b && At(b).y > low) return BotAct::Tap(At(b));
  return BotAct::Wait();
}

std::vector<std::string> BalloonParty::Sprites() const { return {B.begin(), B.end()}; }

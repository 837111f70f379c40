#include "Screens/MiniGames/PopcornPop.h"

#include <algorithm>

#include "Core/Tw.h"

namespace {

constexpr int Kernels = 12;
constexpr float PanDrop = 0.6f;  // the pan sits this far below Mid
constexpr float TapRadius = 0.9f;
constexpr float Grow = 2.2f;  // popcorn is this much bigger than its kernel
constexpr int CornOrder = 60;

}  // namespace

void PopcornPop::Setup() {
  goal = 12;
  float y = Mid() - PanDrop;
  Spr("mg_pan", {0, y, 0}, 8.6f, 10);
  for (int i = 0; i < Kernels; i++)
    kernels.push_back(
        Spr("mg_kernel", {Random::Range(-2.6f, 2.6f), y + Random::Range(-1.4f, 1.2f), 0}, 1.05f, 30));
  MiniGame::Setup();
}

void PopcornPop::Tick() {
  SpriteRenderer* k = Tapped(kernels, TapRadius);
  if (!k) return;
  std::erase(kernels, Ref<SpriteRenderer>(k));

  // The kernel bursts where it lies, jumps out of the pan and lands a little lower, for good.
  Node* n = k->node;
  Vec3 at = At(k);
  k->sprite = Art::S("mg_popcorn");
  k->sortingOrder = CornOrder;
  Tw::KillTarget(n);
  Tw::Scale(n, Grow * n->LocalScale().x, 0.35f, Ease::OutBack);
  Vec3 p = n->LocalPosition();
  Vec3 top = p + Vec3{Random::Range(-1.5f, 1.5f), Random::Range(2.5f, 4.5f), 0};
  Ref<Node> corn = n;
  Tw::MoveLocal(n, top, 0.35f, Ease::OutQuad).OnDone([corn, top] {
    if (corn) Tw::MoveLocal(corn.Get(), top - Vec3{0, 0.4f, 0}, 0.4f, Ease::OutBounce);
  });
  Score(at, "pop", 0.04f);
}

BotAct PopcornPop::Bot() {
  for (const Ref<SpriteRenderer>& r : kernels)
    if (SpriteRenderer* k = Live(r)) return BotAct::Tap(At(k));
  return BotAct::Wait();
}

std::vector<std::string> PopcornPop::Sprites() const { return {"mg_pan", "mg_kernel", "mg_popcorn"}; }

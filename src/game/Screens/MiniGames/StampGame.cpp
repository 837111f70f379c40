#include "Screens/MiniGames/StampGame.h"

#include <algorithm>

#include "Core/Tw.h"

namespace {

constexpr float PickRadius = 1;
constexpr int StampOrder = 30;  // plus the number stamped before, so later ones lie on top
constexpr int LiftOrder = 100;  // what TryPick adds to a picked item's order

// A uniformly random point inside the unit circle.
Vec3 InCircle() {
  for (;;) {
    Vec3 p{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), 0};
    if (p.XY().Length() < 1) return p;
  }
}

}  // namespace

void StampGame::Build(const Look& l, int points) {
  look = l;
  goal = points;
  base = Spr(look.base, {0, Mid() + 1.2f, 0}, look.baseW, 20);
  float mid = float(look.sources.size() - 1) / 2;
  for (size_t i = 0; i < look.sources.size(); i++)
    sources.push_back(
        Spr(look.sources[i], {(float(i) - mid) * look.sourceGap, PlayBot() + 1.4f, 0}, look.sourceW, 50));
  MiniGame::Setup();
}

void StampGame::Tick() {
  DragItems(sources, PickRadius, [this](SpriteRenderer* src) { return Drop(src); });
}

bool StampGame::Drop(SpriteRenderer* src) {
  Vec3 at = At(src);
  if ((at.XY() - At(base).XY()).Length() > look.dropRadius) return false;

  // The copy is named after the sprite it shows, as Spr names every node.
  float scale = look.stampScale * dragScale;
  SpriteRenderer* copy = Spr(src->node->name, {}, 0, StampOrder + count);
  copy->node->SetPosition(at);
  copy->node->SetLocalScale(scale);
  if (look.turn) copy->node->SetLocalRotation(float(Random::Range(-30, 30)));
  stamped.push_back(copy);
  Tw::Squash(copy->node, scale, 0.2f, 0.3f);
  Score(at, look.sound, 0.03f);

  // The source is back in the row at once; its lift may still be growing it, so stop that first.
  Tw::KillTarget(src->node);
  src->node->SetPosition(dragHome);
  src->node->SetLocalScale(dragScale);
  src->sortingOrder -= LiftOrder;
  return true;
}

void StampGame::Refit(const Band& was) {
  float mid = Mid() - was.mid, bot = PlayBot() - was.bot;
  for (const auto& c : root->Children()) {
    auto* r = c->Get<SpriteRenderer>();
    bool source =
        std::any_of(sources.begin(), sources.end(), [r](const Ref<SpriteRenderer>& i) { return i == r; });
    c->SetLocalPosition(c->LocalPosition() + Vec3{0, source ? bot : mid, 0});
  }
}

BotAct StampGame::Bot() {
  if (sources.empty() || !base) return BotAct::Wait();
  SpriteRenderer* src = Live(sources[size_t(count % int(sources.size()))]);
  if (!src) return BotAct::Wait();
  return BotAct::Drag(At(src), At(base) + InCircle() * look.botSpread, 0.4f);
}

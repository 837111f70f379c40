#include "Screens/MiniGames/CookieDecorate.h"

#include "Core/Pointer.h"
#include "Core/Tw.h"

namespace {

constexpr float CookieW = 6.8f;
constexpr float SourceW = 1.8f;
constexpr float SourceGap = 2;
constexpr float PickRadius = 1;
constexpr float DropRadius = 3;  // from the cookie's centre to the source's
constexpr float StampScale = 0.75f;
constexpr int StampOrder = 30;  // plus the number stamped before, so later ones lie on top
constexpr float BotSpread = 1.8f;
constexpr int LiftOrder = 100;  // what TryPick adds to a picked item's order

// A uniformly random point inside the unit circle.
Vec3 InCircle() {
  for (;;) {
    Vec3 p{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), 0};
    if (p.XY().Length() < 1) return p;
  }
}

}  // namespace

void CookieDecorate::Setup() {
  goal = 8;
  cookie = Spr("mg_cookie", {0, Mid() + 1.2f, 0}, CookieW, 20);
  for (int i = 0; i < int(T.size()); i++)
    palette.push_back(Spr(T[size_t(i)], {float(i - 2) * SourceGap, PlayBot() + 1.4f, 0}, SourceW, 50));
  MiniGame::Setup();
}

void CookieDecorate::Tick() {
  if (!Live(dragging)) {
    dragging = nullptr;
    if (!TryPick(palette, PickRadius)) return;
  }
  if (Pointer::Down())
    DragFollow();
  else
    Drop();
}

void CookieDecorate::Drop() {
  SpriteRenderer* src = Live(dragging);
  Vec3 at = At(src);
  if ((at.XY() - At(cookie).XY()).Length() > DropRadius) {
    DragReturn();
    return;
  }

  // A copy of the source (named after its sprite, as Spr names every node) stays on the cookie.
  float scale = StampScale * dragScale;
  SpriteRenderer* stamp = Spr(src->node->name, {}, 0, StampOrder + count);
  stamp->node->SetPosition(at);
  stamp->node->SetLocalScale(scale);
  stamp->node->SetLocalRotation(float(Random::Range(-30, 30)));
  stamps.push_back(stamp);
  Tw::Squash(stamp->node, scale, 0.2f, 0.3f);
  Score(at, "sticker", 0.03f);

  // The source is back in the row at once; its lift may still be growing it, so stop that first.
  dragging = nullptr;
  Tw::KillTarget(src->node);
  src->node->SetPosition(dragHome);
  src->node->SetLocalScale(dragScale);
  src->sortingOrder -= LiftOrder;
}

BotAct CookieDecorate::Bot() {
  SpriteRenderer* src = Live(palette[size_t(count % int(palette.size()))]);
  if (!src || !cookie) return BotAct::Wait();
  return BotAct::Drag(At(src), At(cookie) + InCircle() * BotSpread, 0.4f);
}

#include "Mechanics/ClothTray.h"

#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/LevelScreen.h"

namespace {

constexpr float ClothW = 8.6f;
constexpr int ClothOrder = 60;
constexpr Vec3 FlyOff{7, 6, 0};  // the lifted cloth flies this far, to the upper right

}  // namespace

BotAct ClothTray::Bot() {
  if (cloth) return BotAct::Tap(FreeClothPoint());
  return BotDragToBox();
}

void ClothTray::OnTapWorld(Vec3 p) {
  SpriteRenderer* c = cloth.Get();
  if (!c) return;
  if (c->WorldBounds().Contains({p.x, p.y, c->node->Position().z})) Lift();
}

void ClothTray::Setup() {
  for (Ref<Food>& f : items)
    if (f) f->draggable = false;
  SpriteRenderer* c =
      Art::Spr("cover_cloth", root.Get(), {0, L->WorkCenter.y - 0.1f, 0}, ClothW, ClothOrder, false, "cloth");
  cloth = c;
  Tw::Punch(c->node, c->node->LocalScale().x, 0.06f, 0.5f);
}

void ClothTray::Refit() {
  // Once lifted it is on its way off and goes on there.
  SpriteRenderer* c = cloth.Get();
  if (!c) return;
  Tw::KillTarget(c->node);
  c->node->SetLocalPosition({0, L->WorkCenter.y - 0.1f, 0});
  c->node->SetLocalScale(Art::ScaleFor(c->sprite, ClothW));
}

void ClothTray::Lift() {
  SpriteRenderer* c = cloth.Get();
  cloth = nullptr;
  if (!c) return;

  Sfx::Play("whoosh", 0.9f);
  Sfx::Play("tada", 0.6f);
  Haptic::Medium();
  Tw::Move(c->node, c->node->Position() + FlyOff, 0.5f, Ease::InQuad);
  Tw::Rot(c->node, -60, 0.5f, Ease::OutQuad);
  Fx::ConfettiBurst(L->WorkCenter, 25, 0.6f, 70);

  for (Ref<Food>& r : items) {
    Food* f = Food::Live(r);
    if (!f) continue;
    f->draggable = true;
    Tw::Punch(f->node, f->trayScale, 0.2f, 0.3f);
  }
  L->StartSeq(Kill(c->node));
}

Seq ClothTray::Kill(Ref<Node> c) {
  co_await Wait(0.6f);
  if (Node* n = c.Get()) n->Destroy();
}

Vec3 ClothTray::FreeClothPoint() const {
  // NOTE: the cloth's centre lies on the middle piece of an odd row, and a press there picks
  // that piece instead of lifting the cloth; such a tap would never get anywhere.
  SpriteRenderer* c = cloth.Get();
  Vec3 centre = c->node->Position();
  if (!L->PickAt(centre)) return centre;
  Bounds b = c->WorldBounds();
  if (b.extents.x <= 0 || b.extents.y <= 0) return centre;

  constexpr int Steps = 8;  // a grid of (2 Steps + 1)^2 points over the inner 90 % of the cloth
  Vec3 best = centre;
  float bestD = -1;
  for (int i = -Steps; i <= Steps; i++) {
    for (int j = -Steps; j <= Steps; j++) {
      Vec3 p =
          b.center + Vec3{0.9f * b.extents.x * float(i) / Steps, 0.9f * b.extents.y * float(j) / Steps, 0};
      float d = (p - centre).XY().Length();
      if ((bestD < 0 || d < bestD) && !L->PickAt(p)) {
        best = p;
        bestD = d;
      }
    }
  }
  return best;
}

#include "Level/Extras.h"

#include <algorithm>

#include "Core/Art.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/ExtraSteps.h"
#include "Level/LevelScreen.h"

namespace {

constexpr int PropOrder = 50;        // while it waits below the box
constexpr int BesideOrder = 58;      // at rest beside the box, over the food
constexpr int OnLidOrder = 70;       // over the lid and its stickers
constexpr float OnLidShrink = 0.7f;  // a prop on the lid, to its size in the tray
constexpr float BowDrop = 0.08f;     // the bow's top below the lid's
constexpr Color FrostCol{0.75f, 0.9f, 1, 0.8f};
constexpr int ChillOrder = 9;  // the ice pack's cold glow, on the table under the box
constexpr float ChillW = 3.2f;

// Distance in the screen plane.
float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

std::unique_ptr<Step> Tap(const char* sprite, const char* sfx) {
  auto s = std::make_unique<TapProp>();
  s->sprite = sprite;
  s->sfx = sfx;
  return s;
}

std::unique_ptr<Step> Drag(const char* sprite, const char* sfx, float size, bool toLid, bool frost = false) {
  auto s = std::make_unique<DragProp>();
  s->sprite = sprite;
  s->sfx = sfx;
  s->size = size;
  s->toBox = !toLid;
  s->toLid = toLid;
  s->frost = frost;
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Extras

std::unique_ptr<Step> Extras::Make(Extra e) {
  switch (e) {
    case Extra::Napkin: return Tap("p_napkin", "fold");
    case Extra::JuiceBox: return Drag("p_juicebox", "pop", 1.8f, false);
    case Extra::Shine: return std::make_unique<RubStep>();
    case Extra::Pour: return std::make_unique<PourStep>();
    case Extra::Shake: return std::make_unique<ShakeStep>();
    case Extra::IcePack: return Drag("icepack", "frost", 2, false, true);
    case Extra::Note: return Drag("p_note", "paper", 1.9f, false);
    case Extra::Ant: return std::make_unique<AntStep>();
    case Extra::Candle: return std::make_unique<CandleStep>();
    case Extra::Sprinkles: {
      auto s = std::make_unique<RubStep>();
      s->sprinkles = true;
      return s;
    }
    case Extra::Bow: return Drag("p_bow", "ribbon", 2.2f, true);
    case Extra::None: break;
  }
  return Tap("p_napkin", "pop");
}

bool Extras::PreLid(Extra e) { return e != Extra::Shine && e != Extra::Bow; }

Vec3 Extras::Beside(const LevelScreen& L, bool right) {
  return {right ? 3.7f : -3.7f, L.box->World().y - 0.35f, 0};
}

// ---------------------------------------------------------------------------------------------
// TapProp

Seq TapProp::Run() {
  root = Art::Group("extra", L->work, {});
  p = Art::Spr(sprite, root.Get(), L->WorkCenter, Size, PropOrder);
  Node* n = p->node;
  float full = n->LocalScale().x;
  n->SetLocalScale(0.2f * full);
  Tw::Scale(n, full, 0.4f, Ease::OutBack);
  Sfx::Play("pop_in", 0.7f);

  while (!tapped && p) co_await NextFrame();
  if (!p) co_return;

  Sfx::Play(sfx, 0.9f);
  Haptic::Light();
  // Folded flat from its full size, even when tapped while it still pops in.
  n = p->node;
  Tw::KillTarget(n);
  n->SetLocalScale(full);
  Tw::Run(
      n, 0.3f,
      [prop = Ref<Node>(n), s = full](float k) {
        if (prop) prop->SetLocalScale({s * (1 - 0.35f * k), s * (1 - 0.55f * k), 1});
      },
      Ease::OutBack);
  co_await Wait(0.3f);
  if (!p) co_return;

  // It comes to rest beside the box, and stays with the box from now on.
  Vec3 rest = Extras::Beside(*L, false);
  p->node->SetParent(L->box->root, true);
  p->sortingOrder = BesideOrder;
  Tw::Move(p->node, rest, 0.45f, Ease::OutBack);
  Tw::Rot(p->node, 12, 0.45f, Ease::OutQuad);
  Fx::Sparkle(rest, 6, 0.5f, 70);
  co_await Wait(0.5f);
}

BotAct TapProp::Bot() {
  if (p && !tapped) return BotAct::Tap(p->node->Position());
  return BotAct::Wait();
}

void TapProp::OnTapWorld(Vec3 q) {
  if (p && Dist(q, p->node->Position()) < TapRadius) tapped = true;
}

// ---------------------------------------------------------------------------------------------
// DragProp

Seq DragProp::Run() {
  root = Art::Group("extra", L->work, {});
  Food* piece =
      Food::Make("prop", sprite, root.Get(), L->WorkCenter + Vec3{0, 0.3f, 0}, size, Mech::Drag, PropOrder);
  piece->ready = true;
  f = piece;
  L->pickables.push_back(piece);
  piece->node->SetLocalScale(0);
  Tw::Scale(piece->node, piece->trayScale, 0.4f, Ease::OutBack);
  Sfx::Play("pop_in", 0.7f);

  while (!done2 && f) co_await NextFrame();
  co_await Wait(0.5f);
}

BotAct DragProp::Bot() {
  Food* piece = Food::Live(f);
  if (!piece || piece->placed) return BotAct::Wait();
  Vec3 target = L->box->Center();
  if (SpriteRenderer* lid = L->box->lidR.Get(); toLid && lid) target = lid->WorldBounds().center;
  return BotAct::Drag(piece->node->Position(), target, 0.5f);
}

bool DragProp::OnDrop(Food* d, Vec3 p) {
  if (!d || d != f.Get()) return false;
  if (!Accepts(p)) {
    L->ReturnHome(d);
    return true;
  }

  Box& box = *L->box;
  std::erase_if(L->pickables, [d](const Ref<Food>& r) { return r == d; });
  d->draggable = false;
  d->placed = true;
  if (d->shadow) d->shadow->SetEnabled(false);

  // On the upper part of the lid, or below the box's right edge.
  Vec3 target = Extras::Beside(*L, true);
  float onLidScale = OnLidShrink * d->trayScale * (root ? root->LossyScale().x : 1);  // world
  if (toLid) {
    // Tied at the top of the lid, just under its top: left at its dragged size and centred 0.3
    // of the lid's height up, it reached over the lid's edge (near the HUD on a short phone)
    // and down over the upper sticker place.
    Bounds b = box.lidR->WorldBounds();
    float half = d->sr->sprite ? onLidScale * d->sr->sprite->Size().y / 2 : 0.15f * b.Size().y;
    target = {b.center.x, b.Max().y - BowDrop - half, b.center.z};
  }
  d->node->SetParent(toLid ? box.lid.Get() : box.root, true);
  d->SetOrder(toLid ? OnLidOrder : BesideOrder);
  if (toLid) {
    float local = d->node->LocalScale().x * onLidScale / std::max(d->node->LossyScale().x, 0.0001f);
    Tw::Scale(d->node, local, 0.3f, Ease::OutQuad);
  }

  Ref<Food> piece = d;
  Tw::Move(d->node, target, 0.3f, Ease::OutBack).OnDone([piece] {
    if (Food* q = Food::Live(piece)) Tw::Squash(q->node, q->node->LocalScale().x, 0.2f, 0.35f);
  });
  if (!toLid) Tw::Scale(d->node, 0.7f * d->trayScale, 0.3f, Ease::OutQuad);
  Sfx::Play(sfx, 0.9f);
  Haptic::Medium();
  Fx::Sparkle(target, 8, 0.6f, 80);
  // Beside the box a prop could pass for one sent back: a ring and hearts say it is in.
  Fx::Ring(target, Art::Lime, 2.4f, 79);
  Fx::Hearts(target + Vec3{0, 0.4f, 0}, 3, 80);

  // A cold cloud and a shiver of the packed food; the box itself stays still. A frosty glow
  // stays under the pack, so that it stands out from the wall behind and belongs to the box.
  if (frost) {
    Fx::Puff(box.Center(), FrostCol, 18, 1.2f, 70);
    Tw::Shake(box.foodRoot, 0.06f, 0.5f);
    SpriteRenderer* chill = Art::Spr("fx_glow", box.root, {}, ChillW, ChillOrder, false, "chill");
    chill->node->SetPosition(target);
    chill->color = {FrostCol.r, FrostCol.g, FrostCol.b, 0};
    Tw::Fade(chill, 0.9f, 0.4f);
  }
  done2 = true;
  return true;
}

bool DragProp::Accepts(Vec3 p) const {
  const Box& box = *L->box;
  if (toLid) {
    SpriteRenderer* lid = box.lidR.Get();
    if (!lid || !box.lid) return false;
    Bounds b = lid->WorldBounds();
    return b.Contains({p.x, p.y, b.center.z});
  }
  return box.Inside(p) || Dist(p, box.Center()) < NearBox;
}

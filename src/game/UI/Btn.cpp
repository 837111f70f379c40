/*
 * Builds sprite buttons and turns pointer presses into clicks for all of them through static
 * state. A press stores the button found by Hit in down; later calls of Tick follow that button
 * until the release, which clicks it if it is still interactable and under the pointer. Enabling
 * and disabling keep All up to date, and Gone filters out buttons that are being destroyed but are
 * still listed.
 */
#include "UI/Btn.h"

#include <algorithm>
#include <cmath>

#include "Core/Haptic.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"

namespace {

// Small icons still get a hit area a child's finger can find.
constexpr float MinHit = 1.1f;
constexpr float PressScale = 0.88f;

}  // namespace

Btn* Btn::Make(const std::string& sprite, Node* parent, Vec3 pos, float size, std::function<void()> click,
               int order, const std::string& text, float textSize, const std::string& id) {
  std::string key = id.empty() ? sprite : id;
  SpriteRenderer* sr = Art::Spr(sprite, parent, pos, size, order, false, "btn_" + key);
  Node* n = sr->node;

  Btn* b = n->Add<Btn>();
  b->id = key;
  b->sr = sr;
  b->onClick = std::move(click);
  b->baseScale = n->LocalScale().x;

  // A missing sprite still leaves a size x size target.
  Vec2 drawn = sr->sprite ? sr->sprite->Size() * b->baseScale : Vec2{size, size};
  b->hitSize = {std::max(drawn.x, MinHit), std::max(drawn.y, MinHit)};
  // Nearly square sprites get a circle: 2 by 1.8 differs by 0.2, under the limit of 0.3, while 2
  // by 1.5 stays a rectangle.
  b->round = std::fabs(drawn.x - drawn.y) < 0.15f * drawn.x;

  if (!text.empty()) {
    // The caption keeps its font size whatever the sprite's scale, 0.05 units above the centre.
    b->label = Art::Text(text, n, {0, 0.05f / b->baseScale, 0}, textSize, {1, 1, 1, 1}, order + 1);
    // The inverse scale cancels the one the caption inherits from the button.
    b->label->node->SetLocalScale(1 / b->baseScale);
  }
  return b;
}

bool Btn::Contains(Vec3 w) const {
  Vec3 p = node->InverseTransformPoint(w);
  float s = std::max(baseScale, 0.0001f);
  // Half sizes in local units: a hitSize of 1.1 at baseScale 0.5 gives 1.1. The floor on s avoids
  // a division by zero.
  float hx = hitSize.x / s / 2, hy = hitSize.y / s / 2;
  if (round) return p.x * p.x + p.y * p.y <= hx * hx;
  return std::fabs(p.x) <= hx && std::fabs(p.y) <= hy;
}

bool Btn::Tick() {
  if (Pointer::Pressed()) {
    // A press that hits no button stores null, which also drops any earlier hold.
    down = Hit(Pointer::Pos());
    if (Btn* b = Held()) {
      b->AnimateScale(b->baseScale * PressScale, 0.08f, Ease::OutQuad);
      return true;
    }
  }

  Btn* b = Held();
  if (!b || !Pointer::Released()) return b != nullptr;

  // The hold ends before the callback runs, so Busy is already false inside onClick.
  down.Reset();
  b->AnimateScale(b->baseScale, 0.25f, Ease::OutBack);
  // A release outside, or on a button disabled while held, only springs back, yet still counts as
  // taken.
  if (!b->interactable || !b->Contains(Pointer::Pos())) return true;

  if (!b->sfx.empty()) Sfx::Play(b->sfx, 0.8f, 1, 0.06f, 0.04f);
  Haptic::Light();
  // The callback comes last because it may destroy this button; b isn't used after it.
  if (b->onClick) b->onClick();
  return true;
}

bool Btn::Busy() { return Held() != nullptr; }

Btn* Btn::Hit(Vec3 w) {
  Btn* best = nullptr;
  for (Btn* b : All) {
    if (Gone(b) || !b->IsActiveAndEnabled() || !b->interactable) continue;
    if (b->layer < TopLayer || !b->Contains(w)) continue;
    // The comparison is strict, so of overlapping buttons on one layer the one enabled first wins.
    if (!best || b->layer > best->layer) best = b;
  }
  return best;
}

Btn* Btn::Find(const std::string& id) {
  for (Btn* b : All)
    if (b->id == id && !Gone(b) && b->IsActiveAndEnabled()) return b;
  return nullptr;
}

void Btn::Reset() {
  down.Reset();
  TopLayer = 0;
}

Btn::~Btn() { std::erase(All, this); }

void Btn::OnEnable() { All.push_back(this); }

void Btn::OnDisable() { std::erase(All, this); }

bool Btn::Gone(const Btn* b) { return !b || b->IsDestroying() || b->node->IsDestroying(); }

Btn* Btn::Held() {
  Btn* b = down.Get();
  return Gone(b) ? nullptr : b;
}

void Btn::AnimateScale(float to, float dur, Ease e) {
  if (Tween* old = anim.Get()) old->killed = true;
  anim = &Tw::Scale(node, to, dur, e);
}

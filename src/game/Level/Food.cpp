#include "Level/Food.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Level/Box.h"
#include "Level/LevelScreen.h"

namespace {

constexpr Color ShadowCol{0.25f, 0.12f, 0.3f, 0.22f};
constexpr float ShadowDrop = 0.38f;  // shadow centre below the pivot, fraction of the sprite height
constexpr float MinHit = 0.8f;

// Width and height of a sprite at scale 1; a missing one counts as a unit square.
Vec2 SizeOf(const SpritePtr& s) { return s ? s->Size() : Vec2{1, 1}; }

}  // namespace

Food* Food::Make(const std::string& food, const std::string& sprite, Node* parent, Vec3 pos, float size,
                 Mech m, int order) {
  SpriteRenderer* r = Art::Spr(sprite, parent, pos, 0, order, false, "food_" + food);
  Food* f = r->node->Add<Food>();
  f->sr = r;
  f->food = food;
  f->mech = m;
  f->baseOrder = order;
  f->trayScale = Box::FitScale(r->sprite, size);
  r->node->SetLocalScale(f->trayScale);
  f->home = pos;

  // A flat ellipse under the bottom part of the piece.
  Vec2 wh = SizeOf(r->sprite);
  Node* sh = Art::Group("shadow", r->node, {0, -ShadowDrop * wh.y, 0});
  sh->SetLocalScale({0.85f * wh.x, 0.22f * wh.x, 1});
  f->shadow = sh->Add<SpriteRenderer>();
  f->shadow->sprite = Art::Dot();
  f->shadow->color = ShadowCol;
  f->shadow->sortingOrder = order - 1;
  return f;
}

void Food::SetSprite(const std::string& s, bool keepSize) {
  SpritePtr next = Art::S(s);
  if (keepSize) {
    Vec2 old = SizeOf(sr->sprite);
    float shown = std::max(old.x, old.y) * node->LocalScale().x;
    trayScale = Box::FitScale(next, shown);
    node->SetLocalScale(trayScale);
  }
  sr->sprite = std::move(next);
}

void Food::SetOrder(int o) {
  std::vector<SpriteRenderer*> all;
  node->GetAllInChildren(all, true);
  for (SpriteRenderer* r : all) {
    if (r == sr)
      r->sortingOrder = o;
    else if (r == shadow)
      r->sortingOrder = o - 1;
    else
      r->sortingOrder = o + 1;  // decorations a step attached
  }
}

float Food::HitRadius() const {
  if (!sr || !sr->sprite) return MinHit;
  Vec3 size = sr->WorldBounds().Size();
  return std::max(0.6f * std::max(size.x, size.y), MinHit);
}

bool Food::Going() const {
  if (IsDestroying()) return true;
  for (const Node* n = node; n; n = n->Parent())
    if (n->IsDestroying()) return true;
  return false;
}

Food* Food::Live(const Ref<Food>& r) {
  Food* f = r.Get();
  return f && !f->Going() ? f : nullptr;
}

void Food::Update() {
  if (placed || !draggable || lockToConveyor || LevelScreen::Dragging == this) return;
  bob += Time::dt;
  // A sharp pulse once every 2 pi / 1.3 seconds, at a different moment for each column.
  float w = std::pow(std::max(0.0f, std::sin(1.3f * bob + 2 * home.x)), 12.0f);
  node->SetLocalRotation(6 * std::sin(18 * bob) * w + rot * -90.0f + tilt);
}

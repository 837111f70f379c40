/*
 * Keeps the lists of living renderers and masks, and works out where a sprite lies in the world.
 * Constructors append to a list and destructors take the object out again, so the raw pointers
 * stay valid. WorldBounds takes its size from LocalSize and carries the quad's corners through the
 * node's world transform.
 */
#include "engine/Renderer.h"

#include <algorithm>

#include "engine/Node.h"

namespace eng {

namespace {
std::vector<Renderer*>& Renderers() {
  static std::vector<Renderer*> all;
  return all;
}
std::vector<SpriteMask*>& Masks() {
  static std::vector<SpriteMask*> all;
  return all;
}
// Erasing shifts the rest down instead of swapping in the last, which keeps creation order.
template <class T>
void Remove(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}
}  // namespace

Renderer::Renderer(Kind kind) : kind_(kind) { Renderers().push_back(this); }
Renderer::~Renderer() { Remove(Renderers(), this); }
const std::vector<Renderer*>& Renderer::All() { return Renderers(); }

SpriteMask::SpriteMask() { Masks().push_back(this); }
SpriteMask::~SpriteMask() { Remove(Masks(), this); }
const std::vector<SpriteMask*>& SpriteMask::All() { return Masks(); }

Vec2 SpriteRenderer::LocalSize() const {
  if (drawMode == DrawMode::Sliced) return size;
  return sprite ? sprite->Size() : Vec2{};
}

Bounds SpriteRenderer::WorldBounds() const {
  if (!sprite) return {node->Position(), {}};
  Vec2 sz = LocalSize();
  Vec2 c{0, 0};
  if (drawMode == DrawMode::Simple) {
    Bounds lb = sprite->LocalBounds();
    c = lb.center.XY();
  } else {
    // The quad's centre relative to the pivot: pivot.x 0 and width 4 give c.x = 2, so x runs 0..4.
    c = {(0.5f - sprite->pivot.x) * sz.x, (0.5f - sprite->pivot.y) * sz.y};
  }
  const Affine& w = node->World();
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (int i = 0; i < 4; i++) {
    // Bit 0 of i picks the side in x, bit 1 in y.
    Vec2 p{c.x + ((i & 1) ? 0.5f : -0.5f) * sz.x, c.y + ((i & 2) ? 0.5f : -0.5f) * sz.y};
    Vec2 q = w.Apply(p);
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  Vec2 mid = (lo + hi) * 0.5f;
  return {{mid.x, mid.y, w.tz}, {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, 0}};
}

}  // namespace eng

#pragma once
// The geometry of the draw pass: the vertex format, and the quads of sprites (one quad, or
// nine when sliced) and of text, written into runs of vertices. Used by Graphics only.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Renderer.h"

namespace eng::gfx {

// Sprites, masks and SDF text share one shader, so text and sprites share draws. Its
// vertices come in two streams: every vertex has a Vertex; a draw with text or a second
// texture has an Extra beside each as well, and a draw without takes the Extra of all zeros
// (a sprite from slot 0) as a constant, so the common draw writes 20 bytes a vertex.
struct Vertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};
using F4 = float __attribute__((vector_size(16)));

// What the one quad of an unsliced sprite takes from its sprite and renderer: its corners in
// local units, laid out for two vertices at a time (x0 x0 x1 x1, the bottom's y four times, the
// top's), and its texture coordinates {u0, v0, u1, v1}.
struct QuadShape {
  F4 px, py0, py1, uv;
};

// A growing run of vertices. Each is written whole right after room is made for it, so
// growing does not zero them, and making room stays in line: a sprite makes room for four.
class Vertices {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Vertex* data() const { return buf_.get(); }
  const Vertex* begin() const { return buf_.get(); }
  const Vertex* end() const { return buf_.get() + size_; }
  void clear() { size_ = 0; }
  void reserve(size_t n) {
    if (n > cap_) Regrow(n);
  }
  // Room for `n` more at the end.
  Vertex* Grow(size_t n) {
    if (cap_ - size_ < n) Regrow(std::max(2 * cap_, size_ + n));
    Vertex* p = buf_.get() + size_;
    size_ += n;
    return p;
  }
  void push_back(const Vertex& v) { *Grow(1) = v; }
  void Append(const Vertex* from, const Vertex* to) {
    size_t n = size_t(to - from);
    if (n > 0) std::memcpy(Grow(n), from, n * sizeof(Vertex));
  }

 private:
  [[gnu::noinline]] void Regrow(size_t n) {
    std::unique_ptr<Vertex[]> bigger(new Vertex[n]);
    if (size_ > 0) std::memcpy(bigger.get(), buf_.get(), size_ * sizeof(Vertex));
    buf_ = std::move(bigger);
    cap_ = n;
  }
  std::unique_ptr<Vertex[]> buf_;
  size_t size_ = 0, cap_ = 0;
};
// params: x = outline width, y = anti-alias half width, both in distance units (-1..1 over
// the font's range); z = mode + 4 * texture slot (modes: 0 sprite, 1 text face and outline,
// 2 text underlay); w = underlay softness. Sprites leave all but the slot at 0.
struct Extra {
  uint8_t r, g, b, a;  // outline
  float p[4];
};

// Axis-aligned bounds of what a renderer covers, in world units.
struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  void Grow(const Box& o) {
    x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
  }
};

// Where a sprite's quads go: the vertices, and their Extras when the batch has them.
struct Out {
  Vertices& v;
  std::vector<Extra>* e;
  float code;  // mode and slot of the Extras
  Box box;     // of the quads written, grown as they go
};

// Appends a sprite quad with corners p0 (lower left) and p1 under `w`.
[[gnu::always_inline]] inline void PushQuad(Out& out, const Affine& w, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1,
                                            const uint8_t c[4]) {
  Vec2 a = w.Apply({p0.x, p0.y}), b = w.Apply({p1.x, p0.y}), d = w.Apply({p0.x, p1.y}),
       e = w.Apply({p1.x, p1.y});
  Vertex* q = out.v.Grow(4);
  q[0] = {a.x, a.y, uv0.x, uv0.y, c[0], c[1], c[2], c[3]};
  q[1] = {b.x, b.y, uv1.x, uv0.y, c[0], c[1], c[2], c[3]};
  q[2] = {d.x, d.y, uv0.x, uv1.y, c[0], c[1], c[2], c[3]};
  q[3] = {e.x, e.y, uv1.x, uv1.y, c[0], c[1], c[2], c[3]};
  Box& bx = out.box;
  bx.x0 = std::min({bx.x0, a.x, b.x, d.x, e.x});
  bx.x1 = std::max({bx.x1, a.x, b.x, d.x, e.x});
  bx.y0 = std::min({bx.y0, a.y, b.y, d.y, e.y});
  bx.y1 = std::max({bx.y1, a.y, b.y, d.y, e.y});
  if (out.e) out.e->resize(out.e->size() + 4, Extra{0, 0, 0, 0, {0, 0, out.code, 0}});
}

void SlicedQuads(Out& out, const Sprite& sp, const Affine& f, Vec2 size, const uint8_t c[4]);

// Appends the quads of a sprite drawn at `w`: one quad, or up to nine when sliced.
[[gnu::always_inline]] inline void SpriteQuads(Out& out, const Sprite& sp, const Affine& w, DrawMode mode,
                                               Vec2 size, bool flipX, bool flipY, const uint8_t c[4]) {
  // Flipping mirrors about the pivot.
  Affine f = w;
  if (flipX) {
    f.a = -f.a;
    f.b = -f.b;
  }
  if (flipY) {
    f.c = -f.c;
    f.d = -f.d;
  }
  if (mode == DrawMode::Simple || !sp.border.Any()) {
    float tw = float(sp.texture->Width()), th = float(sp.texture->Height());
    Rect r = sp.rect;
    Vec2 sz = mode == DrawMode::Simple ? sp.Size() : size;
    Vec2 p0{-sp.pivot.x * sz.x, -sp.pivot.y * sz.y};
    PushQuad(out, f, p0, p0 + sz, {r.x / tw, r.y / th}, {r.XMax() / tw, r.YMax() / th}, c);
    return;
  }
  SlicedQuads(out, sp, f, size, c);
}

constexpr Box kNoBox{1e30f, 1e30f, -1e30f, -1e30f};

[[gnu::always_inline]] inline QuadShape ShapeOf(const Sprite& sp, DrawMode mode, Vec2 size) {
  Vec2 sz = mode == DrawMode::Simple ? sp.Size() : size;
  float x0 = -sp.pivot.x * sz.x, y0 = -sp.pivot.y * sz.y, x1 = x0 + sz.x, y1 = y0 + sz.y;
  const Rect& rc = sp.rect;
  float tw = float(sp.texture->Width()), th = float(sp.texture->Height());
  return {F4{x0, x0, x1, x1}, F4{y0, y0, y0, y0}, F4{y1, y1, y1, y1},
          F4{rc.x, rc.y, rc.XMax(), rc.YMax()} / F4{tw, th, tw, th}};
}

// Writes the quad of `shape` under `w`, as SpriteQuads writes it; gives its bounds.
[[gnu::always_inline]] inline Box PutQuad(Vertices& v, const QuadShape& shape, const Affine& w,
                                          const SpriteRenderer& r, uint32_t rgba) {
  // Two vertices' x and y at a time, each (a x + c y) + t as Affine::Apply has it: the lower
  // left and right, then the upper left and right.
  F4 ab{w.a, w.b, w.a, w.b}, cd{w.c, w.d, w.c, w.d}, t{w.tx, w.ty, w.tx, w.ty};
  if (r.flipX) ab = -ab;
  if (r.flipY) cd = -cd;
  F4 abx = ab * shape.px;
  F4 xy01 = (abx + cd * shape.py0) + t, xy23 = (abx + cd * shape.py1) + t;
  // Each vertex's x, y, u, v side by side, in one store.
  const F4& uv = shape.uv;
  F4 q0 = __builtin_shufflevector(xy01, uv, 0, 1, 4, 5), q1 = __builtin_shufflevector(xy01, uv, 2, 3, 6, 5),
     q2 = __builtin_shufflevector(xy23, uv, 0, 1, 4, 7), q3 = __builtin_shufflevector(xy23, uv, 2, 3, 6, 7);
  static_assert(sizeof(Vertex) == 20 && offsetof(Vertex, r) == 16);
  auto* q = reinterpret_cast<unsigned char*>(v.Grow(4));
  std::memcpy(q, &q0, 16);
  std::memcpy(q + 16, &rgba, 4);
  std::memcpy(q + 20, &q1, 16);
  std::memcpy(q + 36, &rgba, 4);
  std::memcpy(q + 40, &q2, 16);
  std::memcpy(q + 56, &rgba, 4);
  std::memcpy(q + 60, &q3, 16);
  std::memcpy(q + 76, &rgba, 4);
  // The bounds from the same pairs: the least and the most of each (x, y) over the four.
  F4 lo = xy01 < xy23 ? xy01 : xy23, hi = xy01 > xy23 ? xy01 : xy23;
  F4 lo2 = __builtin_shufflevector(lo, lo, 2, 3, 0, 1), hi2 = __builtin_shufflevector(hi, hi, 2, 3, 0, 1);
  lo = lo < lo2 ? lo : lo2;
  hi = hi > hi2 ? hi : hi2;
  return {lo[0], lo[1], hi[0], hi[1]};
}

// Appends the quads of a text's glyphs, moved by `shift` (local units) and placed by `w`: face
// colour `f`, outline colour `o` and shader params `p` on every vertex.
void PushTextQuads(Vertices& v, std::vector<Extra>& x, const std::vector<TextRenderer::Quad>& quads,
                   const Affine& w, Vec2 shift, const uint8_t f[4], const uint8_t o[4], const float p[4]);

}  // namespace eng::gfx

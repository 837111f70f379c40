/*
 * Cuts a bordered sprite into a grid of up to nine quads and turns glyph quads into vertices
 * paired with Extras, both appending to the caller's runs.
 */
#include "engine/QuadGeometry.h"

namespace eng::gfx {

void SlicedQuads(Out& out, const Sprite& sp, const Affine& f, Vec2 size, const uint8_t c[4]) {
  float tw = float(sp.texture->Width()), th = float(sp.texture->Height());
  Rect r = sp.rect;
  // Nine-slice: borders keep their world size (pixels / ppu) unless the size is too small for
  // them, then they shrink in proportion.
  float ppu = sp.pixelsPerUnit;
  float bl = sp.border.left / ppu, br = sp.border.right / ppu;
  float bb = sp.border.bottom / ppu, bt = sp.border.top / ppu;
  // With borders of 3 and 1 on a width of 2, kx is 0.5: the columns become 1.5 and 0.5 wide and
  // the middle one vanishes.
  float kx = (bl + br) > size.x && bl + br > 0 ? size.x / (bl + br) : 1;
  float ky = (bb + bt) > size.y && bb + bt > 0 ? size.y / (bb + bt) : 1;
  float x0 = -sp.pivot.x * size.x, y0 = -sp.pivot.y * size.y;
  float xs[4] = {x0, x0 + bl * kx, x0 + size.x - br * kx, x0 + size.x};
  float ys[4] = {y0, y0 + bb * ky, y0 + size.y - bt * ky, y0 + size.y};
  // The texture cuts ignore kx and ky, so a shrunken border squeezes its whole image instead of
  // cropping it.
  float us[4] = {r.x / tw, (r.x + sp.border.left) / tw, (r.XMax() - sp.border.right) / tw, r.XMax() / tw};
  float vs[4] = {r.y / th, (r.y + sp.border.bottom) / th, (r.YMax() - sp.border.top) / th, r.YMax() / th};
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) {
      // A zero border or a squeezed-out middle leaves an empty cell, which adds no vertices.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      PushQuad(out, f, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
    }
}

void PushTextQuads(Vertices& v, std::vector<Extra>& x, const std::vector<TextRenderer::Quad>& quads,
                   const Affine& w, Vec2 shift, const uint8_t f[4], const uint8_t o[4], const float p[4]) {
  for (auto& q : quads) {
    Vec2 a = w.Apply(q.p0 + shift), b = w.Apply(Vec2{q.p1.x, q.p0.y} + shift),
         d = w.Apply(Vec2{q.p0.x, q.p1.y} + shift), e = w.Apply(q.p1 + shift);
    auto vert = [&](Vec2 pos, float u, float vv) {
      v.push_back({pos.x, pos.y, u, vv, f[0], f[1], f[2], f[3]});
      // Pushed in step with the vertex, since the two streams are matched by index.
      x.push_back({o[0], o[1], o[2], o[3], {p[0], p[1], p[2], p[3]}});
    };
    // Same corner order as PushQuad.
    vert(a, q.uv0.x, q.uv0.y);
    vert(b, q.uv1.x, q.uv0.y);
    vert(d, q.uv0.x, q.uv1.y);
    vert(e, q.uv1.x, q.uv1.y);
  }
}

}  // namespace eng::gfx

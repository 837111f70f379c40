// The draw pass: gathers the renderers in sorting order, turns each into quads of a batch,
// writes the masks to the stencil and draws the batches.
#include "engine/Graphics.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/Camera.h"
#include "engine/GraphicsState.h"
#include "engine/Node.h"
#include "engine/RenderTarget.h"
#include "engine/Renderer.h"

namespace eng {

using namespace gfx;

namespace {

inline uint8_t U8(float v) { return UnitToByte(v); }

Stencil StencilOf(MaskInteraction m) {
  switch (m) {
    case MaskInteraction::VisibleInsideMask: return Stencil::Inside;
    case MaskInteraction::VisibleOutsideMask: return Stencil::Outside;
    default: return Stencil::Off;
  }
}

// The one quad of an unsliced sprite, as SpriteQuads writes it; gives its bounds.
[[gnu::always_inline]] inline Box OneQuad(Vertices& v, const Sprite& sp, const Affine& w,
                                          const SpriteRenderer& r, const uint8_t c[4]) {
  uint32_t rgba;
  std::memcpy(&rgba, c, 4);
  return PutQuad(v, ShapeOf(sp, r.drawMode, r.size), w, r, rgba);
}

// Appends sprite `sp` to batch `b`, from its texture in `slot`.
[[gnu::always_inline]] inline void AddTo(Batch& b, int slot, const Sprite& sp, const Affine& w,
                                         const SpriteRenderer& r, const uint8_t c[4]) {
  if (!b.mixed && (r.drawMode == DrawMode::Simple || !sp.border.Any())) {
    Joined(b, OneQuad(b.v, sp, w, r, c), r);
    return;
  }
  Out out{b.v, b.mixed ? &b.e : nullptr, float(4 * slot), kNoBox};
  size_t at = b.v.size();
  SpriteQuads(out, sp, w, r.drawMode, r.size, r.flipX, r.flipY, c);
  if (b.v.size() > at) Joined(b, out.box, r);
}

// Draws a shared shape into the latest batch from the copy on one of its textures; false when
// none of them holds one.
bool AddCopy(Batch& b, const Sprite& sp, const Affine& w, const SpriteRenderer& r, const uint8_t c[4]) {
  for (int k = 0; k < b.slots; k++) {
    const Rect* at = b.page[k] ? b.page[k]->CopyOf(sp.copy) : nullptr;
    if (!at || at->w != sp.rect.w || at->h != sp.rect.h) continue;
    Sprite copy;
    // Not owned: the batch's texture outlives the frame's draw.
    copy.texture = std::shared_ptr<Texture>(std::shared_ptr<Texture>(), const_cast<Texture*>(b.page[k]));
    copy.rect = *at;
    copy.pivot = sp.pivot;
    copy.pixelsPerUnit = sp.pixelsPerUnit;
    copy.border = sp.border;
    AddTo(b, k, copy, w, r, c);
    return true;
  }
  return false;
}

// A sprite that does not simply join the latest batch from a texture that batch holds.
[[gnu::noinline]] void DrawSpriteElse(const SpriteRenderer& r, const Sprite* sp, const Texture* tx,
                                      GLuint tex, uint32_t rgba, Stencil st, const Affine& w) {
  auto& s = S();
  uint8_t c[4];
  std::memcpy(c, &rgba, 4);
  if (s.used > 0) {
    Batch& b = s.batches[s.used - 1];
    int slot = -1;
    // What the sprite covers, near enough to decide on a second texture.
    auto covers = [&] {
      Vec2 sz = r.drawMode == DrawMode::Simple ? sp->Size() : r.size;
      return std::fabs(sz.x * sz.y * (w.a * w.d - w.b * w.c));
    };
    if (b.stencil == st && b.Quads() + 9 <= size_t(kMaxQuads)) {
      if ((slot = b.SlotOf(tex)) >= 0) return AddTo(b, slot, *sp, w, r, c);
      // A white square, a shadow or a tile draws from the batch's own page when that has a copy.
      if (sp->copy >= 0 && AddCopy(b, *sp, w, r, c)) return;
      if (b.slots < s.maxSlots && b.Area() + covers() <= s.mixArea &&
          (slot = b.SlotFor(tex, tx, s.maxSlots)) >= 0)
        return AddTo(b, slot, *sp, w, r, c);
    }
  }
  Out out{s.scratch, nullptr, 0, kNoBox};
  SpriteQuads(out, *sp, w, r.drawMode, r.size, r.flipX, r.flipY, c);
  Submit(tex, tx, st, false);
}

// Inline in the draw pass, for the common case: a simple sprite that joins the latest batch
// from a texture it holds, its quad straight in. All else is DrawSpriteElse's.
[[gnu::always_inline]] inline void DrawSprite(State& s, SpriteRenderer& r) {
  const Sprite* sp = r.sprite.get();
  if (!sp || !sp->texture || r.color.a <= 0) return;
  const Texture* tx = sp->texture.get();
  if (tx->IsPending()) {
    s.stats.waiting++;
    return;
  }
  // Runs of one page are the rule: its GL name is asked for once a run.
  if (tx != s.lastTexture) {
    s.lastTexture = tx;
    s.lastGL = sp->texture->GLId();
  }
  GLuint tex = s.lastGL;
  // One word, not four bytes: the common case stores it whole, four times.
  uint8_t c[4];
  ColorBytes(r.color, c);
  uint32_t rgba;
  std::memcpy(&rgba, c, 4);
  Stencil st = StencilOf(r.maskInteraction);
  const Affine& w = r.node->World();
  if (s.used > 0) {
    Batch& b = s.batches[s.used - 1];
    if (b.stencil == st && b.Quads() + 9 <= size_t(kMaxQuads) && !b.mixed && r.drawMode == DrawMode::Simple &&
        b.SlotOf(tex) >= 0) {
      // Runs of one sprite are common: its shape is worked out once a run.
      if (sp != s.shapeOf) {
        s.shapeOf = sp;
        s.shape = ShapeOf(*sp, DrawMode::Simple, {});
      }
      return Joined(b, PutQuad(b.v, s.shape, w, r, rgba), r);
    }
  }
  DrawSpriteElse(r, sp, tx, tex, rgba, st, w);
}

[[gnu::noinline]] void DrawText(TextRenderer& t) {
  if (!t.font || !t.font->atlas || t.text.empty() || t.color.a <= 0) return;
  const auto& quads = t.Quads();
  if (quads.empty()) return;
  const Font& font = *t.font;
  const Affine& w = t.node->World();
  // Screen pixels per distance unit, from the text's world scale and the camera's zoom.
  float scale = std::sqrt(std::fabs(w.a * w.d - w.b * w.c));
  float pxPerUnit = font.spread / font.emPx * (t.fontSize / 10.0f) * scale * S().pixelsPerUnit;
  float aa = std::clamp(0.75f / std::max(pxPerUnit, 1e-4f), 0.0f, 0.5f);
  float ow = std::max(t.outlineWidth, 0.0f);
  GLuint tex = font.atlas->GLId();
  if (t.underlay) {
    // Underlay offset in distance units: one unit is `spread` atlas pixels.
    float emPerUnit = font.spread / font.emPx * (t.fontSize / 10.0f);
    Vec2 shift = t.underlayOffset * emPerUnit;
    Color uc = t.underlayColor;
    uc.a *= t.color.a;
    uint8_t f[4] = {U8(uc.r), U8(uc.g), U8(uc.b), U8(uc.a)};
    float p[4] = {ow, aa, 2, std::max(t.underlaySoftness, 0.0f)};
    PushTextQuads(S().scratch, S().scratchExtra, quads, w, shift, f, f, p);
  }
  Color oc = ow > 0 ? t.outlineColor : t.color;
  oc.a *= ow > 0 ? t.color.a : 1;
  uint8_t f[4] = {U8(t.color.r), U8(t.color.g), U8(t.color.b), U8(t.color.a)};
  uint8_t o[4] = {U8(oc.r), U8(oc.g), U8(oc.b), U8(oc.a)};
  float p[4] = {ow, aa, 1, 0};
  PushTextQuads(S().scratch, S().scratchExtra, quads, w, {}, f, o, p);
  Submit(tex, nullptr, StencilOf(t.maskInteraction), true);
}

// Inline in both of the draw pass's loops: a call for every sprite costs more than most of the
// sprite's own work.
[[gnu::always_inline]] inline void Draw(State& s, Renderer* r) {
  s.current = r;
  if (r->GetKind() == Renderer::Kind::Sprite)
    DrawSprite(s, *static_cast<SpriteRenderer*>(r));
  else
    DrawText(*static_cast<TextRenderer*>(r));
}

// Whether a live mask will draw: a target needs a stencil for it.
bool NeedsStencil() {
  for (SpriteMask* m : SpriteMask::All())
    if (m->IsActiveAndEnabled() && m->sprite && m->sprite->texture) return true;
  return false;
}

// Writes every live mask's opaque pixels as 1 into the cleared stencil.
void DrawMasks() {
  auto& s = S();
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  s.bound.stencil = -1;
  UseProgram(s.mask);
  for (SpriteMask* m : SpriteMask::All()) {
    if (!m->IsActiveAndEnabled() || !m->sprite || !m->sprite->texture) continue;
    uint8_t c[4] = {255, 255, 255, 255};
    Out out{s.scratch, nullptr, 0, kNoBox};
    SpriteQuads(out, *m->sprite, m->node->World(), DrawMode::Simple, {}, false, false, c);
    glUniform1f(s.mask.cutoff, m->alphaCutoff);
    BindTexture(0, m->sprite->texture->GLId());
    DrawScratch();
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_STENCIL_TEST);
}

}  // namespace

void Graphics::Render(Camera& cam) {
  auto& s = S();
  if (!s.ready) return;
  s.stats = {};
  int w = cam.PixelWidth(), h = cam.PixelHeight();
  glBindFramebuffer(GL_FRAMEBUFFER, cam.target ? cam.target->Framebuffer() : 0);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
  // Whatever stencil there is is cleared with the colour: a clear of part of the buffers
  // costs the software rasteriser more (and holds on to more) than one of all.
  if (cam.target) cam.target->NeedStencil(NeedsStencil());
  glClearStencil(0);
  glStencilMask(0xFF);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // World to clip: the camera shows orthoSize above and below its centre.
  float halfH = cam.orthoSize, halfW = halfH * float(w) / float(std::max(h, 1));
  Vec3 c = cam.node->Position();
  s.view[0] = 1 / halfW;
  s.view[1] = 1 / halfH;
  s.view[2] = -c.x / halfW;
  s.view[3] = -c.y / halfH;
  s.pixelsPerUnit = float(h) / (2 * halfH);
  s.mixArea = 0.5f * (2 * halfW) * (2 * halfH);

  auto before = [](const Renderer* a, const Renderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->CreationOrder() < b->CreationOrder();
  };
  ForgetBound();
  glActiveTexture(GL_TEXTURE0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  s.used = 0;
  s.lastTexture = nullptr;
  s.shapeOf = nullptr;
  // Most frames change no order: checking while gathering is far cheaper than sorting. After
  // a frame in order the renderers are drawn as they are gathered, in one pass; should one be
  // out of order after all, that frame is sorted and drawn again.
  s.order.clear();
  bool anyMasked = false, sorted = true, drawing = s.lastSorted;
  int live = 0, prevOrder = 0;
  uint64_t prevMade = 0;
  // Renderers and their nodes lie all over the heap: asking for them a few ahead hides most
  // of the wait for memory, which is most of a big scene's cost. Now that a sprite takes
  // little more than 20 ns, 8 ahead was too close.
  constexpr size_t kAhead = 16;
  // Read through a local pointer: the loop's stores could otherwise be the vector's own.
  Renderer* const* all = Renderer::All().data();
  const size_t count = Renderer::All().size();
  auto fetch = [](const void* p) {
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + 64);
  };
  for (size_t i = 0, n = count; i < n; i++) {
    if (i + kAhead < n) fetch(all[i + kAhead]);
    if (drawing && i + kAhead / 2 < n) fetch(all[i + kAhead / 2]->node);
    Renderer* r = all[i];
    if (!r->IsActiveAndEnabled()) continue;
    int order = r->sortingOrder;
    uint64_t made = r->CreationOrder();
    if (live++ > 0 && sorted && (order < prevOrder || (order == prevOrder && made < prevMade)))
      sorted = drawing = false;
    prevOrder = order;
    prevMade = made;
    anyMasked |= r->maskInteraction != MaskInteraction::None;
    if (drawing)
      Draw(s, r);
    else
      s.order.push_back(r);
  }
  if (!sorted || !s.lastSorted) {
    // Drawn in sorted order from the start; a pass cut short gathers them all again.
    if (s.lastSorted) {
      s.order.clear();
      for (size_t i = 0; i < count; i++)
        if (Renderer* r = all[i]; r->IsActiveAndEnabled()) s.order.push_back(r);
    }
    if (!sorted) std::stable_sort(s.order.begin(), s.order.end(), before);
    s.used = 0;
    s.stats.waiting = 0;
    for (size_t i = 0, n = s.order.size(); i < n; i++) {
      if (i + kAhead < n) fetch(s.order[i + kAhead]->node);
      Draw(s, s.order[i]);
    }
  }
  s.lastSorted = sorted;
  s.stats.renderers = live;
  // Masks go to the stencil before any batch is drawn; the batches were only gathered so far.
  if (anyMasked && cam.target && !cam.target->HasStencil()) {
    // Renderers inside a mask that is not there show nowhere, as with a stencil of zeros.
    cam.target->NeedStencil(true);
    glClear(GL_STENCIL_BUFFER_BIT);
  }
  if (anyMasked) DrawMasks();
  // Uploads on first use bound their textures wherever the active unit was.
  for (GLuint& t : s.bound.texture) t = 0;
  DrawBatches();
  glDisable(GL_STENCIL_TEST);
  s.bound.stencil = int(Stencil::Off);
}

const FrameStats& Graphics::Stats() { return S().stats; }

const std::vector<BatchInfo>& Graphics::LastBatches() { return S().last; }

}  // namespace eng

// Batching: files each renderer's quads into a draw that takes them, and draws the frame's draws.
#include <algorithm>

#include "engine/GraphicsState.h"

namespace eng::gfx {

namespace {

Box BoundsOf(const Vertex* v, size_t n) {
  Box b{v[0].x, v[0].y, v[0].x, v[0].y};
  for (size_t i = 1; i < n; i++) b.Grow({v[i].x, v[i].y, v[i].x, v[i].y});
  return b;
}

}  // namespace

// Files the scratch quads of one renderer into a batch that takes its texture and stencil:
// the latest batch when it does, else an earlier one, as long as the renderer overlaps
// nothing in the batches drawn after that one (drawn earlier, it then still covers and is
// covered by exactly the same pixels as in sorting order). Otherwise a new batch at the end.
void Submit(GLuint tex, const Texture* page, Stencil st, bool text) {
  auto& s = S();
  auto& scratch = s.scratch;
  auto& extra = s.scratchExtra;
  size_t quads = scratch.size() / 4;
  if (quads == 0) return;
  Box box = BoundsOf(scratch.data(), scratch.size());
  float area = (box.x1 - box.x0) * (box.y1 - box.y0);
  Batch* into = nullptr;
  int slot = -1;
  for (size_t k = 0; k < std::min(s.used, kLookBack); k++) {
    Batch& b = s.batches[s.used - 1 - k];
    if (b.stencil == st && b.Quads() + quads <= size_t(kMaxQuads) &&
        (slot = b.SlotFor(tex, page, s.maxSlots, b.Area() + area <= s.mixArea)) >= 0) {
      into = &b;
      break;
    }
    if (!b.All().Overlaps(box)) continue;
    if (std::any_of(b.boxes.begin(), b.boxes.end(), [&](const Box& o) { return o.Overlaps(box); })) break;
  }
  if (!into) {
    if (s.used == s.batches.size()) s.batches.emplace_back();
    into = &s.batches[s.used++];
    into->stencil = st;
    into->slots = 0;
    into->mixed = false;
    into->v.clear();
    into->e.clear();
    slot = into->SlotFor(tex, page, s.maxSlots);
    into->Start(box);
    into->info = {text, tex, 0, int(st), 0, 0, s.current->sortingOrder, s.current->sortingOrder, s.current};
  }
  into->info.text |= text;
  if (text) into->Mix();
  Joined(*into, box, *s.current);
  if (into->mixed) {
    float code = float(4 * slot);
    if (!text) extra.assign(scratch.size(), Extra{});
    for (Extra& x : extra) x.p[2] += code;
    into->e.insert(into->e.end(), extra.begin(), extra.end());
  }
  into->v.Append(scratch.begin(), scratch.end());
  scratch.clear();
  extra.clear();
}

// Writes the batches' vertices into the buffer, batch after batch, and draws them in order;
// a frame with more quads than the indices reach goes in several rounds.
void DrawBatches() {
  auto& s = S();
  s.last.clear();
  for (size_t i = 0; i < s.used; i++) {
    Batch& b = s.batches[i];
    b.info.renderers = int(b.boxes.size());
    b.info.textures = b.slots;
    b.info.second = b.slots > 1 ? b.tex[1] : 0;
    s.last.push_back(b.info);
  }
  size_t next = 0;
  while (next < s.used) {
    size_t end = next, quads = 0;
    for (; end < s.used; end++) {
      const Batch& b = s.batches[end];
      if (end > next && quads + b.Quads() > size_t(kMaxQuads)) break;
      quads += b.Quads();
    }
    size_t at = 0;
    for (size_t i = next; i < end; i++) {
      const Batch& b = s.batches[i];
      BindVertices(b.mixed);
      if (b.mixed) {
        glBindBuffer(GL_ARRAY_BUFFER, s.extraVbo);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at * 4 * sizeof(Extra)),
                        GLsizeiptr(b.e.size() * sizeof(Extra)), b.e.data());
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
      }
      glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at * 4 * sizeof(Vertex)),
                      GLsizeiptr(b.v.size() * sizeof(Vertex)), b.v.data());
      UseProgram(DrawProgram(b.slots, b.info.text));
      for (int k = 0; k < b.slots; k++) BindTexture(k, b.tex[k]);
      SetStencil(b.stencil);
      DrawQuads(at, b.Quads());
      at += b.Quads();
    }
    next = end;
  }
  s.used = 0;
}

}  // namespace eng::gfx

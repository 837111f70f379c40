#pragma once
// The draw pass's shared state: the frame's batches (the batch key and the vertex streams are
// described in Graphics.h), what GL has bound, and the calls that change either. Used by the
// Graphics sources only; everything runs on the main thread.

#include <GLES2/gl2.h>

#include <cstddef>
#include <vector>

#include "engine/Graphics.h"
#include "engine/QuadGeometry.h"
#include "engine/Texture.h"

namespace eng::gfx {

struct Program {
  GLuint id = 0;
  GLint view = -1, cutoff = -1;
};

enum class Stencil { Off, Inside, Outside };

// Textures one draw may sample. A software rasteriser runs both sides of every branch, so
// each fragment pays a texture read per slot and the text path wherever its program has one:
// two slots (a sprite page and a font page, or two pages), and a draw takes the program for
// its number of textures, with the text path only when it holds text.
constexpr int kSlots = 2;

// One draw call of the frame: its stencil mode, the textures its slots hold, its quads and
// the bounds of every renderer in it.
struct Batch {
  Stencil stencil = Stencil::Off;
  GLuint tex[kSlots] = {};
  const Texture* page[kSlots] = {};  // the textures of those names, null for text's
  int slots = 0;
  Vertices v;
  std::vector<Extra> e;  // one per vertex once `mixed`
  bool mixed = false;    // holds text or more than one texture
  std::vector<Box> boxes;
  BatchInfo info;
  size_t Quads() const { return v.size() / 4; }
  // The bounds of all its renderers, and the sum of their areas (world units squared).
  const Box& All() {
    Fold();
    return all_;
  }
  float Area() {
    Fold();
    return area_;
  }
  void Start(const Box& first) {
    boxes.clear();
    all_ = first;
    area_ = 0;
    folded_ = 0;
  }
  // The slot that holds `t`, or -1.
  int SlotOf(GLuint t) const {
    for (int i = 0; i < slots; i++)
      if (tex[i] == t) return i;
    return -1;
  }
  // The slot of `t`, taking a free one when it has none yet and `mayAdd`; else -1.
  int SlotFor(GLuint t, const Texture* p, int maxSlots, bool mayAdd = true) {
    if (int i = SlotOf(t); i >= 0) return i;
    if (slots == maxSlots || (slots > 0 && !mayAdd)) return -1;
    tex[slots] = t;
    page[slots] = p;
    if (slots > 0) Mix();
    return slots++;
  }
  // From now on every vertex has its Extra; the ones so far are sprites from slot 0.
  void Mix() {
    if (mixed) return;
    mixed = true;
    e.assign(v.size(), Extra{});
  }

 private:
  // Both are only asked for on a change of texture or a look back: they take in the boxes
  // joined since, in the order they came.
  void Fold() {
    for (size_t n = boxes.size(); folded_ < n; folded_++) {
      const Box& o = boxes[folded_];
      all_.Grow(o);
      area_ += (o.x1 - o.x0) * (o.y1 - o.y0);
    }
  }
  Box all_{};
  float area_ = 0;
  size_t folded_ = 0;
};

// What GL currently has bound, so a draw sets only what changed.
struct Bound {
  GLuint program = 0;
  GLuint texture[kSlots] = {};
  int unit = -1;
  int stencil = -1;
  bool attribs = false;
  int extras = -1;  // whether the Extra attributes come from their buffer (-1 unknown)
};

struct State {
  bool ready = false;
  Program sprite[kSlots], text[kSlots];  // for 1, 2... textures
  Program mask;
  int maxSlots = kSlots;
  GLuint vbo = 0, extraVbo = 0, ibo = 0;
  Vertices scratch;                      // the renderer being drawn, or a mask or blit
  std::vector<Extra> scratchExtra;       // of a text being drawn
  const Texture* lastTexture = nullptr;  // the texture of the sprite before, and its GL name
  GLuint lastGL = 0;
  // The quad shape of the simple sprite drawn last. A pass changes no sprite, and each starts
  // afresh, so a sprite edited between frames is measured again.
  const Sprite* shapeOf = nullptr;
  QuadShape shape;
  // A draw with a second texture reads two for every fragment: it takes one only while what
  // it covers stays under this much of the view (world units squared).
  float mixArea = 0;
  std::vector<Batch> batches;  // of this frame; the first `used` are live (kept for capacity)
  size_t used = 0;
  Bound bound;
  float view[4] = {1, 1, 0, 0};
  float pixelsPerUnit = 100;
  FrameStats stats;
  std::vector<Renderer*> order;
  const Renderer* current = nullptr;  // the renderer being submitted
  bool lastSorted = false;            // the frame before gathered its renderers in order
  std::vector<BatchInfo> last;
};

inline State& S() {
  static State s;
  return s;
}

constexpr int kMaxQuads = 16384;  // 16-bit indices
// How many batches a renderer looks back over for one that takes it.
constexpr size_t kLookBack = 12;

// Counts `r` into batch `b`, which now holds its quads covering `box`. Renderers come in
// sorting order, so the latest has the batch's highest; its count and textures are filled in
// when the frame is drawn.
[[gnu::always_inline]] inline void Joined(Batch& b, const Box& box, const Renderer& r) {
  b.boxes.push_back(box);
  b.info.orderHi = r.sortingOrder;
}

// GL state (GraphicsGl.cpp): each call sets only what changed since the pass began.
// The draw program for a batch of `slots` textures, with or without text.
const Program& DrawProgram(int slots, bool text);
void SetStencil(Stencil st);
// Other code (texture uploads, render targets) binds GL objects too: each pass starts afresh.
inline void ForgetBound() { S().bound = Bound{}; }
void UseProgram(const Program& p);
void BindTexture(int unit, GLuint tex);
// Points the attributes into the vertex buffers (left bound to the main one); with `extras`
// off the Extra attributes are the constant zero.
void BindVertices(bool extras);
// Draws `quads` quads starting at quad `first` of the uploaded buffer.
void DrawQuads(size_t first, size_t quads);
// Draws the scratch quads (a mask or a blit, from slot 0) at once, through the bound program.
void DrawScratch();

// Batching (Batcher.cpp).
// Files the scratch quads of one renderer into a batch that takes its texture and stencil:
// the latest batch when it does, else an earlier one, as long as the renderer overlaps
// nothing in the batches drawn after that one (drawn earlier, it then still covers and is
// covered by exactly the same pixels as in sorting order). Otherwise a new batch at the end.
void Submit(GLuint tex, const Texture* page, Stencil st, bool text);
// Writes the batches' vertices into the buffer, batch after batch, and draws them in order;
// a frame with more quads than the indices reach goes in several rounds.
void DrawBatches();

}  // namespace eng::gfx

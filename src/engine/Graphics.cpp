#include "engine/Graphics.h"

#include <GLES2/gl2.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/RenderTarget.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"

namespace eng {

namespace {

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

const char* kVS = R"(
attribute vec2 aPos; attribute vec2 aUV; attribute vec4 aColor; attribute vec4 aOutline; attribute vec4 aParams;
uniform vec4 uView;  // xy scale, zw offset: world to clip
varying vec2 vUV; varying vec4 vColor; varying vec4 vOutline; varying vec4 vParams; varying float vSlot;
void main() {
  float slot = floor(aParams.z / 4.0 + 0.1);
  vUV = aUV; vColor = aColor; vOutline = aOutline; vSlot = slot;
  vParams = vec4(aParams.xy, aParams.z - slot * 4.0, aParams.w);
  gl_Position = vec4(aPos * uView.xy + uView.zw, 0.0, 1.0);
}
)";

// The shader of draws without text: the texel, tinted.
const char* kSpriteFS = R"(
void main() { gl_FragColor = Texel() * vColor; }
)";

// The shader of draws with text. Text: distance
// u is +1 deep inside, 0 on the glyph's edge, -1 at the far end of the range. The outline
// takes the band -w..+w around the edge; the underlay is the outlined shape, softened.
const char* kDrawFS = R"(
void main() {
  vec4 t = Texel();
  if (vParams.z < 0.5) {
    gl_FragColor = t * vColor;
    return;
  }
  float u = (t.a * 255.0 - 128.0) / 128.0;  // the baker puts the edge at 128
  float w = vParams.x;
  float aa = vParams.y;
  if (vParams.z > 1.5) {
    float s = vParams.w + aa;
    float a = smoothstep(-w - s, -w + s, u);
    gl_FragColor = vec4(vColor.rgb, vColor.a * a);
    return;
  }
  float face = smoothstep(w - aa, w + aa, u);
  float outer = smoothstep(-w - aa, -w + aa, u);
  vec4 c = mix(vOutline, vColor, face);
  gl_FragColor = vec4(c.rgb, c.a * outer);
}
)";

// Masks only: discard costs every sprite early fragment rejection, so it lives here alone.
const char* kMaskFS = R"(
void main() {
  vec4 c = Texel() * vColor;
  if (c.a <= uCutoff) discard;
  gl_FragColor = c;
}
)";

// The fragment shader's head for `slots` textures: samplers uTex0.. and Texel(), which reads
// the one the vertex names.
std::string FragmentHead(int slots) {
  std::string s =
      "precision mediump float;\n"
      "uniform float uCutoff;\n"
      "varying vec2 vUV; varying vec4 vColor; varying vec4 vOutline; varying vec4 vParams; varying float "
      "vSlot;\n";
  for (int i = 0; i < slots; i++) s += "uniform sampler2D uTex" + std::to_string(i) + ";\n";
  s += "vec4 Texel() {\n";
  for (int i = 0; i + 1 < slots; i++)
    s += "  if (vSlot < " + std::to_string(i) + ".5) return texture2D(uTex" + std::to_string(i) + ", vUV);\n";
  s += "  return texture2D(uTex" + std::to_string(slots - 1) + ", vUV);\n}\n";
  return s;
}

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

// Axis-aligned bounds of what a renderer covers, in world units.
struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  void Grow(const Box& o) {
    x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
  }
};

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

State& S() {
  static State s;
  return s;
}

constexpr int kMaxQuads = 16384;  // 16-bit indices
// How many batches a renderer looks back over for one that takes it.
constexpr size_t kLookBack = 12;

GLuint Compile(GLenum type, const std::string& src) {
  GLuint sh = glCreateShader(type);
  const char* text = src.c_str();
  glShaderSource(sh, 1, &text, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(sh, sizeof log, nullptr, log);
    Log::Error(std::string("[Gfx] shader: ") + log);
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

bool Link(Program& p, const std::string& fs, int slots) {
  GLuint v = Compile(GL_VERTEX_SHADER, kVS), f = Compile(GL_FRAGMENT_SHADER, fs);
  if (!v || !f) return false;
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  GLuint loc = 0;
  for (const char* a : {"aPos", "aUV", "aColor", "aOutline", "aParams"}) glBindAttribLocation(p.id, loc++, a);
  glLinkProgram(p.id);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    Log::Error("[Gfx] shader link failed");
    return false;
  }
  p.view = glGetUniformLocation(p.id, "uView");
  p.cutoff = glGetUniformLocation(p.id, "uCutoff");
  glUseProgram(p.id);
  for (int i = 0; i < slots; i++)
    glUniform1i(glGetUniformLocation(p.id, ("uTex" + std::to_string(i)).c_str()), i);
  glUseProgram(0);
  return true;
}

// The draw program for a batch of `slots` textures, with or without text.
const Program& DrawProgram(int slots, bool text) {
  auto& s = S();
  int i = std::clamp(slots, 1, s.maxSlots) - 1;
  return text ? s.text[i] : s.sprite[i];
}

inline uint8_t U8(float v) { return UnitToByte(v); }

void SetStencil(Stencil st) {
  auto& b = S().bound;
  if (b.stencil == int(st)) return;
  b.stencil = int(st);
  if (st == Stencil::Off) {
    glDisable(GL_STENCIL_TEST);
    return;
  }
  glEnable(GL_STENCIL_TEST);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilFunc(st == Stencil::Inside ? GL_EQUAL : GL_NOTEQUAL, 1, 0xFF);
}

// Other code (texture uploads, render targets) binds GL objects too: each pass starts afresh.
void ForgetBound() { S().bound = Bound{}; }

void UseProgram(const Program& p) {
  auto& s = S();
  if (s.bound.program == p.id) return;
  s.bound.program = p.id;
  glUseProgram(p.id);
  glUniform4fv(p.view, 1, s.view);
}

void BindTexture(int unit, GLuint tex) {
  auto& b = S().bound;
  if (b.texture[unit] == tex) return;
  if (b.unit != unit) {
    b.unit = unit;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  }
  b.texture[unit] = tex;
  glBindTexture(GL_TEXTURE_2D, tex);
}

// Points the attributes into the vertex buffers (left bound to the main one); with `extras`
// off the Extra attributes are the constant zero.
void BindVertices(bool extras) {
  auto& s = S();
  if (!s.bound.attribs) {
    s.bound.attribs = true;
    glBindBuffer(GL_ARRAY_BUFFER, s.extraVbo);
    const auto xs = GLsizei(sizeof(Extra));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, xs, (void*)offsetof(Extra, r));
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, xs, (void*)offsetof(Extra, p));
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    const auto st = GLsizei(sizeof(Vertex));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, x));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, u));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, (void*)offsetof(Vertex, r));
    for (int i = 0; i < 3; i++) glEnableVertexAttribArray(i);
  }
  if (s.bound.extras == int(extras)) return;
  s.bound.extras = int(extras);
  for (GLuint i = 3; i < 5; i++) {
    if (extras) {
      glEnableVertexAttribArray(i);
    } else {
      glDisableVertexAttribArray(i);
      glVertexAttrib4f(i, 0, 0, 0, 0);
    }
  }
}

// Draws `quads` quads starting at quad `first` of the uploaded buffer.
void DrawQuads(size_t first, size_t quads) {
  auto& s = S();
  glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, (void*)(first * 6 * sizeof(uint16_t)));
  s.stats.drawCalls++;
  s.stats.quads += int(quads);
}

// Draws the scratch quads (a mask or a blit, from slot 0) at once, through the bound program.
void DrawScratch() {
  auto& s = S();
  if (s.scratch.empty()) return;
  BindVertices(false);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(s.scratch.size() * sizeof(Vertex)), s.scratch.data());
  DrawQuads(0, s.scratch.size() / 4);
  s.scratch.clear();
}

Box BoundsOf(const Vertex* v, size_t n) {
  Box b{v[0].x, v[0].y, v[0].x, v[0].y};
  for (size_t i = 1; i < n; i++) b.Grow({v[i].x, v[i].y, v[i].x, v[i].y});
  return b;
}

// Counts `r` into batch `b`, which now holds its quads covering `box`. Renderers come in
// sorting order, so the latest has the batch's highest; its count and textures are filled in
// when the frame is drawn.
[[gnu::always_inline]] inline void Joined(Batch& b, const Box& box, const Renderer& r) {
  b.boxes.push_back(box);
  b.info.orderHi = r.sortingOrder;
}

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

Stencil StencilOf(MaskInteraction m) {
  switch (m) {
    case MaskInteraction::VisibleInsideMask: return Stencil::Inside;
    case MaskInteraction::VisibleOutsideMask: return Stencil::Outside;
    default: return Stencil::Off;
  }
}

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

void SlicedQuads(Out& out, const Sprite& sp, const Affine& f, Vec2 size, const uint8_t c[4]) {
  float tw = float(sp.texture->Width()), th = float(sp.texture->Height());
  Rect r = sp.rect;
  // Nine-slice: borders keep their world size (pixels / ppu) unless the size is too small for
  // them, then they shrink in proportion.
  float ppu = sp.pixelsPerUnit;
  float bl = sp.border.left / ppu, br = sp.border.right / ppu;
  float bb = sp.border.bottom / ppu, bt = sp.border.top / ppu;
  float kx = (bl + br) > size.x && bl + br > 0 ? size.x / (bl + br) : 1;
  float ky = (bb + bt) > size.y && bb + bt > 0 ? size.y / (bb + bt) : 1;
  float x0 = -sp.pivot.x * size.x, y0 = -sp.pivot.y * size.y;
  float xs[4] = {x0, x0 + bl * kx, x0 + size.x - br * kx, x0 + size.x};
  float ys[4] = {y0, y0 + bb * ky, y0 + size.y - bt * ky, y0 + size.y};
  float us[4] = {r.x / tw, (r.x + sp.border.left) / tw, (r.XMax() - sp.border.right) / tw, r.XMax() / tw};
  float vs[4] = {r.y / th, (r.y + sp.border.bottom) / th, (r.YMax() - sp.border.top) / th, r.YMax() / th};
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) {
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      PushQuad(out, f, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
    }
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

void PushTextQuads(const std::vector<TextRenderer::Quad>& quads, const Affine& w, Vec2 shift,
                   const uint8_t f[4], const uint8_t o[4], const float p[4]) {
  auto& v = S().scratch;
  auto& x = S().scratchExtra;
  for (auto& q : quads) {
    Vec2 a = w.Apply(q.p0 + shift), b = w.Apply(Vec2{q.p1.x, q.p0.y} + shift),
         d = w.Apply(Vec2{q.p0.x, q.p1.y} + shift), e = w.Apply(q.p1 + shift);
    auto vert = [&](Vec2 pos, float u, float vv) {
      v.push_back({pos.x, pos.y, u, vv, f[0], f[1], f[2], f[3]});
      x.push_back({o[0], o[1], o[2], o[3], {p[0], p[1], p[2], p[3]}});
    };
    vert(a, q.uv0.x, q.uv0.y);
    vert(b, q.uv1.x, q.uv0.y);
    vert(d, q.uv0.x, q.uv1.y);
    vert(e, q.uv1.x, q.uv1.y);
  }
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
    PushTextQuads(quads, w, shift, f, f, p);
  }
  Color oc = ow > 0 ? t.outlineColor : t.color;
  oc.a *= ow > 0 ? t.color.a : 1;
  uint8_t f[4] = {U8(t.color.r), U8(t.color.g), U8(t.color.b), U8(t.color.a)};
  uint8_t o[4] = {U8(oc.r), U8(oc.g), U8(oc.b), U8(oc.a)};
  float p[4] = {ow, aa, 1, 0};
  PushTextQuads(quads, w, {}, f, o, p);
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

bool Graphics::Init() {
  auto& s = S();
  if (s.ready) return true;
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  s.maxSlots = std::clamp(int(units), 1, kSlots);
  for (int i = 0; i < s.maxSlots; i++)
    if (!Link(s.sprite[i], FragmentHead(i + 1) + kSpriteFS, i + 1) ||
        !Link(s.text[i], FragmentHead(i + 1) + kDrawFS, i + 1))
      return false;
  if (!Link(s.mask, FragmentHead(1) + kMaskFS, 1)) return false;
  // The vertex buffer is sized once for the most quads one draw reaches; frames write into it.
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.extraVbo);
  glGenBuffers(1, &s.ibo);
  glBindBuffer(GL_ARRAY_BUFFER, s.extraVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(kMaxQuads) * 4 * sizeof(Extra)), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(kMaxQuads) * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  std::vector<uint16_t> idx(size_t(kMaxQuads) * 6);
  for (int q = 0; q < kMaxQuads; q++) {
    uint16_t b = uint16_t(q * 4);
    uint16_t* i = &idx[size_t(q) * 6];
    i[0] = b;
    i[1] = uint16_t(b + 1);
    i[2] = uint16_t(b + 2);
    i[3] = uint16_t(b + 2);
    i[4] = uint16_t(b + 1);
    i[5] = uint16_t(b + 3);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  s.scratch.reserve(4096);
  s.ready = true;
  return true;
}

bool Graphics::Ready() { return S().ready; }

void Graphics::Shutdown() {
  auto& s = S();
  if (!s.ready) return;
  for (int i = 0; i < s.maxSlots; i++) {
    glDeleteProgram(s.sprite[i].id);
    glDeleteProgram(s.text[i].id);
  }
  glDeleteProgram(s.mask.id);
  glDeleteBuffers(1, &s.vbo);
  glDeleteBuffers(1, &s.extraVbo);
  glDeleteBuffers(1, &s.ibo);
  s = State{};
  Texture::ForgetAllGL();
}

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
  if (anyMasked) DrawMasks();
  // Uploads on first use bound their textures wherever the active unit was.
  for (GLuint& t : s.bound.texture) t = 0;
  DrawBatches();
  glDisable(GL_STENCIL_TEST);
  s.bound.stencil = int(Stencil::Off);
}

void Graphics::Blit(unsigned texture, int viewportW, int viewportH, Rect dst) {
  auto& s = S();
  if (!s.ready) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewportW, viewportH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_BLEND);
  // Pixel space to clip.
  s.view[0] = 2.0f / viewportW;
  s.view[1] = 2.0f / viewportH;
  s.view[2] = -1;
  s.view[3] = -1;
  ForgetBound();
  glActiveTexture(GL_TEXTURE0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  UseProgram(DrawProgram(1, false));
  BindTexture(0, texture);
  SetStencil(Stencil::Off);
  uint8_t c[4] = {255, 255, 255, 255};
  Out out{s.scratch, nullptr, 0, kNoBox};
  PushQuad(out, Affine{}, {dst.x, dst.y}, {dst.XMax(), dst.YMax()}, {0, 0}, {1, 1}, c);
  DrawScratch();
  glEnable(GL_BLEND);
}

const FrameStats& Graphics::Stats() { return S().stats; }

const std::vector<BatchInfo>& Graphics::LastBatches() { return S().last; }

std::vector<uint8_t> Graphics::ReadPixels(int x, int y, int w, int h) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL reads bottom row first; images start at the top.
  std::vector<uint8_t> flipped(px.size());
  size_t row = size_t(w) * 4;
  for (int j = 0; j < h; j++) std::memcpy(&flipped[size_t(j) * row], &px[size_t(h - 1 - j) * row], row);
  return flipped;
}

bool Graphics::Screenshot(const Camera& cam, const std::string& path, int jpegQuality, std::string* why) {
  int w = cam.PixelWidth(), h = cam.PixelHeight();
  glBindFramebuffer(GL_FRAMEBUFFER, cam.target ? cam.target->Framebuffer() : 0);
  std::vector<uint8_t> px = ReadPixels(0, 0, w, h);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // screenshots are opaque
  auto ends = [&](const char* ext) {
    size_t n = std::strlen(ext);
    return path.size() >= n && std::equal(path.end() - long(n), path.end(), ext,
                                          [](char a, char b) { return std::tolower(a) == b; });
  };
  // Encoded in memory and written here: stb's own file writer does not check its writes, so
  // a full disk would pass for a screenshot.
  std::vector<uint8_t> file;
  auto append = [](void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  int ok = (ends(".jpg") || ends(".jpeg"))
               ? stbi_write_jpg_to_func(append, &file, w, h, 4, px.data(), jpegQuality)
               : stbi_write_png_to_func(append, &file, w, h, 4, px.data(), w * 4);
  errno = 0;
  std::FILE* f = ok ? std::fopen(path.c_str(), "wb") : nullptr;
  bool written = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f && std::fclose(f) != 0) written = false;
  if (!written) {
    std::string reason = !ok     ? "the picture could not be encoded"
                         : errno ? std::strerror(errno)
                                 : "write failed";
    if (why) *why = reason;
    Log::Error("[Gfx] could not write screenshot " + path + ": " + reason);
    if (f) std::remove(path.c_str());
  }
  return written;
}

int Graphics::MaxTargetSide() {
  GLint tex = 0, rb = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &rb);
  return std::min(tex, rb);
}

}  // namespace eng

// The GL side of Graphics: the one shader and its programs, the buffers, the cache of what GL
// has bound, and the calls that draw quads from them.
#include <GLES2/gl2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/GraphicsState.h"
#include "engine/Log.h"

namespace eng {

using namespace gfx;

namespace {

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

}  // namespace

namespace gfx {

// The draw program for a batch of `slots` textures, with or without text.
const Program& DrawProgram(int slots, bool text) {
  auto& s = S();
  int i = std::clamp(slots, 1, s.maxSlots) - 1;
  return text ? s.text[i] : s.sprite[i];
}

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

}  // namespace gfx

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

int Graphics::MaxTargetSide() {
  GLint tex = 0, rb = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &rb);
  return std::min(tex, rb);
}

}  // namespace eng
